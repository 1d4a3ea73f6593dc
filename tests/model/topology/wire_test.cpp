#include <algorithm>
#include <array>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/model/topology/clock_domain.h"
#include "kelvane/model/topology/jack.h"
#include "kelvane/model/topology/sensor_cluster.h"
#include "kelvane/model/topology/sensor_map.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/model/topology/video_cluster.h"
#include "kelvane/model/topology/video_map.h"
#include "tests/model/topology/samples.h"
#include "tests/support/hex.h"
#include "tests/support/log_capture.h"

namespace kelvane::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::size_t kHeaderLength = 4;

Bytes slice(const Bytes& bytes, std::size_t offset, std::size_t length) {
  return toBytes(ByteView(bytes).subspan(offset, length));
}

template <class T>
List<T> repeated(std::size_t count, T value = {}) {
  return std::vector<T>(count, value);
}

class Wire : public testing::TestWithParam<Sample> {
 protected:
  const Sample& sample = GetParam();
  const DescriptorType type = sample.types.front();
};

INSTANTIATE_TEST_SUITE_P(Descriptors, Wire, testing::ValuesIn(samples()),
                         [](const auto& test) { return test.param.name; });

TEST_P(Wire, ReadsAndWritesExactly) {
  for (const DescriptorType each : sample.types) {
    const auto object = AVB17221AEMModelObject::classForDescriptorType(each)();
    const Bytes bytes = sample.bytes(each);
    ASSERT_TRUE(object->updateWithDescriptor(bytes));
    EXPECT_EQ(object->descriptorType(), each);
    EXPECT_EQ(object->descriptorIndex(), 0x0102);
    EXPECT_EQ(sample.getters(*object), sample.answers);

    std::array<std::uint8_t, kMaximumDescriptorLength> dirty{};
    dirty.fill(0xee);
    EXPECT_EQ(toBytes(ByteView(dirty).first(object->setDescriptor(dirty))), bytes);
  }
}

TEST_P(Wire, RefusesEveryOtherType) {
  const auto object = sampleOf(type);
  for (std::uint16_t number = 0; number <= kDescriptorTypeCount; ++number) {
    const DescriptorType other{number};
    if (std::ranges::count(sample.types, other) > 0) continue;
    EXPECT_FALSE(object->updateWithDescriptor(sample.bytes(other))) << number;
  }
  EXPECT_EQ(object->descriptorData(), sample.bytes());
}

// Each prefix is an allocation of its own, so that the address sanitizer sees a read past its end.
TEST_P(Wire, APrefixLeavesTheRestAsItWas) {
  const Bytes bytes = sample.bytes();
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const Bytes prefix = slice(bytes, 0, length);
    const auto fresh = blank(type);
    EXPECT_EQ(fresh->updateWithDescriptor(prefix), length >= kHeaderLength) << length;
    EXPECT_LE(fresh->descriptorData().size(), bytes.size()) << length;

    if (type == DescriptorType::MemoryObject) continue;  // Its shorter form implies a segment length.
    const auto filled = sampleOf(type);
    filled->updateWithDescriptor(prefix);
    EXPECT_EQ(filled->descriptorData(), bytes) << length;
  }
}

