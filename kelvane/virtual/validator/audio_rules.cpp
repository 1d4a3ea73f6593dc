// The rules for audio units and what their stream ports hold.

#include <algorithm>

#include "kelvane/model/core/child_field.h"
#include "kelvane/model/formats/aaf_stream_format.h"
#include "kelvane/model/formats/iec61883_stream_format.h"
#include "kelvane/model/topology/audio_cluster.h"
#include "kelvane/model/topology/audio_map.h"
#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/virtual/validator/internal/rule.h"

namespace kelvane {

using namespace validation;

namespace {

// One stream port under examination, with the words that its messages use to say where it is.
class PortCheck {
 public:
  PortCheck(const AVB17221AEMStreamPort& port, ValidationLog& log) : port_(port), log_(log) {}

  void run() const {
    log_.require(unit_ && port_.clockDomainIndex() == unit_->clockDomainIndex(),
                 "clock_domain_index of stream %@ port %hu in configuration %hu (located in audio unit %hu) does not "
                 "match the clock_domain_index of its containing audio unit",
                 {direction_, index_, configuration_.index(), unitIndex_});
    for (const auto& cluster : present(port_.clusters())) checkCluster(*cluster);
    for (const auto& object : present(port_.maps())) {
      const auto map = std::dynamic_pointer_cast<AVB17221AEMAudioMap>(object);
      if (!map) continue;
      const auto mappings = map->mappings();
      for (std::size_t k = 0; k < mappings.size(); ++k) checkMapping(mappings[k], k, map->descriptorIndex());
    }
    const MessageArguments place{direction_, index_, unitIndex_, configuration_.index()};
    log_.require(present(port_.controls()).empty(),
                 "Invalid content within stream %@ port %hu (located in audio unit %hu, configuration %hu); the port "
                 "cannot contain controls",
                 place);
    log_.require(
        !port_.isSynchronousSampleRateConvertor() && !port_.isAsynchronousSampleRateConvertor(),
        "Stream %@ port %hu (located in audio unit %hu, configuration %hu) should not contain sample rate converters",
        place);
  }

 private:
  void checkCluster(const AVB17221AEMCluster& cluster) const {
    const auto isFedBy = [&](DescriptorType type, std::uint16_t index) {
      return cluster.signalType() == type && cluster.signalIndex() == index && cluster.signalOutput() == 0;
    };
    const MessageArguments place{cluster.descriptorIndex(), index_, unitIndex_, configuration_.index()};
    if (input_) {
      log_.require(
          isFedBy(DescriptorType::Invalid, 0),
          "Audio cluster %hu resides in an input port (stream input port %hu, in audio unit %hu, configuration %hu), "
          "so it should source from signal_type=INVALID, signal_index=0, and signal_output=0",
          place);
    } else {
      log_.require(unit_ && isFedBy(unit_->descriptorType(), unitIndex_),
                   "Audio cluster %hu (on stream output port %hu, in audio unit %hu, configuration %hu) must source "
                   "directly from the audio unit",
                   place);
    }
    const auto* audio = dynamic_cast<const AVB17221AEMAudioCluster*>(&cluster);
    log_.require(
        audio && audio->format() == AVB17221AEMAudioCluster::kMultiBitLinearAudio,
        "Audio cluster %hu (on stream %@ port %hu, in audio unit %hu, configuration %hu) has an unsupported format",
        {cluster.descriptorIndex(), direction_, index_, unitIndex_, configuration_.index()});
    configuration_.checkName(cluster, localizedMessage("audio cluster %hu", {cluster.descriptorIndex()}), log_);
  }

