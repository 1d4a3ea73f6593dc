/*
 * Drives descriptor objects from bytes and back again. The Wire tests take a Sample, build objects
 * from its bytes and compare what they write after exact, shortened, hostile and bit-flipped
 * input. The ListReads tests take the rows of listReads(), which locate one list inside a
 * descriptor, and count the entries left when the count or the data runs out. The remaining tests
 * cover the limits on writing and a few single fields. Positions are counted from the descriptor's
 * first byte, so a change to a sample's layout must be carried into the rows by hand.
 */
#include <algorithm>
#include <array>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/model/controls/matrix.h"
#include "kelvane/model/controls/mixer.h"
#include "kelvane/model/controls/signal_combiner.h"
#include "kelvane/model/controls/signal_selector.h"
#include "kelvane/model/controls/signal_splitter.h"
#include "kelvane/model/core/configuration.h"
#include "kelvane/model/topology/audio_map.h"
#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/model/topology/clock_domain.h"
#include "kelvane/model/topology/jack.h"
#include "kelvane/model/topology/sensor_cluster.h"
#include "kelvane/model/topology/sensor_map.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/model/topology/video_cluster.h"
#include "kelvane/model/topology/video_map.h"
#include "tests/model/controls/descriptor_bytes.h"
#include "tests/model/topology/samples.h"
#include "tests/support/hex.h"
#include "tests/support/log_capture.h"

namespace kelvane::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Type and index, two bytes each. A shorter input is refused, while from four bytes on an update
// succeeds with whatever fields are present.
constexpr std::size_t kHeaderLength = 4;

// Nothing here checks the range, so offset plus length must stay within the bytes.
Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t length) {
  return toBytes(ByteView(bytes).subspan(offset, length));
}

// Parentheses pick the vector's count constructor. With braces, an integral T such as
// std::uint16_t would select the initializer list of two elements instead. Without a value, the
// entries are value-initialized.
template <class T>
List<T> repeated(std::size_t count, T value = {}) {
  return std::vector<T>(count, value);
}

// A sample may serve several descriptor types of one layout. Tests that need a single object use
// the first of them. The order of the members matters, as type is initialized from sample.
class Wire : public testing::TestWithParam<Sample> {
 protected:
  const Sample& sample = GetParam();
  const DescriptorType type = sample.types.front();
};

// The sample's name becomes part of the test's name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Descriptors, Wire, testing::ValuesIn(samples()),
                         [](const auto& test) { return test.param.name; });

TEST_P(Wire, ReadsAndWritesExactly) {
  for (const DescriptorType each : sample.types) {
    const auto object = AVB17221AEMModelObject::classForDescriptorType(each)();
    const Bytes bytes = sample.bytes(each);
    ASSERT_TRUE(object->updateWithDescriptor(bytes));
    EXPECT_EQ(object->descriptorType(), each);
    // The two bytes of the index differ, so reading them in the wrong order would give 0x0201 and
    // fail.
    EXPECT_EQ(object->descriptorIndex(), 0x0102);
    EXPECT_EQ(sample.getters(*object), sample.answers);

    // The buffer starts out as 0xee throughout, so a reserved or empty field that setDescriptor
    // skipped instead of clearing would show up in the comparison.
    std::array<std::uint8_t, kMaximumDescriptorLength> dirty{};
    dirty.fill(0xee);
    EXPECT_EQ(toBytes(ByteView(dirty).first(object->setDescriptor(dirty))), bytes);
  }
}

TEST_P(Wire, RefusesEveryOtherType) {
  const auto object = sampleOf(type);
  // The bound is inclusive, so the number equal to kDescriptorTypeCount is tried as well. The body
  // stays that of this sample and only the type changes, which leaves the type as the reason for
  // refusal.
  for (std::uint16_t number = 0; number <= kDescriptorTypeCount; ++number) {
    const DescriptorType other{number};
    if (std::ranges::count(sample.types, other) > 0) continue;
    EXPECT_FALSE(object->updateWithDescriptor(sample.bytes(other))) << number;
  }
  // A refused update must not have altered the object halfway.
  EXPECT_EQ(object->descriptorData(), sample.bytes());
}

