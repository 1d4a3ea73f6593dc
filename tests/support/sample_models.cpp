/*
 * Builds sample entity models as nested property lists and has the model classes read them. Small
 * helpers make the recurring pieces, larger ones combine these into units and configurations, and
 * `entity` wraps the configurations with the names and IDs. The full configuration starts as a
 * copy of the audio one and then replaces or adds keys. Both kinds of model end in `entityFrom`,
 * which throws when the list is rejected, so a mistake in these tables stops a test early.
 */
#include "tests/support/sample_models.h"

#include <stdexcept>
#include <utility>

#include "kelvane/model/core/internal/descriptor_index.h"

namespace kelvane::test {
namespace {

using Array = Plist::Array;
using Dictionary = Plist::Dictionary;

// clang-format off

Plist only(Plist entry) { return Array(1, std::move(entry)); }

// Takes the entry by value and sets the name last, so a name already in the entry would be
// overwritten.
Plist named(const char* name, Dictionary entry = {}) {
  entry["object_name"] = name;
  return entry;
}

// Points into the locale's strings: with offset 0, index 0 is "Vendor", 1 is "Model" and 2 is
// "Eight channels". Moving a string in the locale means changing the references to it.
Plist reference(int index) { return Dictionary{{"offset", 0}, {"index", index}}; }
Plist rate(int hertz) { return Dictionary{{"pull", 0}, {"base_frequency", hertz}}; }
Plist signal(int type, int index) { return Dictionary{{"signal_type", type}, {"signal_index", index}, {"signal_output", 0}}; }

// One value that runs from -60 to 12 in steps of 1, which makes 73 settings. Gains, the mixer and
// the transcoder share this list, so a new range applies to them all.
Plist gainValues() {
  return only(Dictionary{{"value_type", 2}, {"minimum", -60}, {"maximum", 12}, {"step", 1}, {"default", 0},
                         {"current", 0}, {"units", 0x00b0}});
}

Plist gain(const char* name) {
  return named(name, {{"control_type", 0x90e0f00000000004}, {"control_value_type", 2}, {"signal_type", 0xffff},
                      {"values", gainValues()}});
}

// Maps the channels one to one: channel 3 of stream 0 belongs to channel 3 of the port's first
// cluster. The loop's bound must agree with the cluster's `channel_count` of 8.
Plist audioPort(const char* clusterName, int signalType) {
  Array mappings;
  for (int channel = 0; channel < 8; ++channel) {
    mappings.emplace_back(Dictionary{{"stream_index", 0}, {"stream_channel", channel}, {"cluster_offset", 0},
                                     {"cluster_channel", channel}});
  }
  return Dictionary{
      {"clusters", only(named(clusterName, {{"signal_type", signalType}, {"channel_count", 8}, {"format", 0x40}}))},
      {"maps", only(Dictionary{{"audio_mapping", mappings}})}};
}

// The current format is also the first of those offered, and the second leaves a test something to
// switch to.
Plist stream(const char* name, int flags) {
  return named(name, {{"stream_flags", flags}, {"buffer_length", 2'000'000},
                      {"current_stream_format", kAM824Format48kHz},
                      {"stream_formats", Array{kAM824Format48kHz, kAM824Format96kHz}}});
}

// The header promises 17 descriptors besides the controls, so adding one here changes that number.
// They are the entity, the configuration and the audio unit (3), two ports with a cluster and a
// map each (6), two streams (2), the interface (1), two clock sources and their domain (3), and
// the locale with its strings (2).
Plist audioConfiguration(std::size_t controls) {
  // `Array(controls, ...)` repeats one gain that many times, so 0 gives an empty list and the
  // gains share a name. The clock domain names its sources by their position in `clock_sources`,
  // so the two lists must change together.
  return named("Audio", {
      {"localized_description", reference(2)},
      {"audio_units", only(named("Unit", {{"current_sampling_rate", rate(48000)},
                                          {"sampling_rates", Array{rate(48000), rate(96000)}},
                                          {"input_stream_ports", only(audioPort("Inputs", 0xffff))},
                                          {"output_stream_ports", only(audioPort("Outputs", 0x0002))}}))},
      {"input_streams", only(stream("Input", 0x0003))},
      {"output_streams", only(stream("Output", 0x0002))},
      {"avb_interfaces", only(named("Ethernet", {{"mac_address", "02:00:00:00:00:01"}, {"interface_flags", 7}}))},
      {"clock_sources", Array{named("Internal", {{"clock_source_type", 0}, {"clock_source_location_type", 2}}),
                              named("Stream", {{"clock_source_type", 2}, {"clock_source_location_type", 5}})}},
      {"clock_domains", only(named("Domain", {{"clock_source_index", 0}, {"clock_sources", Array{0, 1}}}))},
      {"controls", Array(controls, gain("Gain"))},
      {"locales", only(Dictionary{{"locale_identifier", "en"},
                                  {"locale_strings", only(Dictionary{{"string0", "Vendor"}, {"string1", "Model"},
                                                                     {"string2", "Eight channels"}, {"string3", ""},
                                                                     {"string4", ""}, {"string5", ""},
                                                                     {"string6", ""}})}})}});
}

// A camera with one output port, whose cluster offers a single rate, aspect ratio and size but two
// format specifics and two colour spaces. Each current setting is among those offered.
Plist videoUnit() {
  // The same object serves as the current value and as the one offered, so the two cannot drift
  // apart. The same goes for the size.
  const Plist aspect = Dictionary{{"pixel_width", 1}, {"pixel_height", 1}};
  const Plist size = Dictionary{{"frame_width", 640}, {"frame_height", 480}};
  const Plist cluster = named("Picture", {
      {"format", 2}, {"current_format_specific", 5}, {"format_specifics", Array{5, 6}},
      {"current_sampling_rate", rate(30)}, {"sampling_rates", only(rate(30))},
      {"current_aspect_ratio", aspect}, {"aspect_ratios", only(aspect)},
      {"current_video_size", size}, {"video_sizes", only(size)},
      {"current_color_space", 3}, {"color_spaces", Array{3, 4}}});
  // The two stream numbers differ, so that swapping them would show.
  const Plist map = Dictionary{{"video_mapping", only(Dictionary{{"program_stream", 1}, {"elementary_stream", 2}})}};
  return named("Camera", {{"output_stream_ports", only(Dictionary{{"clusters", only(cluster)}, {"maps", only(map)}})}});
}

// The port is an input here and an output in the video unit, so the two together cover both
// directions.
Plist sensorUnit() {
  const Plist cluster = named("Probe", {{"current_sensor_format", 0x1234}, {"sensor_formats", only(0x1234)},
                                        {"current_sampling_rate", rate(10)}, {"sampling_rates", only(rate(10))}});
  const Plist map = Dictionary{{"sensor_mapping", only(Dictionary{{"stream_signal", 3}})}};
  return named("Sensor", {{"input_stream_ports", only(Dictionary{{"clusters", only(cluster)}, {"maps", only(map)}})}});
}

// An audio unit that holds the ports and signal-processing blocks which the plain audio
// configuration lacks. The lists of sources and the mappings are shared between blocks, so a
// change to one reaches several descriptors.
Plist processingUnit() {
  // There must be at least two sources, because `inward` refers to input 1, the second of them.
  const Plist sources = Array{signal(0x14, 0), signal(0x10, 0)};
  // Output 0 is the one output that the splitter and the demultiplexer declare with
  // `number_of_outputs` 1. A higher index here needs a higher number there.
  const Plist outward = only(Dictionary{{"sub_signal_start", 1}, {"sub_signal_count", 2}, {"output_index", 0}});
  const Plist inward = only(Dictionary{{"sub_signal_start", 1}, {"sub_signal_count", 2}, {"input_index", 1}});
  return named("Processor", {
      {"current_sampling_rate", rate(48000)}, {"sampling_rates", only(rate(48000))},
      {"input_stream_ports", only(audioPort("Returns", 0xffff))},
      {"output_stream_ports", only(audioPort("Sends", 0x001c))},
      {"input_external_ports", only(Dictionary{{"port_flags", 1}, {"controls", only(gain("Trim"))}})},
      {"output_external_ports", only(Dictionary{{"signal_type", 0x1b}, {"block_latency", 1000}})},
      {"input_internal_ports", only(Dictionary{{"internal_index", 0}, {"signal_type", 0xffff}})},
      {"output_internal_ports", only(Dictionary{{"internal_index", 0}, {"signal_type", 0x1d}})},
      {"controls", only(gain("Master"))},
      {"signal_selectors", only(named("Selector", {{"current_signal_type", 0x14}, {"sources", sources}}))},
      {"mixers", only(named("Mixer", {{"control_value_type", 2}, {"sources", sources}, {"values", gainValues()}}))},
      {"matrices", only(named("Matrix", {{"control_value_type", 2}, {"width", 2}, {"height", 2},
                                         {"sources", only(Dictionary{{"signals", sources}})}}))},
      {"splitters", only(named("Splitter", {{"number_of_outputs", 1}, {"mapping", outward}}))},
      {"combiners", only(named("Combiner", {{"sources", sources}, {"mapping", inward}}))},
      {"demultiplexers", only(named("Demultiplexer", {{"number_of_outputs", 1}, {"mapping", outward}}))},
      {"multiplexers", only(named("Multiplexer", {{"sources", sources}, {"mapping", inward}}))},
      {"transcoders", only(named("Transcoder", {{"control_value_type", 2}, {"values", gainValues()}}))},
      {"control_blocks", only(named("Equaliser", {{"controls", Array{gain("Bass"), gain("Treble")}}}))}});
}

// Keys that are not set below keep what the audio configuration gave them: the streams, the
// interface, the clocks, the locale and one gain. With the nested ones, this configuration has six
// controls: "Gain", "Trim", "Master", "Bass", "Treble" and "Pad". A walk over its own `controls`
// list finds just the first.
Plist fullConfiguration() {
  Plist configuration = audioConfiguration(1);
  configuration.set("object_name", "Everything");
  // Takes the place of the plain audio unit, which therefore exists in configuration 0 alone.
  configuration.set("audio_units", only(processingUnit()));
  configuration.set("video_units", only(videoUnit()));
  configuration.set("sensor_units", only(sensorUnit()));
  configuration.set("input_jacks", only(named("Microphone", {{"jack_type", 4}, {"controls", only(gain("Pad"))}})));
  configuration.set("output_jacks", only(named("Speaker", {{"jack_flags", 2}})));
  // Both lengths match the four bytes of data and must be changed along with them.
  configuration.set("memory_objects", only(named("Logo", {
      {"memory_object_type", 9}, {"start_address", 0x1000}, {"maximum_length", 4}, {"length", 4},
      {"memory_object_data", Bytes{0x89, 'P', 'N', 'G'}}})));
  return configuration;
}

// The vendor and model names are references into the locale strings, while the other names are
// plain text. A configuration passed in therefore needs a locale with at least those two strings.
Plist entity(std::uint64_t entityID, Array configurations) {
  return Dictionary{{"entity_id", entityID}, {"entity_model_id", 0x0200000000000042}, {"entity_capabilities", 0x0508},
                    {"entity_name", "Sample"}, {"vendor_name", reference(0)}, {"model_name", reference(1)},
                    {"firmware_version", "1.0"}, {"group_name", "Stage"}, {"serial_number", "0001"},
                    {"configurations", std::move(configurations)}};
}

// clang-format on

}  // namespace

Plist audioEntityPlist(std::uint64_t entityID, std::size_t controls) {
  // In parentheses this is one configuration; in braces it would be a list of two entries, the 1
  // and the configuration.
  return entity(entityID, Array(1, audioConfiguration(controls)));
}

std::shared_ptr<AVB17221AEMEntity> audioEntity(std::uint64_t entityID, std::size_t controls) {
  return entityFrom(audioEntityPlist(entityID, controls));
}

// The order sets the indices: 0 is the audio configuration and 1 the full one, which
// `ControllerTest::cached` looks in by default.
Plist everyTypePlist(std::uint64_t entityID) { return entity(entityID, {audioConfiguration(1), fullConfiguration()}); }

std::shared_ptr<AVB17221AEMEntity> everyTypeEntity(std::uint64_t entityID) {
  return entityFrom(everyTypePlist(entityID));
}

std::shared_ptr<AVB17221AEMEntity> entityFrom(const Plist& plist) {
  auto entity = std::make_shared<AVB17221AEMEntity>();
  // The half-read entity is dropped with the exception, so a caller gets a complete model or none.
  if (!entity->updateWithPlistEntry(plist)) throw std::invalid_argument("not an entity model");
  return entity;
}

// The entity must not be null, as it is dereferenced; `wireForms` checks that before it calls. The
// walk covers descendants, so the entity itself is put in first.
ModelObjects allDescriptors(const std::shared_ptr<AVB17221AEMEntity>& entity) {
  ModelObjects objects{entity};
  forEachDescendant(*entity, [&](DescriptorType /*type*/, const auto& object) { objects.push_back(object); });
  return objects;
}

}  // namespace kelvane::test
