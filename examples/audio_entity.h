/*
 * Builds the descriptor tree of an example audio device and supplies the entity and stream classes
 * that stand behind it. audioModel() assembles nested property lists and loads them into a model
 * object. AudioEntity agrees to every requested change and creates stream objects on demand: a
 * plain AudioStream for input, a TalkerStream for output. An output stream's ID comes from an
 * index reserved with the interface's streaming manager, and the stream returns that index when it
 * is destroyed.
 */
#pragma once

// A small audio device for the examples: one stream of eight channels at 48 kHz each way, and some gain controls.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "kelvane/interface/interface.h"
#include "kelvane/interface/streaming_manager.h"
#include "kelvane/model/topology/audio_cluster.h"
#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/virtual/virtual_entity.h"

namespace example {

using namespace kelvane;

// Sets the channel mappings, the cluster's channel count and the maximum frame size. The format
// constant below states eight channels on its own, so the two must be changed together.
inline constexpr int kChannels = 8;
inline constexpr std::uint64_t kStreamFormat = 0x00a0020840000800;  // IEC 61883-6 AM824, 48 kHz, eight channels.

/// The model, written as a property list. It could as well be read from XML, or built with the descriptors' setters.
inline std::shared_ptr<AVB17221AEMEntity> audioModel(AVBInterface& interface, std::uint64_t entityID,
                                                     std::size_t controls = 1) {
  using Array = Plist::Array;
  using Entry = Plist::Dictionary;
  // The property list takes plain numbers, so the enumerators are converted to their underlying
  // values.
  constexpr auto kNoSignal = std::to_underlying(DescriptorType::Invalid);
  constexpr auto kAudioUnit = std::to_underlying(DescriptorType::AudioUnit);
  constexpr auto kInt16 = std::to_underlying(ControlValueType::LinearInt16);
  constexpr std::uint64_t kGain = 0x90e0f00000000004;
  constexpr int kDecibels = 0xb0;

  // clang-format off
  const auto one = [](Entry entry) { return Array(1, std::move(entry)); };
  // Refers to a text in the locale strings by its index: 0 gives "string0", the vendor's name, and
  // 1 gives "string1", the model's name.
  const auto string = [](int index) { return Entry{{"offset", 0}, {"index", index}}; };
  const Entry rate{{"pull", 0}, {"base_frequency", 48000}};

  // Stream channel n goes to cluster channel n, for 0 to 7. Both directions use the same table.
  Array mappings;
  for (int channel = 0; channel < kChannels; ++channel) {
    mappings.emplace_back(Entry{{"stream_channel", channel}, {"cluster_channel", channel}});
  }
  // One cluster carries all eight channels, so the mappings need to name only a channel within it.
  // `source` tells where the cluster's signal comes from: nothing for the inputs, the audio unit
  // for the outputs.
  const auto port = [&](const char* name, std::uint16_t source) {
    return one({{"clusters", one({{"object_name", name}, {"signal_type", source}, {"channel_count", kChannels},
                                  {"format", AVB17221AEMAudioCluster::kMultiBitLinearAudio}})},
                {"maps", one({{"audio_mapping", mappings}})}});
  };
  const auto stream = [&](const char* name) {
    constexpr int kClassA = 2;
    // The current format is also the only entry in the list of supported ones, so there is nothing
    // to switch to.
    return one({{"object_name", name}, {"stream_flags", kClassA}, {"buffer_length", 2'000'000},
                {"current_stream_format", kStreamFormat}, {"stream_formats", Array(1, kStreamFormat)}});
  };

  Array gains;
  // Numbered from 1, so the names run "Gain 1", "Gain 2" and so on. With `controls` at zero the
  // list stays empty.
  for (std::size_t number = 1; number <= controls; ++number) {
    gains.emplace_back(Entry{
        {"object_name", "Gain " + std::to_string(number)}, {"control_type", kGain}, {"control_value_type", kInt16},
        {"signal_type", kNoSignal},
        {"values", one({{"value_type", kInt16}, {"minimum", -60}, {"maximum", 12}, {"step", 1}, {"default", 0},
                        {"current", 0}, {"units", kDecibels}})}});
  }

  // The interface's entry is taken from the live interface's own descriptor, which must exist
  // because the pointer is used directly. The clock domain's list holds one index, 0, which is the
  // internal source above it. `gains` is moved from and must not be used afterwards.
  const Entry configuration{
      {"object_name", "Audio"},
      {"audio_units", one({{"object_name", "Unit"}, {"current_sampling_rate", rate}, {"sampling_rates", one(rate)},
                           {"input_stream_ports", port("Inputs", kNoSignal)},
                           {"output_stream_ports", port("Outputs", kAudioUnit)}})},
      {"input_streams", stream("Input")},
      {"output_streams", stream("Output")},
      {"avb_interfaces", Array(1, interface.avbInterfaceDescriptor()->plistRepresentation())},
      {"clock_sources", one({{"object_name", "Internal"}, {"clock_source_location_type", kAudioUnit}})},
      {"clock_domains", one({{"object_name", "Clock"}, {"clock_sources", Array(1, 0)}})},
      {"controls", std::move(gains)},
      {"locales", one({{"locale_identifier", "en"},
                       {"locale_strings", one({{"string0", "Kelvane"}, {"string1", "Audio example"}})}})}};

  auto model = std::make_shared<AVB17221AEMEntity>();
  // Returns false if the list is not accepted as a model. The function then returns null, so a
  // caller has to test the result before using it.
  const bool isModel = model->updateWithPlistEntry(Entry{
      {"entity_id", entityID}, {"entity_name", "Kelvane example"}, {"vendor_name", string(0)},
      {"model_name", string(1)}, {"firmware_version", "1.0"}, {"configurations", one(configuration)}});
  // clang-format on
  model->setAEMSupported(true);
  model->setClassASupported(true);
  model->setGPTPSupported(true);
  return isModel ? model : nullptr;
}

/// One of the two streams. A real device would also override `startStream` and `stopStream`.
class AudioStream : public AVBVirtualStream {
 public:
  using AVBVirtualStream::AVBVirtualStream;