// Each prefix is an allocation of its own, so that the address sanitizer sees a read past its end. Lists are
// replaced by what the prefix holds of them (ListRead), so only the fixed part is compared, less their counts.
TEST_P(Wire, APrefixLeavesTheFieldsBeyondItAsTheyWere) {
  const Bytes bytes = sample.bytes();
  const auto fixedPart = [&](Bytes written) {
    written.resize(blank(type)->descriptorData().size());  // Lists empty, only the fixed part.
    // A list's offset and count take two bytes each. They are cleared on both sides, because a
    // prefix that ends inside a list lowers the count that is written back.
    for (const std::size_t list : sample.lists) std::ranges::fill_n(&written[list], 4, 0);
    return written;
  };
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const Bytes prefix = slice(bytes, 0, length);
    const auto fresh = blank(type);
    // Below four bytes the update reports failure. From there on a cut descriptor is accepted,
    // even when it ends in the middle of a field.
    EXPECT_EQ(fresh->updateWithDescriptor(prefix), length >= kHeaderLength) << length;
    EXPECT_LE(fresh->descriptorData().size(), bytes.size()) << length;

    if (type == DescriptorType::MemoryObject) continue;  // Its shorter form implies a segment length.
    const auto filled = sampleOf(type);
    filled->updateWithDescriptor(prefix);
    // The object already holds the values the prefix was cut from, so a field that was reset, or
    // read from only part of its bytes, would stand out here.
    EXPECT_EQ(fixedPart(filled->descriptorData()), fixedPart(bytes)) << length;
  }
}

// Whatever a list's offset and count claim, what is read does not depend on what the object held before.
TEST_P(Wire, AListThatDoesNotFitKeepsNothingFromBefore) {
  for (const std::size_t list : sample.lists) {
    // Offset and count, with each pair of values also tried in reverse. They aim at sums and
    // products that wrap: 0x8000 entries of two bytes need 0x10000 bytes, which is 0 in 16 bits.
    for (const char* pair :
         {"fff8 ffff", "ffff fff8", "fff8 0000", "0000 fff8", "0001 ffff", "ffff 0001", "0008 8000", "8000 0008"}) {
      Bytes hostile = sample.bytes();
      std::ranges::copy(hex(pair), &hostile[list]);
      const auto filled = sampleOf(type);
      const auto fresh = blank(type);
      // A list that does not fit is no reason to refuse the descriptor. Both updates succeed, and
      // only the list's contents are in question.
      EXPECT_TRUE(filled->updateWithDescriptor(hostile));
      EXPECT_TRUE(fresh->updateWithDescriptor(hostile));
      EXPECT_EQ(filled->descriptorData(), fresh->descriptorData()) << pair << " at " << list;
    }
  }
}

TEST_P(Wire, ACopyIsEqualUntilAnyByteDiffers) {
  const Bytes bytes = sample.bytes();
  for (const auto& original : {blank(type), sampleOf(type)}) {
    const auto copy = original->copy();
    EXPECT_TRUE(*copy == *original);
    EXPECT_EQ(copy->hash(), original->hash());
    EXPECT_EQ(copy->descriptorData(), original->descriptorData());
  }
  const auto original = sampleOf(type);
  // One bit is flipped in each byte in turn. The expectation compares what the copy writes, not
  // what it was given: where the flip is refused or lands in a byte the object does not keep, the
  // copy still writes the original bytes and must remain equal.
  for (std::size_t position = 0; position < bytes.size(); ++position) {
    Bytes changed = bytes;
    changed[position] ^= 0x01;
    const auto copy = original->copy();
    copy->updateWithDescriptor(changed);
    EXPECT_EQ(*copy == *original, copy->descriptorData() == bytes) << position;
  }
  // Updating the copies must not reach back into the object they were made from.
  EXPECT_EQ(original->descriptorData(), bytes);
}

TEST_P(Wire, SurvivesBothStoredForms) {
  const auto original = sampleOf(type);
  original->renumber();  // Indexes and counts are not stored.
  const auto fromPlist = blank(type);
  const auto fromXML = blank(type);
  ASSERT_TRUE(fromPlist->updateWithPlistEntry(original->plistRepresentation()));
  ASSERT_TRUE(fromXML->updateWithXML(original->xmlRepresentation()));
  // Taken after renumber(), so that it shows the index and counts a restored object can have and
  // not the 0x0102 of the sample.
  Bytes expected = original->descriptorData();
  if (type == DescriptorType::Entity) expected[39] = 0;  // Nor is the available index.
  EXPECT_EQ(fromPlist->descriptorData(), expected);
  EXPECT_EQ(fromXML->descriptorData(), expected);
}

