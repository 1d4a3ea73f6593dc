/*
 * Pins down value types that pack their fields into one word, such as a rate, a size or a format,
 * and a range that holds two optional rates. One helper sends a value through its plist, XML and
 * debug forms and back, and another finds the bits a setter may touch. The remaining tests are
 * mostly tables that run a conversion forwards and backwards, with flags for rows that are
 * one-way. The tests share no state, so their order does not matter.
 */
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/model/formats/sampling_rate.h"
#include "kelvane/model/formats/sensor_format.h"
#include "kelvane/model/formats/video_format.h"
#include "kelvane/platform/observable.h"

namespace kelvane {
namespace {

using Rate = AVB17221AEMSamplingRate;
using Range = AVB17221AEMSamplingRateRange;
using Size = AVB17221AEMVideoSize;
using testing::ElementsAre;
using testing::MatchesRegex;

// Widens to 64 bits so that one helper serves 32-bit and 64-bit words alike, and failures print as
// plain numbers. The argument must already be a std::span of const values, because template
// deduction does not convert a container.
template <class Value>
std::vector<std::uint64_t> wordsOf(std::span<const Value> values) {
  std::vector<std::uint64_t> words;
  for (const Value& value : values) words.push_back(value.word());
  return words;
}

/// Checks what `value` writes, and that each form reads back to it.
template <class Value>
void expectForms(const Value& value, const Plist& plist, const XMLElement& xml, std::string_view debug) {
  // The helper is called many times from one test, so the element name tells which value failed.
  SCOPED_TRACE(xml.name);
  EXPECT_EQ(value.plistRepresentation(), plist);
  EXPECT_EQ(value.xmlRepresentation(), xml);
  EXPECT_EQ(value.debugLogStringWithIndentation(">"), debug);

  // The value under test must differ from a default one. Otherwise a reader that did nothing would
  // pass the comparison below.
  Value fromPlist;
  EXPECT_NE(fromPlist, value);
  EXPECT_TRUE(fromPlist.updateWithPlistEntry(plist));
  // An array is the wrong kind of plist: it is refused, and the comparison that follows shows that
  // it left the value as it was.
  EXPECT_FALSE(fromPlist.updateWithPlistEntry(Plist::Array{}));
  EXPECT_EQ(fromPlist, value);

  Value fromXML;
  EXPECT_TRUE(fromXML.updateWithXML(xml));
  EXPECT_EQ(fromXML, value);
}

TEST(FormatValues, WriteAndReadTheirSerialForms) {
  // The word 0x2000bb80 has 001 in its top three bits, which is pull 1, and 0xbb80 in the other
  // 29, which is 48000.
  const Plist ratePlist = Plist::Dictionary{{"pull", 1}, {"base_frequency", 48000}};
  // XML fields are hexadecimal without a prefix and padded to a fixed width, two digits for the
  // pull and eight for the frequency.
  const XMLElement rateXML("sampling_rate", {{"pull", "01"}, {"base_frequency", "0000bb80"}});
  expectForms(Rate(0x2000bb80), ratePlist, rateXML, ">Sample Rate:\n>    Pull: 0x1\n>    Base Frequency: 0x0000bb80\n");
  // An absent minimum is left out of the plist and the XML, while the debug text still prints its
  // heading with nothing under it.
  expectForms(Range(std::nullopt, Rate(0x2000bb80)), Plist::Dictionary{{"maximum", ratePlist}},
              XMLElement("sampling_rate_range", {XMLElement("maximum", {rateXML})}),
              ">Sampling Rate Range:\n>    Minimum Rate:\n>    Maximum Rate:\n"
              ">    Sample Rate:\n>        Pull: 0x1\n>        Base Frequency: 0x0000bb80\n");
  expectForms(AVB17221AEMVideoFormatSpecific(0x0042a01f), 0x0042a01f, {"format_specific", "0042a01f"},
              ">Format Specific:\n>    Full Format Specific: 0x0042a01f\n");
  // The same number looks different in each form: a width of 16 is "10" in the hexadecimal XML and
  // 16 in the decimal debug text.
  expectForms(AVB17221AEMVideoAspectRatio(0x1009), Plist::Dictionary{{"pixel_width", 16}, {"pixel_height", 9}},
              {"aspect_ratio", {{"pixel_width", "10"}, {"pixel_height", "09"}}},
              ">Aspect Ratio:\n>    Pixel Width: 16\n>    Pixel Height: 9\n");
  expectForms(Size(0x07800438), Plist::Dictionary{{"frame_width", 1920}, {"frame_height", 1080}},
              {"video_size", {{"frame_width", "0780"}, {"frame_height", "0438"}}},
              ">Video Size:\n>    Frame Width: 1920\n>    Frame Height: 1080\n");
  expectForms(AVB17221AEMSensorFormat(0x0123456789abcdef), 0x0123456789abcdef, {"sensor_format", "0123456789abcdef"},
              ">Sensor Format:\n>    Full Format: 0x0123456789abcdef\n");
}

TEST(FormatValues, ReadersPassOverWhatTheyCannotUse) {
  Rate rate(48000);
  // The element name is not checked here. The pull 0x0f keeps its low three bits, 7, which become
  // 0xe0000000, and the frequency that is no number leaves 0xbb80 in place.
  EXPECT_TRUE(rate.updateWithXML({"anything", {{"pull", "0f"}, {"base_frequency", "none"}, {"other", "1"}}}));
  EXPECT_EQ(rate.samplingRate(), 0xe000bb80);

  AVB17221AEMVideoAspectRatio ratio(4, 3);
  // Unlike an unreadable XML field, a key missing from the plist clears its field: the height goes
  // from 3 to 0.
  EXPECT_TRUE(ratio.updateWithPlistEntry(Plist::Dictionary{{"pixel_width", 16}}));
  EXPECT_EQ(ratio.aspectRatio(), 0x1000);

  AVB17221AEMVideoFormatSpecific specific;
  // This reader does check the element name, and it takes a "0x" prefix and capital digits. The
  // two refused calls after it leave 0x2A, which is 42.
  EXPECT_TRUE(specific.updateWithXML({"current_format_specific", "0x2A"}));
  EXPECT_FALSE(specific.updateWithXML({"video_size", "1"}));
  EXPECT_FALSE(specific.updateWithXML({"format_specific", "none"}));
  EXPECT_EQ(specific.formatSpecific(), 42);

  AVB17221AEMSensorFormat sensor;
  EXPECT_TRUE(sensor.updateWithXML({"current_sensor_format", "1"}));
  // The plural element is accepted, yet the value stays 1, so a true result does not mean that
  // anything changed.
  EXPECT_TRUE(sensor.updateWithXML({"sensor_formats", "2"}));
  EXPECT_EQ(sensor.sensorFormat(), 1);

  // An empty rate inside "minimum" turns 1 into 0, whereas a "maximum" with no rate inside keeps
  // its 2. An empty plist then resets the maximum as well.
  Range range(Rate(1), Rate(2));
  EXPECT_TRUE(
      range.updateWithXML({"range", {XMLElement("minimum", {XMLElement("sampling_rate")}), XMLElement("maximum")}}));
  EXPECT_EQ(range, Range(Rate(0), Rate(2)));
  EXPECT_TRUE(range.updateWithPlistEntry(Plist::Dictionary{}));
  EXPECT_EQ(range.maximumRate(), Rate(0));
}

TEST(FormatValues, IdentityIsClassAndWord) {
  // Both hold the word 5, so it is the class that makes them unequal.
  EXPECT_FALSE(Rate(5).isEqual(Size(5)));
  EXPECT_EQ(Rate(0x2000bb80).hash(), 0x2000bb80);
  // The two halves of the word are combined by exclusive or: 0x0000ffff with 0x00ff00ff gives
  // 0x00ffff00.
  EXPECT_EQ(AVB17221AEMSensorFormat(0x0000ffff00ff00ff).hash(), 0x00ffff00);
  // The low 16 bits of the maximum, 0x789a, go above the low 16 bits of the minimum, 0x2345. The
  // higher digits 1 and 6 are lost.
  EXPECT_EQ(Range(Rate(0x12345), Rate(0x6789a)).hash(), 0x789a2345);

  // Pull 5 divides by eight, so 15 becomes 1.875. The address differs from run to run and is
  // therefore matched by a pattern.
  EXPECT_THAT(Rate(0xa000000f).description(),
              MatchesRegex(R"(<AVB17221AEMSamplingRate\(0x\w+\): pull 5 base frequency 15 frequency 1.875000>)"));
  EXPECT_THAT(Range(Rate(8), std::nullopt).description(),
              testing::EndsWith("): <minimum pull 0 base frequency 8 frequency 8.000000> "
                                "<maximum pull 0 base frequency 0 frequency 0.000000>>"));
  EXPECT_THAT(Size(640, 480).description(), testing::EndsWith("): frameWidth 640 frameHeight 480>"));
  EXPECT_THAT(AVB17221AEMVideoAspectRatio(4, 3).description(), testing::EndsWith("): pixelWidth 4 pixelHeight 3>"));
}

/// The word that results from setting every bit of one field.
template <class Value, class Field>
std::uint64_t maskOf(void (Value::*set)(Field)) {
  // Starts from a default value, so the masks below also rely on that being zero. Casting -1 sets
  // every bit of the parameter type, or gives true for a bool, and what does not fit the field
  // must be cut off by the setter.
  Value value;
  (value.*set)(static_cast<Field>(-1));
  return value.word();
}

// Some masks overlap because they are different layouts of one word. The level lies within the
// payload subtype, and the 24-bit and 36-bit vendor layouts divide the same 63 low bits as 24 + 39
// and 36 + 27.
TEST(FormatValues, FieldsKeepToTheirBits) {
  using Sensor = AVB17221AEMSensorFormat;
  using Specific = AVB17221AEMVideoFormatSpecific;
  EXPECT_EQ(maskOf(&Rate::setPull), 0xe0000000);
  EXPECT_EQ(maskOf(&Rate::setBaseFrequency), 0x1fffffff);
  EXPECT_EQ(maskOf(&Specific::setContentProtection), 0xf0000000);
  EXPECT_EQ(maskOf(&Specific::setProfile), 0x00ff0000);
  EXPECT_EQ(maskOf(&Specific::setLevel), 0x000000ff);
  EXPECT_EQ(maskOf(&Specific::setRtpPayloadSubtype), 0x0000ffff);
  EXPECT_EQ(maskOf(&Sensor::setVendorFormat), 0x8000000000000000);
  EXPECT_EQ(maskOf(&Sensor::setSubtype), 0x7f00000000000000);
  EXPECT_EQ(maskOf(&Sensor::setProtocolType), 0x00f0000000000000);
  EXPECT_EQ(maskOf(&Sensor::setCfi), 0x0000ffffffffffff);
  EXPECT_EQ(maskOf(&Sensor::setOui24), 0x7fffff8000000000);
  EXPECT_EQ(maskOf(&Sensor::setVendorFormat24), 0x0000007fffffffff);
  EXPECT_EQ(maskOf(&Sensor::setOui36), 0x7ffffffff8000000);
  EXPECT_EQ(maskOf(&Sensor::setVendorFormat36), 0x0000000007ffffff);
}

TEST(FormatValues, FieldsCanBeObserved) {
  Observed<Rate> rate;
  std::vector<int> pulls;
  const auto observation = rate.observe(&Rate::pull, [&](std::uint8_t pull) { pulls.push_back(pull); });
  // Changes the frequency but not the pull, so the observer stays quiet. The next value has 010 in
  // its top bits and reports 2. Registering does not report the initial value either.
  rate.setValue(Rate(48000));
  rate.setValue(Rate(0x4000bb80));
  EXPECT_THAT(pulls, ElementsAre(2));
}

TEST(SamplingRate, PullScalesTheFrequency) {
  // Indexed by pull: times 1, 1/1.001, 1.001, 24/25, 25/24 and 1/8. The last two pulls leave the
  // frequency unscaled.
  const double expected[] = {48000, 47952.047952047952, 48048, 46080, 50000, 6000, 48000, 48000};
  for (std::uint8_t pull = 0; pull < 8; ++pull) EXPECT_DOUBLE_EQ(Rate(pull, 48000).frequency(), expected[pull]);
}

TEST(SamplingRate, MapsToIIDCCodesAndBack) {
  // Maps a code to the word it must set. Code 147 is pull 3 with base 15, so 14.4 a second. The
  // entries that give 7 show codes that leave the rate alone, and 255 clears it.
  const std::map<int, std::uint32_t> known = {
      {0, 0xa000000f},   {7, 240},          {128, 1}, {146, 200}, {147, 0x6000000f}, {162, 0x800000f0},
      {166, 0x2000001e}, {178, 0x400000f0}, {8, 7},   {127, 7},   {179, 7},          {255, 0}};
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    Rate rate(7);  // Has no code.
    rate.setIidcVideoFrameRate(static_cast<std::uint8_t>(code));
    // Codes 0 to 7 and 128 to 178 must come back unchanged. Any other code leaves the rate at 7 or
    // clears it, and both of those report 255.
    EXPECT_EQ(rate.iidcVideoFrameRate(), code <= 7 || (code >= 128 && code <= 178) ? code : 255);
    if (known.contains(code)) {
      EXPECT_EQ(rate.word(), known.at(code));
    }
  }
  // The order counts as well as the contents. The last entry is pull 5 with base 60, which is 7.5
  // a second.
  EXPECT_THAT(wordsOf(Rate::IIDCStandardFrameRates()),
              ElementsAre(240, 120, 60, 50, 30, 25, 24, 15, 12, 10, 0xa000003c));
  EXPECT_THAT(wordsOf(Rate::IIDCNTSCDownFrameRates()), ElementsAre(0x200000f0, 0x20000078, 0x2000003c, 0x20000032,
                                                                   0x2000001e, 0x20000019, 0x20000018, 0x2000000f));
}

TEST(SamplingRate, SupportsOnlyTheListedRates) {
  const std::vector<std::uint32_t> pulled = {15, 24, 25, 30};
  // Indexed by pull. The last two of the eight lists are left empty, so pulls 6 and 7 must support
  // no video rate at all.
  const std::vector<std::uint32_t> video[8] = {
      {1, 2, 3, 4, 5, 6, 8, 10, 12, 15, 16, 20, 24, 25, 30}, pulled, pulled, pulled, pulled, {15, 30, 60}};
  for (std::uint8_t pull = 0; pull < 8; ++pull) {
    std::vector<std::uint32_t> supported;
    // Scanning all bases up to 299 also catches rates that are wrongly accepted.
    for (std::uint32_t base = 0; base < 300; ++base) {
      if (Rate(pull, base).isSupportedVideoSamplingRate()) supported.push_back(base);
    }
    EXPECT_EQ(supported, video[pull]);
    EXPECT_EQ(Rate(pull, 96000).isSupportedAudioSamplingRate(), pull == 0);
  }
  EXPECT_FALSE(Rate(44100).isSupportedAudioSamplingRate());
}

TEST(VideoSize, MapsToIIDCFrameFormatsAndBack) {
  // The code 0xffff says that there is none, as for colour space 6 or a height of 721. Where
  // `decodes` is false, reading the code back gives an empty size and colour space 7. Since 7 is
  // also a real colour space, that result alone does not show a failure.
  const struct {
    Size size;
    std::uint16_t colorSpace, code;
    bool decodes;
  } cases[] = {
      {{640, 480}, 0, 0, true},        {{1024, 768}, 7, 9, true},       {{1280, 720}, 5, 18, true},
      {{1280, 960}, 0, 24, true},      {{1600, 1200}, 7, 33, true},     {{1920, 1080}, 5, 42, true},
      {{320, 240}, 5, 258, true},      {{320, 240}, 256, 4102, false},  {{1280, 720}, 257, 4354, false},
      {{1280, 720}, 6, 0xffff, false}, {{1280, 721}, 5, 0xffff, false},
  };
  for (const auto& [size, colorSpace, code, decodes] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(size.iidcVideoFormatWithColorSpace(colorSpace), code);
    EXPECT_EQ(Size::videoSizeForIIDCFrameFormat(code), decodes ? size : Size());
    EXPECT_EQ(AVB17221AEMVideoColorSpaceFromIIDCVideoFormat(code), decodes ? colorSpace : 7);
  }
  // Largest first, from 1280 by 960 down to 320 by 240. The two larger sizes that have codes above
  // are not in this list.
  EXPECT_THAT(wordsOf(Size::IIDCStandardSizes1G()),
              ElementsAre(0x050003c0, 0x050002d0, 0x04000300, 0x028001e0, 0x014000f0));
  EXPECT_THAT(wordsOf(Size::IIDCStandardSizes100M()), ElementsAre(0x014000f0));
}

TEST(VideoSize, SizesFramesAndPDUsWithoutOverflow) {
  // The PDU sizes fit the largest divisor of the frame size that is no more than 1476. Of 921600
  // that is 1440, the prime 1481 leaves just 1, and a frame of 0 bytes gives 1476 itself. One
  // pixel of 12 bits rounds up to 2 bytes, and a frame too large for 32 bits is held at
  // 0xffffffff.
  const struct {
    Size size;
    std::uint16_t colorSpace;
    std::uint32_t frame, pdu;
  } cases[] = {
      {{640, 480}, 7, 921600, 1440},
      {{1024, 768}, 5, 1572864, 1024},
      {{320, 240}, 4, 0, 1476},
      {{1, 1}, 258, 2, 2},
      {{1481, 1}, 0, 1481, 1},
      {{32768, 32768}, 5, 0x80000000, 1024},  // The bits do not fit 32 bits, the bytes do.
      {{65535, 65535}, 8, 0xffffffff, 1285},
  };
  for (const auto& [size, colorSpace, frame, pdu] : cases) {
    EXPECT_EQ(size.bytesPerFrameWithColorSpace(colorSpace), frame);
    EXPECT_EQ(size.iidcBytesPerPDUWithColorSpace(colorSpace), pdu) << frame;
  }
  EXPECT_EQ(Size(65535, 65535).pixelsPerFrame(), 0xfffe0001);
}

TEST(ColorSpace, MapsToPixelFormatsAndBack) {
  // Turns a four-character code into its number with the first character in the high byte, so
  // "2vuy" is 0x32767579.
  const auto code = [](std::string_view text) {
    return ByteReader({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}).u32();
  };
  // Having a pixel format and being supported are separate: 258 and 259 convert both ways but are
  // not supported. Colour spaces 1 and 300 have neither bits nor a pixel format.
  const struct {
    std::uint16_t colorSpace;
    unsigned bits;
    std::uint32_t pixelFormat;
    bool supported;
  } cases[] = {
      {0, 8, 8, true},
      {5, 16, code("2vuy"), true},
      {6, 24, code("v308"), true},
      {7, 24, 24, true},
      {8, 48, code("b48r"), true},
      {256, 32, 32, true},
      {257, 32, code("BGRA"), true},
      {258, 12, code("f420"), false},
      {259, 12, code("y420"), false},
      {1, 0, 0, false},
      {300, 0, 0, false},
  };
  for (const auto& [colorSpace, bits, pixelFormat, supported] : cases) {
    SCOPED_TRACE(colorSpace);
    EXPECT_EQ(AVB17221AEMVideoColorSpaceBitsPerPixel(colorSpace), bits);
    EXPECT_EQ(AVB17221AEMVideoColorSpaceToPVPixelFormatType(colorSpace), pixelFormat);
    // An unknown pixel format gives colour space 0, which is also what format 8 gives, so callers
    // cannot tell the two apart by this result.
    EXPECT_EQ(AVB17221AEMVideoColorSpaceFromPVPixelFormatType(pixelFormat), pixelFormat != 0 ? colorSpace : 0);
    EXPECT_EQ(AVB17221AEMVideoColorSpaceIsSupportedByPVPixelFormatType(colorSpace), supported);
    EXPECT_EQ(AVB17221AEMVideoColorSpaceSupportsPVPixelFormatType(pixelFormat), supported);
  }
}

}  // namespace
}  // namespace kelvane
