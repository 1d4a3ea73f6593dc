/*
 * Checks how topology objects are written to and read from XML and property lists, and how they
 * print as debug text. flat and xmlOf squeeze an XML tree into one line, so a whole descriptor can
 * be compared as a single string. Objects come decoded from sampleOf, with only their type set
 * from blank, or are built directly and fed lists and texts. The expected strings mirror the
 * sample values, so a change to a sample body must be carried over here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/model/topology/clock_domain.h"
#include "kelvane/model/topology/sensor_cluster.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/model/topology/video_cluster.h"
#include "kelvane/model/topology/video_map.h"
#include "tests/model/topology/samples.h"

namespace kelvane::test {
namespace {

using enum DescriptorType;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using Array = Plist::Array;
using Dictionary = Plist::Dictionary;

/// "name=text", or "name(child child)".
std::string flat(const XMLElement& element) {
  // Text wins over children: an element with text prints only that. One with neither prints as
  // name(), which is how an empty list such as controls() appears in the expected strings.
  if (!element.text.empty()) return element.name.str().append("=").append(element.text);
  std::string children;
  for (const XMLElement& child : element.children) children += (children.empty() ? "" : " ") + flat(child);
  return element.name.str().append("(").append(children).append(")");
}

std::string xmlOf(const AVB17221AEMObject& object) { return flat(object.xmlRepresentation()); }

// The XML is compared whole, so an added, dropped or reordered element fails. Numbers are hex with
// leading zeros, and the element name carries no direction: StreamInput gives stream and
// JackOutput gives jack.
TEST(XMLForm, OfEachDescriptor) {
  const std::string named = "object_name=Mic localized_description(localized_string(offset=0005 index=02)) ";
  // Of the sample's 33 numbers only the clock domain, 100 = 0x0064, is written. The counts and
  // base indexes don't appear; each kind of child has an element of its own instead, empty here
  // because the decoded unit has no children attached.
  const std::string unit =
      named +
      "clock_domain_index=0064 input_stream_ports() output_stream_ports() input_external_ports() "
      "output_external_ports() input_internal_ports() output_internal_ports() controls() signal_selectors() mixers() "
      "matrices() splitters() combiners() demultiplexers() multiplexers() transcoders() control_blocks()";
  const std::string cluster =
      named + "signal_type=001a signal_index=0003 signal_output=0001 path_latency=000003e8 block_latency=000007d0 ";
  const std::string signalPort =
      "clock_domain_index=0001 port_flags=0006 controls() signal_type=0014 signal_index=0003 signal_output=0004 "
      "block_latency=000003e8 ";
  // clang-format off
  const std::pair<DescriptorType, std::string> cases[] = {
      {AudioUnit, "audio_unit(" + unit + " current_sampling_rate(pull=01 base_frequency=0000bb80) "
                  "sampling_rates(sampling_rate(pull=00 base_frequency=0000ac44) "
                  "sampling_rate(pull=00 base_frequency=00017700)))"},
      {VideoUnit, "video_unit(" + unit + ")"},
      {SensorUnit, "sensor_unit(" + unit + ")"},
      {StreamInput, "stream(" + named + "clock_domain_index=0001 stream_flags=0006 "
                    "current_stream_format=00a0020840000800 backup_talker_entity_id0=1011121314151617 "
                    "backup_talker_uniqueid0=0018 backup_talker_entity_id1=2021222324252627 "
                    "backup_talker_uniqueid1=0028 backup_talker_entity_id2=3031323334353637 "
                    "backup_talker_uniqueid2=0038 backed_up_talker_entity_id=4041424344454647 "
                    "backed_up_talker_uniqueid=0048 avb_interface_index=0003 buffer_length=001e8480 "
                    "stream_formats(stream_format=00a0010840000800 stream_format=0205022002006000))"},
      {JackOutput, "jack(" + named + "jack_flags=0002 jack_type=0017 controls())"},
      {AVBInterface, "avb_interface(" + named + "mac_address=02:a1:b2:c3:d4:e5 clock_identity=02a1b2fffec3d4e5 "
                     "interface_flags=0005 priority1=f6 clock_class=f8 offset_scaled_log_variance=436a "
                     "clock_accuracy=21 priority2=f7 domain_number=04 log_sync_interval=fd log_announce_interval=01 "
                     "log_pdelay_interval=02 port_number=0003)"},
      {ClockSource, "clock_source(" + named + "clock_source_flags=0001 clock_source_type=0002 "
                    "clock_source_id=1122334455667788 clock_source_location_type=0005 "
                    "clock_source_location_index=0003)"},
      {StreamPortInput, "stream_port(clock_domain_index=0001 port_flags=0005 controls() clusters() maps())"},
      {ExternalPortOutput, "external_port(" + signalPort + "jack_index=0009)"},
      {InternalPortInput, "internal_port(" + signalPort + "internal_index=0009)"},
      {AudioCluster, "audio_cluster(" + cluster + "channel_count=0008 format=40)"},
      {VideoCluster, "video_cluster(" + cluster + "format=02 current_format_specific=00000011 "
                     "current_sampling_rate(pull=00 base_frequency=0000001e) "
                     "current_aspect_ratio(pixel_width=04 pixel_height=03) "
                     "current_video_size(frame_width=0780 frame_height=0438) current_color_space=0007 "
                     "format_specifics(format_specific=00000012) "
                     "sampling_rates(sampling_rate(pull=01 base_frequency=0000003c)) "
                     "aspect_ratios(aspect_ratio(pixel_width=10 pixel_height=09)) "
                     "video_sizes(video_size(frame_width=0500 frame_height=02d0)) "
                     "color_spaces(color_space=0005 color_space=0100))"},
      {SensorCluster, "sensor_cluster(" + cluster + "current_sensor_format=0102030405060708 "
                      "current_sampling_rate(pull=00 base_frequency=00000064) "
                      "sensor_formats(sensor_format=1112131415161718) "
                      "sampling_rates(sampling_rate(pull=00 base_frequency=00000032) "
                      "sampling_rate(pull=00 base_frequency=000000c8)))"},
      {AudioMap, "audio_map("
                 "audio_mapping(stream_index=0001 stream_channel=0002 cluster_offset=0003 cluster_channel=0004) "
                 "audio_mapping(stream_index=0005 stream_channel=0006 cluster_offset=0007 cluster_channel=0008))"},
      {VideoMap, "video_map("
                 "video_mapping(stream_index=0001 program_stream=0002 elementary_stream=0003 cluster_offset=0004) "
                 "video_mapping(stream_index=0005 program_stream=0006 elementary_stream=0007 cluster_offset=0008))"},
      {SensorMap, "sensor_map(sensor_mapping(stream_index=0001 stream_signal=0002 cluster_offset=0003) "
                  "sensor_mapping(stream_index=0004 stream_signal=0005 cluster_offset=0006))"},
      {ClockDomain, "clock_domain(" + named + "clock_source_index=0001 "
                    "clock_sources(clock_source_index=0000 clock_source_index=0001 clock_source_index=0102))"},
  };
  // clang-format on
  for (const auto& [type, expected] : cases) EXPECT_EQ(xmlOf(*sampleOf(type)), expected);
}

TEST(StoredForms, OfSignalsAndMSRPMappings) {
  const AVB17221AEMSignal signal(Configuration, 2, 3);
  EXPECT_EQ(xmlOf(signal), "signal(signal_type=0001 signal_index=0002 signal_output=0003)");
  EXPECT_EQ(signal.hash(), 0x00020002u);

  const AVB17221AEMMSRPMapping mapping(6, 3, 258);
  const Plist entry = Dictionary{{"traffic_class", 6}, {"priority", 3}, {"vlan_id", 258}};
  EXPECT_EQ(xmlOf(mapping), "msrp_mapping(traffic_class=06 priority=03 vlan_id=0102)");
  EXPECT_EQ(mapping.plistRepresentation(), entry);
  // From the top byte down, the expected hash reads as priority 3, traffic class 6 and VLAN ID 258
  // = 0x0102.
  EXPECT_EQ(mapping.hash(), 0x03060102u);
  EXPECT_EQ(mapping.debugLogStringWithIndentation(""),
            "MSRP Mapping:\n    Traffic Class: 6\n    Priority: 3\n    VLAN ID: 258\n");

  AVB17221AEMMSRPMapping read;
  EXPECT_TRUE(read.updateWithPlistEntry(entry));
  // An array isn't a valid form for a mapping, so the update is refused. The comparison after it
  // shows that a refused update leaves the earlier values in place.
  EXPECT_FALSE(read.updateWithPlistEntry(Array{}));
  EXPECT_TRUE(read == mapping);
}

// Pins key by key when an unset list or value is written, since the classes differ. For example,
// current_stream_format is left out of the property list but present in the XML, while
// color_spaces is in both.
TEST(StoredForms, AbsentListsAndValues) {
  struct Case {
    DescriptorType type;
    const char* key;
    bool inPlist;           // Written although absent.
    bool inXML;             // Likewise.
    bool missingIsPresent;  // After a property list without the key, XML has it.
  };
  const Case cases[] = {
      {StreamInput, "stream_formats", false, false, true},
      {StreamInput, "current_stream_format", false, true, true},
      {AudioUnit, "sampling_rates", false, false, true},
      {AVBInterface, "mac_address", false, false, true},
      {ClockDomain, "clock_sources", false, false, false},
      {SensorCluster, "sensor_formats", true, false, true},
      {SensorCluster, "sampling_rates", true, false, true},
      {SensorCluster, "current_sensor_format", false, false, true},
      {SensorCluster, "current_sampling_rate", false, false, true},
      {VideoCluster, "color_spaces", true, true, true},
      {VideoCluster, "current_format_specific", false, false, true},
      {VideoCluster, "current_video_size", false, false, true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.key);
    const auto object = blank(each.type);
    // The object first reads back its own XML, so the next two checks show its state after a round
    // trip, not just that of a fresh object.
    ASSERT_TRUE(object->updateWithXML(object->xmlRepresentation()));
    EXPECT_EQ(object->plistRepresentation().contains(each.key), each.inPlist);
    EXPECT_EQ(object->xmlRepresentation().child(each.key) != nullptr, each.inXML);
    // An empty dictionary is accepted but isn't a no-op: for every row except clock_sources, the
    // missing key is then written in both forms.
    ASSERT_TRUE(object->updateWithPlistEntry(Dictionary{}));
    EXPECT_EQ(object->xmlRepresentation().child(each.key) != nullptr, each.missingIsPresent);
    EXPECT_EQ(object->plistRepresentation().contains(each.key), each.missingIsPresent);
  }
}

// For clock sources, absent and empty are two states: they compare unequal, and a copy keeps the
// difference. Setting std::nullopt turns an empty list back into an absent one.
TEST(StoredForms, AnAbsentListIsNotAnEmptyOne) {
  AVB17221AEMClockDomain absent;
  AVB17221AEMClockDomain empty;
  empty.setClockSources({});
  EXPECT_FALSE(absent == empty);
  EXPECT_TRUE(copyOf(empty)->hasClockSources());
  EXPECT_FALSE(copyOf(absent)->hasClockSources());
  empty.setClockSources(std::nullopt);
  EXPECT_TRUE(absent == empty);
}

TEST(StoredForms, EntriesOfTheWrongKind) {
  // Of these entries, a list of 16-bit values keeps only the two numbers. The text "2" is skipped
  // and not converted, as is the dictionary, and 0x10003 loses its upper bits and becomes 3.
  const Array mixed{1, "2", Dictionary{}, 0x10003};

  AVB17221AEMClockDomain domain;
  EXPECT_TRUE(domain.updateWithPlistEntry(Dictionary{{"clock_sources", mixed}}));
  EXPECT_EQ(domain.plistRepresentation()["clock_sources"], Plist(Array{1, 3}));
  // The entries of clock_sources are read whatever their element is called, so "any" and "other"
  // both count. The text is hex, 1f giving 31, and zz is skipped because it isn't a number.
  EXPECT_TRUE(domain.updateWithXML({"", {{"clock_sources", {{"any", "1f"}, {"any", "zz"}, {"other", "2"}}}}}));
  EXPECT_THAT(domain.clockSources(), ElementsAre(0x1f, 2));

  AVB17221AEMVideoCluster cluster;
  EXPECT_TRUE(cluster.updateWithPlistEntry(Dictionary{{"color_spaces", mixed}}));
  EXPECT_THAT(cluster.colorSpaces(), ElementsAre(1, 3));

  AVB17221AEMStream stream(StreamInput);
  // The text and the last number yield no format, so one entry is left. The dictionary has no
  // current_stream_format, and that key is then written as 0.
  const Array formats{0x00a0020840000800, "text", 0x7000000000000000};
  EXPECT_TRUE(stream.updateWithPlistEntry(Dictionary{{"stream_formats", formats}}));
  EXPECT_EQ(stream.plistRepresentation()["stream_formats"], Plist(Array{0x00a0020840000800}));
  EXPECT_EQ(stream.plistRepresentation()["current_stream_format"], Plist(0));

  AVB17221AEMVideoMap map;
  // A mapping list treats a wrong entry differently from a list of numbers: 7 isn't skipped but
  // becomes a mapping with default values.
  EXPECT_TRUE(map.updateWithPlistEntry(Dictionary{{"video_mapping", Array{7}}}));
  EXPECT_THAT(map.mappings(), ElementsAre(AVB17221AEMVideoMapping()));
  // Here, unlike in clock_sources, the element name matters: "other" is passed over and only
  // video_mapping is read. Fields it lacks are 0, which gives (0, 2, 0, 0).
  EXPECT_TRUE(map.updateWithXML({"", {{"other", "1"}, {"video_mapping", {XMLElement("program_stream", "2")}}}}));
  EXPECT_THAT(map.mappings(), ElementsAre(AVB17221AEMVideoMapping(0, 2, 0, 0)));
}

TEST(StoredForms, InterfaceAddressesAndTheOlderFlagsKey) {
  AVB17221AEMAVBInterface interface;
  // Each hex number gives one byte, and bytes not reached are 0. 0x1F3 keeps its low byte, f3. A
  // space separates like a colon, so "2 3" gives 02 and 03, and a seventh number is dropped. Two
  // colons in a row leave a 0 byte between them. Reading stops at the first thing that isn't hex,
  // so the 03 in 01:zz:03 is lost.
  const std::pair<const char*, std::uint64_t> texts[] = {{"01:2:0x1F3", 0x0102f3000000},
                                                         {" 1 : 2 3:4:5:6:7", 0x010203040506},
                                                         {"01:zz:03", 0x010000000000},
                                                         {"1x:2", 0x010000000000},
                                                         {"0x1x:2", 0x010000000000},
                                                         {"1::2", 0x010002000000},
                                                         {"", 0}};
  // One object takes the texts in turn, so each update must replace the whole address; the empty
  // text has to clear what 1::2 left.
  for (const auto& [text, address] : texts) {
    EXPECT_TRUE(interface.updateWithXML({"", {{"mac_address", text}, {"interfacec_flags", "6"}}}));
    EXPECT_EQ(interface.macAddress(), AVBMACAddress::fromInteger(address)) << text;
    EXPECT_EQ(interface.interfaceFlags(), 6);
  }

  EXPECT_TRUE(interface.updateWithPlistEntry(
      Dictionary{{"mac_address", "01:02:03"}, {"interfacec_flags", 3}, {"log_sync_interval", -3}}));
  // In a property list the address isn't read from such text: 01:02:03, a form the XML reader
  // accepts, leaves the default address.
  EXPECT_EQ(interface.macAddress(), AVBMACAddress());
  EXPECT_EQ(interface.interfaceFlags(), 3);
  EXPECT_EQ(interface.plistRepresentation()["log_sync_interval"], Plist(-3));
  // The older key is accepted on reading but not written back; the flags go out under
  // interface_flags.
  EXPECT_FALSE(interface.plistRepresentation().contains("interfacec_flags"));
  // With both keys present the newer one wins, 4 over 3. If its value isn't a number, like the
  // text "4" below, reading falls back to the older key and gives 5.
  EXPECT_TRUE(interface.updateWithPlistEntry(Dictionary{{"interfacec_flags", 3}, {"interface_flags", 4}}));
  EXPECT_EQ(interface.interfaceFlags(), 4);
  EXPECT_TRUE(interface.updateWithPlistEntry(Dictionary{{"interfacec_flags", 5}, {"interface_flags", "4"}}));
  EXPECT_EQ(interface.interfaceFlags(), 5);
}

TEST(StreamFormats, AreTheStreamsOwnCopies) {
  const auto format = AVB17221AEMStreamFormat::streamFormatWithFormat(0x00a0020840000800);
  AVB17221AEMStream stream(StreamInput);
  stream.setCurrentFormat(format);
  stream.setFormats({format, nullptr});
  // Changing the original after both setters have run tells a copy from a shared pointer, which
  // would now read 0. The null entry passed above is dropped, hence the size of 1 below.
  format->setStreamFormat(0);
  EXPECT_EQ(stream.currentFormat()->streamFormat(), 0x00a0020840000800u);
  ASSERT_EQ(stream.formats().size(), 1u);
  EXPECT_EQ(stream.formats()[0]->numberOfAudioChannels(), 8);
}

TEST(DebugText, OfIrregularDescriptors) {
  const auto text = [](const std::shared_ptr<AVB17221AEMModelObject>& object) {
    std::string lines;
    object->appendFixedDescriptorContentToString(lines, "");
    object->appendVariableDescriptorContentToString(lines, "");
    return lines;
  };
  const std::string path = "Signal Index: 0x0003\nSignal Output: 0x0001\n";
  const std::string cluster = "Signal Type: 0x001a\n" + path + "Path Latency: 1000ns\nBlock Latency: 2000ns\n";
  // In this second listing the latencies are decimal digits behind 0x, padded to eight: 1000
  // appears as 0x00001000. The first listing shows the same values in ns.
  const std::string again = path + "Path Latency: 0x00001000\nBlock Latency: 0x00002000\n";

  // clang-format off
  EXPECT_THAT(text(blank(StreamInput)), HasSubstr("CurrentFormat\n    NO CURRENT FORMAT\nBackup Talker EntityID 0"));
  EXPECT_THAT(text(sampleOf(StreamInput)), EndsWith(
      "Backedup Talker Unique ID: 0x0048\nAVB Interface Index: 0x0003\nBuffer Length: 2000000\nFormats:\n"
      "    Stream Format:\n        Full Format: 0x00a0010840000800\n"
      "    Stream Format:\n        Full Format: 0x0205022002006000\n"));
  EXPECT_THAT(text(sampleOf(AudioUnit)), EndsWith(
      "Base Control Block: 0x0020\nCurrent Sample Rate:\n    Pull: 0x1\n    Base Frequency: 0x0000bb80\n"
      "Sample Rates:\n    Sample Rate:\n        Pull: 0x0\n        Base Frequency: 0x0000ac44\n"
      "    Sample Rate:\n        Pull: 0x0\n        Base Frequency: 0x00017700\n"));
  EXPECT_THAT(text(sampleOf(VideoUnit)), HasSubstr("Number of Matricies: 0x0013\nBase Matrix: 0x0014\n"));
  EXPECT_THAT(text(sampleOf(AVBInterface)), HasSubstr("Log Sync Interval: 0xfd\n"));
  EXPECT_THAT(text(sampleOf(ExternalPortInput)), EndsWith("Block Latency: 0x00001000\nJack Index: 0x0009\n"));
  EXPECT_THAT(text(sampleOf(ClockDomain)), EndsWith("Clock Sources:\n    0x0000\n    0x0001\n    0x0102\n"));
  // Signal and latency lines come twice in a cluster's text. In a sensor cluster the second run
  // starts with the signal type again; in a video cluster the Format line stands there instead.
  EXPECT_THAT(text(sampleOf(SensorCluster)),
              HasSubstr(cluster + "Signal Type: 0x001a\n" + again + "Sensor Formats:\n    Sensor Format:\n"));
  EXPECT_THAT(text(sampleOf(VideoCluster)), HasSubstr(
      cluster + "Format: 0x02\n" + again + "Current Format Specific:\n    Format Specific:\n"));
  // The sample's current frame width is 0x0780 = 1920, and the text must not contain that number.
  // The blank cluster's lines below likewise go from the pixel aspect ratio straight to the colour
  // space.
  EXPECT_THAT(text(sampleOf(VideoCluster)), Not(HasSubstr("1920")));
  EXPECT_THAT(text(sampleOf(VideoCluster)),
              EndsWith("Color Spaces:\n    Color Space: 0x0005\n    Color Space: 0x0100\n"));
  EXPECT_THAT(text(blank(VideoCluster)), EndsWith(
      "Current Format Specific:\n    NO FORMAT SPECIFIC SET:\nCurrent Sampling Rate:\n    NO SAMPLING RATE SET:\n"
      "Current Pixel Aspect Ratio:\n    NO ASPECT RATIO SET:\nCurrent Color Space: 0x0000\n"
      "Format Specifics:\nSampling Rates:\nAspect Ratios:\nVideo Sizes:\nColor Spaces:\n"));
  // The prefix passed in precedes the title, the fields and the headings. Fields stand eight
  // spaces in and child headings four, and the headings are printed even though no children are
  // attached.
  EXPECT_THAT(sampleOf(StreamPortOutput)->debugLogStringWithIndentation(">"), testing::AllOf(
      testing::StartsWith(">Output Stream Port:\n"),
      EndsWith(">        Number Of Maps: 0x0003\n>        Base Map: 0x0004\n"
               ">    Controls:\n>    Clusters:\n>    Maps:\n")));
  // clang-format on
}

}  // namespace
}  // namespace kelvane::test