// One list of a descriptor, whose bytes hold at least one entry of it.
struct ListRead {
  std::string name;
  Bytes bytes;
  std::size_t countAt;    // Where its count stands,
  std::size_t entriesAt;  // and where its entries begin.
  // In AudioUnitRates the entries begin at 144 and the length is 151. Those 7 bytes hold one rate
  // of four bytes, and the 3 left over must not become a second.
  std::size_t length;     // With the count raised to 0xffff, the first `length` bytes
  std::size_t kept;       // hold this many whole entries.
  std::size_t (*entries)(const AVB17221AEMModelObject& object);
};

// The getter is a template argument, so each instantiation is a plain function that fits
// ListRead::entries. The cast to a reference throws std::bad_cast if a row pairs a getter with
// bytes of another class.
template <class T, auto list>
std::size_t entriesOf(const AVB17221AEMModelObject& object) {
  return (dynamic_cast<const T&>(object).*list)().size();
}

// The name must be that of an existing sample, because the result of the search is dereferenced
// without a check.
Bytes sampleNamed(std::string_view name) { return std::ranges::find(samples(), name, &Sample::name)->bytes(); }

// clang-format off
std::vector<ListRead> listReads() {
  using Cluster = AVB17221AEMVideoCluster;
  using Sensor = AVB17221AEMSensorCluster;
  const std::string signals = "0014 0005 0006 0015 0006 0007";  // Two signals, and two runs.
  const std::string runs = "0007 0008 0009 0001 0002 0003";
  // The hexadecimal offsets inside these strings must agree with the decimal columns below. Here
  // 0x005c is 92, where the runs begin: the string starts at byte 80 and 12 bytes precede them.
  const std::string splitting = "0014 0005 0006 0004 0002 005c " + runs;
  // The runs start at 88 (0x58) and the signals at 100 (0x64). With its count raised, the map
  // reads on into the signals: 88 to 111 is 23 bytes, or three entries of six, although only two
  // are its own. That is why the CombinerMap row keeps 3.
  const std::string combining = "0002 0058 0064 0002 " + runs + signals;
  return {
      {"ConfigurationCounts", sampleNamed("Configuration"), 70, 74, 81, 1,
       &entriesOf<AVB17221AEMConfiguration, &AVB17221AEMConfiguration::descriptorCounts>},
      {"AudioUnitRates", sampleNamed("AudioUnit"), 142, 144, 151, 1,
       &entriesOf<AVB17221AEMAudioUnit, &AVB17221AEMAudioUnit::samplingRates>},
      {"StreamFormats", sampleNamed("Stream"), 84, 132, 147, 1,
       &entriesOf<AVB17221AEMStream, &AVB17221AEMStream::formats>},
      {"VideoClusterFormatSpecifics", sampleNamed("VideoCluster"), 91, 121, 138, 4,
       &entriesOf<Cluster, &Cluster::formatSpecifics>},
      {"VideoClusterRates", sampleNamed("VideoCluster"), 99, 125, 138, 3, &entriesOf<Cluster, &Cluster::samplingRates>},
      {"VideoClusterAspectRatios", sampleNamed("VideoCluster"), 105, 129, 138, 4,
       &entriesOf<Cluster, &Cluster::aspectRatios>},
      {"VideoClusterSizes", sampleNamed("VideoCluster"), 113, 131, 138, 1, &entriesOf<Cluster, &Cluster::videoSizes>},
      {"VideoClusterColorSpaces", sampleNamed("VideoCluster"), 119, 135, 138, 1,
       &entriesOf<Cluster, &Cluster::colorSpaces>},
      {"SensorClusterFormats", sampleNamed("SensorCluster"), 94, 104, 119, 1, &entriesOf<Sensor, &Sensor::formats>},
      {"SensorClusterRates", sampleNamed("SensorCluster"), 102, 112, 119, 1, &entriesOf<Sensor, &Sensor::samplingRates>},
      {"AudioMappings", sampleNamed("AudioMap"), 6, 8, 23, 1,
       &entriesOf<AVB17221AEMAudioMap, &AVB17221AEMAudioMap::mappings>},
      {"VideoMappings", sampleNamed("VideoMap"), 6, 8, 23, 1,
       &entriesOf<AVB17221AEMVideoMap, &AVB17221AEMVideoMap::mappings>},
      {"SensorMappings", sampleNamed("SensorMap"), 6, 8, 19, 1,
       &entriesOf<AVB17221AEMSensorMap, &AVB17221AEMSensorMap::mappings>},
      {"ClockDomainSources", sampleNamed("ClockDomain"), 74, 76, 81, 2,
       &entriesOf<AVB17221AEMClockDomain, &AVB17221AEMClockDomain::clockSources>},
      {"SelectorSources", blockBytes("001b", "0060 0002 0007 0008 0009 000a 000b 000c " + signals), 82, 96, 107, 1,
       &entriesOf<AVB17221AEMSignalSelector, &AVB17221AEMSignalSelector::sources>},
      {"MixerSources", blockBytes("001c", "0002 0058 0002 0064 " + signals + kEntry), 84, 88, 99, 1,
       &entriesOf<AVB17221AEMMixer, &AVB17221AEMMixer::sources>},
      {"MatrixValues", matrixBytes("0002", "0002", kEntry + kEntry), 96, 102, 129, 1,
       &entriesOf<AVB17221AEMMatrix, &AVB17221AEMMatrix::values>},
      {"MatrixSignals", hex("001e 0000 0002 0008 " + signals), 4, 8, 19, 1,
       &entriesOf<AVB17221AEMMatrixSignal, &AVB17221AEMMatrixSignal::signals>},
      {"SplitterMap", blockBytes("001f", splitting), 88, 92, 103, 1,
       &entriesOf<AVB17221AEMSignalSplitter, &AVB17221AEMSignalSplitter::map>},
      {"DemultiplexerMap", blockBytes("0021", splitting), 88, 92, 103, 1,
       &entriesOf<AVB17221AEMSignalDemultiplexer, &AVB17221AEMSignalDemultiplexer::map>},
      {"CombinerMap", blockBytes("0020", combining), 80, 88, 111, 3,
       &entriesOf<AVB17221AEMSignalCombiner, &AVB17221AEMSignalCombiner::map>},
      {"CombinerSources", blockBytes("0020", combining), 86, 100, 111, 1,
       &entriesOf<AVB17221AEMSignalCombiner, &AVB17221AEMSignalCombiner::sources>},
      {"MultiplexerMap", blockBytes("0022", combining), 80, 88, 111, 3,
       &entriesOf<AVB17221AEMSignalMultiplexer, &AVB17221AEMSignalMultiplexer::map>},
      {"MultiplexerSources", blockBytes("0022", combining), 86, 100, 111, 1,
       &entriesOf<AVB17221AEMSignalMultiplexer, &AVB17221AEMSignalMultiplexer::sources>},
  };
}
// clang-format on