TEST_P(Wire, AListThatDoesNotFitIsSkipped) {
  for (const std::size_t list : sample.lists) {
    for (const char* pair :
         {"fff8 ffff", "ffff fff8", "fff8 0000", "0000 fff8", "0001 ffff", "ffff 0001", "0008 8000", "8000 0008"}) {
      Bytes hostile = sample.bytes();
      std::ranges::copy(hex(pair), &hostile[list]);
      const auto object = sampleOf(type);
      EXPECT_TRUE(object->updateWithDescriptor(hostile));
      EXPECT_EQ(object->descriptorData(), sample.bytes()) << pair << " at " << list;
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
  for (std::size_t position = 0; position < bytes.size(); ++position) {
    Bytes changed = bytes;
    changed[position] ^= 0x01;
    const auto copy = original->copy();
    copy->updateWithDescriptor(changed);
    EXPECT_EQ(*copy == *original, copy->descriptorData() == bytes) << position;
  }
  EXPECT_EQ(original->descriptorData(), bytes);
}

TEST_P(Wire, SurvivesBothStoredForms) {
  const auto original = sampleOf(type);
  original->renumber();  // Indexes and counts are not stored.
  const auto fromPlist = blank(type);
  const auto fromXML = blank(type);
  ASSERT_TRUE(fromPlist->updateWithPlistEntry(original->plistRepresentation()));
  ASSERT_TRUE(fromXML->updateWithXML(original->xmlRepresentation()));
  Bytes expected = original->descriptorData();
  if (type == DescriptorType::Entity) expected[39] = 0;  // Nor is the available index.
  EXPECT_EQ(fromPlist->descriptorData(), expected);
  EXPECT_EQ(fromXML->descriptorData(), expected);
}

TEST(WireLists, AStreamWrites47Of48Formats) {
  AVB17221AEMStream stream(DescriptorType::StreamOutput);
  stream.setDescriptorIndex(3);
  const AVB17221AEMStream::Format format = AVB17221AEMStreamFormat::streamFormatWithFormat(0x00a0020840000800);
  const LogCapture log;
  stream.setFormats(repeated(47, format));
  const Bytes full = stream.descriptorData();
  EXPECT_THAT(log.lines(), IsEmpty());

  stream.setFormats(stream.formats().appending(AVB17221AEMStreamFormat::streamFormatWithFormat(0x0205022002006000)));
  const Bytes bytes = stream.descriptorData();
  ASSERT_EQ(bytes.size(), 508u);
  EXPECT_EQ(slice(bytes, 74, 12), hex("00*8 0084 002f"));
  EXPECT_EQ(slice(bytes, 132, 376), hex("00a0020840000800*47"));
  EXPECT_EQ(bytes, full);
  EXPECT_THAT(log.lines(), ElementsAre("Stream Descriptor 0x0003 has too many formats (48 > 47) truncating"));
  EXPECT_EQ(stream.formats().size(), 48u);
}

TEST(WireLists, EachIsCutAtItsOwnLimit) {
  const auto expectCut = [](const AVB17221AEMModelObject& object, std::size_t length, const std::string& name,
                            std::vector<std::string> lines) {
    for (std::string& line : lines) line = name + " Descriptor 0x0000 has too many " + line + " truncating";
    const LogCapture log;
    EXPECT_EQ(object.descriptorData().size(), length) << name;
    EXPECT_EQ(log.lines(), lines);
  };

  AVB17221AEMAudioUnit unit;
  unit.setSamplingRates(repeated<AVB17221AEMSamplingRate>(92));
  expectCut(unit, 508, "Audio Unit", {"sampling rates (92 > 91)"});

  AVB17221AEMClockDomain domain;
  domain.setClockSources(repeated<std::uint16_t>(300));
  expectCut(domain, 508, "Clock Domain", {"clock sources (300 > 216)"});

  AVB17221AEMAudioMap audioMap;
  audioMap.setMappings(repeated<AVB17221AEMAudioMapping>(63));
  expectCut(audioMap, 504, "Audio Map", {"mappings (63 > 62)"});

  AVB17221AEMVideoMap videoMap;
  videoMap.setMappings(repeated<AVB17221AEMVideoMapping>(70));
  expectCut(videoMap, 504, "Video Map", {"mappings (70 > 62)"});

  AVB17221AEMSensorMap sensorMap;
  sensorMap.setMappings(repeated<AVB17221AEMSensorMapping>(90));
  expectCut(sensorMap, 506, "Sensor Map", {"mappings (90 > 83)"});

  AVB17221AEMSensorCluster sensor;
  sensor.setFormats(repeated<AVB17221AEMSensorFormat>(60));
  sensor.setSamplingRates(repeated<AVB17221AEMSamplingRate>(5));
  expectCut(sensor, 508, "Sensor Cluster", {"formats (60 > 50)", "sampling rates (5 > 1)"});

  AVB17221AEMVideoCluster video;
  video.setFormatSpecifics(repeated<AVB17221AEMVideoFormatSpecific>(100));
  video.setSamplingRates(repeated<AVB17221AEMSamplingRate>(10));
  expectCut(video, 505, "Video Cluster", {"format specifics (100 > 96)", "sampling rates (10 > 0)"});

  video.setFormatSpecifics({});
  video.setSamplingRates({});
  video.setAspectRatios(repeated<AVB17221AEMVideoAspectRatio>(194));
  video.setVideoSizes(repeated<AVB17221AEMVideoSize>(96));
  video.setColorSpaces(repeated<std::uint16_t>(3));
  expectCut(video, 507, "Video Cluster", {"aspect ratios (194 > 193)", "sizes (96 > 0)", "color spaces (3 > 0)"});

  video.setAspectRatios(repeated<AVB17221AEMVideoAspectRatio>(1));
  expectCut(video, 507, "Video Cluster", {"sizes (96 > 95)", "color spaces (3 > 2)"});
}

TEST(WireLists, AreReadFromTheOffsetGivenAndDropUnknownFormats) {
  const auto stream = AVB17221AEMModelObject::create<AVB17221AEMStream>(
      hex("0005 0000 00*70 7000000000000000 008c 0003 00*46 ee*8 00a0020840000800 7000000000000000 0205022002006000"));
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->currentFormat(), nullptr);
  EXPECT_EQ(stream->descriptorData(), hex("0005 0000 00*78 0084 0002 00*46 00a0020840000800 0205022002006000"));
}

TEST(WireFields, AShortInterfaceEndsWithTheSyncInterval) {
  const auto interface = AVB17221AEMModelObject::create<AVB17221AEMAVBInterface>(hex("0009 0000 00*89 fd 01 02 00"));
  ASSERT_TRUE(interface);
  EXPECT_EQ(interface->descriptorData(), hex("0009 0000 00*89 fd 00 00 0000"));
}

TEST(WireFields, ANameIsCutBetweenCharacters) {
  AVB17221AEMJack jack(DescriptorType::JackInput);
  jack.setObjectName(std::string(63, 'a') + "é");
  const Bytes bytes = jack.descriptorData();
  EXPECT_EQ(slice(bytes, 4, 66), hex("61*63 00 ffff"));
  EXPECT_EQ(AVB17221AEMModelObject::create<AVB17221AEMJack>(bytes)->objectName(), std::string(63, 'a'));
}

}  // namespace
}  // namespace kelvane::test