  void checkMapping(const AVB17221AEMAudioMapping& mapping, std::size_t position, std::uint16_t map) const {
    // Each message takes as many of these as it needs.
    const auto fail = [&](std::string_view message, std::size_t format = 0) {
      log_.error(message, {position, map, direction_, index_, unitIndex_, configuration_.index(), direction_,
                           mapping.streamIndex(), format});
    };

    const auto cluster =
        std::dynamic_pointer_cast<AVB17221AEMAudioCluster>(present(port_.clusters()).valueAt(mapping.clusterOffset()));
    if (!cluster) {
      fail(
          "The mapping at index %u of audio map %hu (located in stream %@ port %hu, audio unit %hu, configuration %hu) "
          "does not refer to a cluster within the audio unit");
    } else if (mapping.clusterChannel() >= cluster->channelCount()) {
      fail(
          "The mapping at index %u of audio map %hu (located in stream %@ port %hu, audio unit %hu, configuration %hu) "
          "refers to a nonexistent channel in an audio cluster");
    }

    const auto stream = configuration_.find<AVB17221AEMStream>(
        input_ ? DescriptorType::StreamInput : DescriptorType::StreamOutput, mapping.streamIndex());
    if (!stream) {
      fail(
          "The mapping at index %u of audio map %hu (located in stream %@ port %hu, audio unit %hu, configuration %hu) "
          "refers to a nonexistent %@ stream");
      return;
    }
    const auto formats = present(stream->formats());
    for (std::size_t f = 0; f < formats.size(); ++f) {
      if (mapping.streamChannel() < Validator::numChannelsInStreamFormat(*formats[f])) continue;
      fail(
          "The mapping at index %u of audio map %hu (located in stream %@ port %hu, audio unit %hu, configuration %hu) "
          "refers to a nonexistent stream channel in %@ stream %hu when that stream is using the stream format at "
          "index %u",
          f);
    }
  }

  const AVB17221AEMStreamPort& port_;
  ValidationLog& log_;
  const Surroundings configuration_{port_};
  const std::shared_ptr<AVB17221AEMUnit> unit_ = std::dynamic_pointer_cast<AVB17221AEMUnit>(port_.parent());
  const std::uint16_t unitIndex_ = unit_ ? unit_->descriptorIndex() : 0;
  const std::uint16_t index_ = port_.descriptorIndex();
  const bool input_ = port_.descriptorType() == DescriptorType::StreamPortInput;
  const std::string direction_ = directionWord(input_);
};

bool holdsOnlyStreamPorts(const AVB17221AEMAudioUnit& unit) {
  return std::ranges::all_of(unit.childFields(), [&](const field::ChildField* list) {
    const DescriptorType type = list->fixedChildType();
    return type == DescriptorType::StreamPortInput || type == DescriptorType::StreamPortOutput ||
           list->range(unit).value_or(ChildRange()).count == 0;
  });
}

}  // namespace

bool Validator::validateCustomVirtualAudioEntityAEMAudioUnit(const AVB17221AEMAudioUnit& unit, ValidationLog& log) {
  const Verdict verdict(log);
  const Surroundings configuration(unit);
  const std::uint16_t index = unit.descriptorIndex();
  const MessageArguments place{index, configuration.index()};

  const auto rates = unit.samplingRates();
  for (std::size_t i = 0; i < rates.size(); ++i) {
    log.require(rates[i].isSupportedAudioSamplingRate(),
                "Unsupported sampling rate found at sampling rate index %u of audio unit %hu in configuration %hu.",
                {i, index, configuration.index()});
    forEachRepeat(rates, i, [&](std::size_t j) {
      log.error("Duplicate sampling rates found at index %u and %u of audio unit %hu in configuration %hu.",
                {i, j, index, configuration.index()});
    });
  }
  log.require(rates.contains(unit.currentSamplingRate()),
              "Current sampling rate for audio unit %hu in configuration %hu could not be found among the audio unit's "
              "list of sampling rates.",
              place);
  log.require(configuration.find(DescriptorType::ClockDomain, unit.clockDomainIndex()) != nullptr,
              "Clock domain for audio unit %hu in configuration %hu does not exist", place);
  for (const auto& port : present(unit.inputStreamPorts())) validateCustomVirtualAudioEntityAEMStreamPort(*port, log);
  for (const auto& port : present(unit.outputStreamPorts())) validateCustomVirtualAudioEntityAEMStreamPort(*port, log);
  log.require(
      holdsOnlyStreamPorts(unit),
      "Audio unit %hu in configuration %hu has invalid contents (should only contain Stream Input/Output Ports)",
      place);
  configuration.checkName(unit, localizedMessage("audio unit %hu", {index}), log);
  return verdict.passed();
}

bool Validator::validateCustomVirtualAudioEntityAEMStreamPort(const AVB17221AEMStreamPort& port, ValidationLog& log) {
  const Verdict verdict(log);
  PortCheck(port, log).run();
  return verdict.passed();
}

std::uint32_t Validator::numChannelsInStreamFormat(const AVB17221AEMStreamFormat& format) {
  if (const auto* audio = dynamic_cast<const AVB17221AEM618836StreamFormat*>(&format)) return audio->dbs();
  if (const auto* pcm = dynamic_cast<const AVB17221AEMAAFPCMStreamFormat*>(&format)) return pcm->channelsPerFrame();
  return 0;
}

}  // namespace kelvane