class ListReads : public testing::TestWithParam<ListRead> {
 protected:
  const ListRead& list = GetParam();
  // The descriptor's first two bytes give its type, so a row need not repeat it. The list member
  // has to be declared first.
  const DescriptorType type = ByteReader(list.bytes).read<DescriptorType>();

  // Insists on at least one entry, since otherwise the tests for leftovers would pass without
  // proving anything. EXPECT is used because ASSERT cannot stand in a function that returns a
  // value.
  std::shared_ptr<AVB17221AEMModelObject> filled() const {
    auto object = blank(type);
    EXPECT_TRUE(object->updateWithDescriptor(list.bytes));
    EXPECT_GT(list.entries(*object), 0U);
    return object;
  }
};

INSTANTIATE_TEST_SUITE_P(EveryList, ListReads, testing::ValuesIn(listReads()),
                         [](const auto& test) { return test.param.name; });

TEST_P(ListReads, KeepTheWholeEntriesThatFit) {
  Bytes overrun = slice(list.bytes, 0, list.length);
  std::ranges::copy(hex("ffff"), &overrun[list.countAt]);
  // An empty object and one that already holds entries must end up with the same number, so the
  // entries read replace the old ones and are not added to them.
  for (const auto& object : {blank(type), filled()}) {
    EXPECT_TRUE(object->updateWithDescriptor(overrun));
    EXPECT_EQ(list.entries(*object), list.kept);
  }
}