  /// The AVTP and CIP headers, and six samples of each channel.
  std::uint16_t maximumFrameSize() const override { return 24 + 8 + 6 * kChannels * 4; }
  // Any format is accepted without being stored here. The frame size above is fixed for the one
  // format that the model offers: 24 + 8 + 6 * 8 * 4 = 224 bytes.
  bool setStreamFormat(const AVB17221AEMStreamFormat&) override { return true; }
};

/// A talker names its own stream, with an index that it borrows from the interface.
class TalkerStream : public AudioStream {
 public:
  // `index` must already be reserved with `manager`; from here on this object is responsible for
  // giving it back. The stream ID is derived from it, so two live talkers need different indexes.
  TalkerStream(std::uint16_t uniqueID, const std::shared_ptr<AVBInterfaceStreamingManager>& manager,
               std::uint16_t index)
      : AudioStream(uniqueID), manager_(manager), index_(index) {
    setStreamID(manager->streamIDForStreamIndex(index));
  }

  ~TalkerStream() override {
    // If the manager is already gone there is nothing to return the index to. A destructor has no
    // way to report a failed release, so the result is dropped.
    if (const auto manager = manager_.lock()) std::ignore = manager->releaseStreamIndex(index_);
  }

 private:
  // Weak, so that a stream which outlives its interface does not keep the manager alive.
  const std::weak_ptr<AVBInterfaceStreamingManager> manager_;
  const std::uint16_t index_;
};

/// Accepts every change. A real device would carry it out in the hook, or answer with the reason why it cannot.
class AudioEntity : public AVBVirtualEntity {
 public:
  using AVBVirtualEntity::AVBVirtualEntity;

  // The returned status is the answer to the request, so a refusal would be expressed by returning
  // something other than Success.
  AECPStatus setConfigurationTo(std::uint16_t) override { return AECPStatus::Success; }
  AECPStatus setAudioUnit(AVB17221AEMAudioUnit&, const AVB17221AEMSamplingRate&) override {
    return AECPStatus::Success;
  }
  AECPStatus setClockDomain(AVB17221AEMClockDomain&, std::uint16_t) override { return AECPStatus::Success; }
  AECPStatus setControl(AVB17221AEMControl&, const ControlValues&) override { return AECPStatus::Success; }
  AECPStatus setObjectOfType(DescriptorType, std::uint16_t, std::uint16_t, const std::string&, std::uint16_t) override {
    return AECPStatus::Success;
  }

  std::shared_ptr<AVBVirtualStream> createInputStreamForUniqueID(std::uint16_t uniqueID) override {
    // A listener needs no index of its own, since the ID it receives is chosen by the talker.
    return std::make_shared<AudioStream>(uniqueID);
  }

  std::shared_ptr<AVBVirtualStream> createOutputStreamForUniqueID(std::uint16_t uniqueID) override {
    // Each step allows for the one before it having failed: without an interface there is no
    // manager, and without a manager the index becomes a NoDevice failure.
    const auto owner = interface();
    const auto manager = owner ? owner->streamingManager() : nullptr;
    const auto index = manager ? manager->nextAvailableStreamIndex() : failure(KSReturn::NoDevice);
    // Null when no index could be had. Otherwise the new stream takes over the reserved index and
    // releases it in its destructor.
    return index ? std::make_shared<TalkerStream>(uniqueID, manager, *index) : nullptr;
  }
};

}  // namespace example