TEST_P(ListReads, KeepNothingFromBefore) {
  // Cut at entriesAt, the count is present but no entry follows it. Cut at countAt, the count
  // itself is gone. Either way the old entries must go too.
  for (const std::size_t end : {list.entriesAt, list.countAt}) {
    const auto object = filled();
    EXPECT_TRUE(object->updateWithDescriptor(slice(list.bytes, 0, end)));
    EXPECT_EQ(list.entries(*object), 0U) << end;
  }
}

TEST(WireLists, AStreamWrites47Of48Formats) {
  AVB17221AEMStream stream(DescriptorType::StreamOutput);
  stream.setDescriptorIndex(3);
  const AVB17221AEMStream::Format format = AVB17221AEMStreamFormat::streamFormatWithFormat(0x00a0020840000800);
  const LogCapture log;
  // 47 formats of eight bytes after the 132 fixed bytes make 508, which still fits, so nothing may
  // be logged yet.
  stream.setFormats(repeated(47, format));
  const Bytes full = stream.descriptorData();
  EXPECT_THAT(log.lines(), IsEmpty());

  // The 48th format differs from the others, so it would be noticed if it took the place of one of
  // them.
  stream.setFormats(stream.formats().appending(AVB17221AEMStreamFormat::streamFormatWithFormat(0x0205022002006000)));
  const Bytes bytes = stream.descriptorData();
  ASSERT_EQ(bytes.size(), 508u);
  // The tail of the fixed part: eight zero bytes, the list's offset 0x0084 (132) and the count
  // 0x002f (47). The count must name the entries written, not those held.
  EXPECT_EQ(slice(bytes, 74, 12), hex("00*8 0084 002f"));
  EXPECT_EQ(slice(bytes, 132, 376), hex("00a0020840000800*47"));
  EXPECT_EQ(bytes, full);
  EXPECT_THAT(log.lines(), ElementsAre("Stream Descriptor 0x0003 has too many formats (48 > 47) truncating"));
  // Only the written bytes are cut. The object keeps its 48 formats.
  EXPECT_EQ(stream.formats().size(), 48u);
}

TEST(WireLists, EachIsCutAtItsOwnLimit) {
  // The capture begins after the setters have run and before the write, so the lines it holds come
  // from descriptorData() alone. Callers pass just the middle of each line, in the order the lists
  // are written.
  const auto expectCut = [](const AVB17221AEMModelObject& object, std::size_t length, const std::string& name,
                            std::vector<std::string> lines) {
    for (std::string& line : lines) line = name + " Descriptor 0x0000 has too many " + line + " truncating";
    const LogCapture log;
    EXPECT_EQ(object.descriptorData().size(), length) << name;
    EXPECT_EQ(log.lines(), lines);
  };

  AVB17221AEMAudioUnit unit;
  // 144 fixed bytes and 91 rates of four bytes make 508. One more would make 512.
  unit.setSamplingRates(repeated<AVB17221AEMSamplingRate>(92));
  expectCut(unit, 508, "Audio Unit", {"sampling rates (92 > 91)"});

  AVB17221AEMClockDomain domain;
  domain.setClockSources(repeated<std::uint16_t>(300));
  expectCut(domain, 508, "Clock Domain", {"clock sources (300 > 216)"});

  AVB17221AEMAudioMap audioMap;
  // Eight fixed bytes and 62 mappings of eight bytes make 504, and a 63rd would need 512. Entries
  // are written whole or not at all, so the length can stay below 508.
  audioMap.setMappings(repeated<AVB17221AEMAudioMapping>(63));
  expectCut(audioMap, 504, "Audio Map", {"mappings (63 > 62)"});

  AVB17221AEMVideoMap videoMap;
  videoMap.setMappings(repeated<AVB17221AEMVideoMapping>(70));
  expectCut(videoMap, 504, "Video Map", {"mappings (70 > 62)"});

  AVB17221AEMSensorMap sensorMap;
  sensorMap.setMappings(repeated<AVB17221AEMSensorMapping>(90));
  expectCut(sensorMap, 506, "Sensor Map", {"mappings (90 > 83)"});

  AVB17221AEMSensorCluster sensor;
  // Lists are served in order, each from what the earlier ones left. 104 bytes and 50 formats of
  // eight make 504, which leaves room for a single rate of four bytes.
  sensor.setFormats(repeated<AVB17221AEMSensorFormat>(60));
  sensor.setSamplingRates(repeated<AVB17221AEMSamplingRate>(5));
  expectCut(sensor, 508, "Sensor Cluster", {"formats (60 > 50)", "sampling rates (5 > 1)"});

  AVB17221AEMVideoCluster video;
  // 121 bytes and 96 specifics of four make 505. The 3 bytes left cannot hold a rate, so that list
  // is written empty and still logged.
  video.setFormatSpecifics(repeated<AVB17221AEMVideoFormatSpecific>(100));
  video.setSamplingRates(repeated<AVB17221AEMSamplingRate>(10));
  expectCut(video, 505, "Video Cluster", {"format specifics (100 > 96)", "sampling rates (10 > 0)"});

  video.setFormatSpecifics({});
  video.setSamplingRates({});
  // 121 bytes and 193 ratios of two make 507, so neither a size nor a color space finds room.
  video.setAspectRatios(repeated<AVB17221AEMVideoAspectRatio>(194));
  video.setVideoSizes(repeated<AVB17221AEMVideoSize>(96));
  video.setColorSpaces(repeated<std::uint16_t>(3));
  expectCut(video, 507, "Video Cluster", {"aspect ratios (194 > 193)", "sizes (96 > 0)", "color spaces (3 > 0)"});

  // With one ratio the sizes start at 123. 95 of them reach 503, and two color spaces end at 507.
  video.setAspectRatios(repeated<AVB17221AEMVideoAspectRatio>(1));
  expectCut(video, 507, "Video Cluster", {"sizes (96 > 95)", "color spaces (3 > 2)"});
}

// The offset 0x008c (140) skips eight filler bytes that sit where the list would normally start,
// at 132. The unknown format is dropped from the list, and as the current format it reads as null
// and is written as zeros. Writing puts the list back at 132.
TEST(WireLists, AreReadFromTheOffsetGivenAndDropUnknownFormats) {
  const auto stream = AVB17221AEMModelObject::create<AVB17221AEMStream>(
      hex("0005 0000 00*70 7000000000000000 008c 0003 00*46 ee*8 00a0020840000800 7000000000000000 0205022002006000"));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->currentFormat(), nullptr);
  EXPECT_EQ(stream->descriptorData(), hex("0005 0000 00*78 0084 0002 00*46 00a0020840000800 0205022002006000"));
}

TEST(WireFields, AShortInterfaceEndsWithTheSyncInterval) {
  // The input has 97 bytes, one fewer than the object writes. The bytes 01 and 02 after the sync
  // interval 0xfd are present, yet they are ignored and the rest is written as zeros.
  const auto interface = AVB17221AEMModelObject::create<AVB17221AEMAVBInterface>(hex("0009 0000 00*89 fd 01 02 00"));
  ASSERT_TRUE(interface);
  EXPECT_EQ(interface->descriptorData(), hex("0009 0000 00*89 fd 00 00 0000"));
}

TEST(WireFields, ANameIsCutBetweenCharacters) {
  AVB17221AEMJack jack(DescriptorType::JackInput);
  // In UTF-8 the last character takes two bytes, which makes 65 in a field of 64. Half of it would
  // fit, but it is left out whole and a zero fills the last byte. The ffff belongs to the next
  // field.
  jack.setObjectName(std::string(63, 'a') + "é");
  const Bytes bytes = jack.descriptorData();
  EXPECT_EQ(slice(bytes, 4, 66), hex("61*63 00 ffff"));
  EXPECT_EQ(AVB17221AEMModelObject::create<AVB17221AEMJack>(bytes)->objectName(), std::string(63, 'a'));
}

}  // namespace
}  // namespace kelvane::test
