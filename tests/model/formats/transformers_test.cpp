/*
 * Checks the transformers that turn stream formats, color spaces and sampling rates into display
 * text and back. Tables pin exact texts in both directions, and further tests show how loosely the
 * parsers read and which texts they refuse. The value transformers are tested on single values and
 * on arrays, where an unusable array entry leaves an empty slot and an unusable single value is
 * logged. Two randomized tests with fixed seeds then check rules that must hold for arbitrary
 * words and for damaged text, reusing the table of reversible texts.
 */
#include "kelvane/model/formats/transformers.h"

#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/model/formats/aaf_stream_format.h"
#include "kelvane/model/formats/iec61883_stream_format.h"
#include "kelvane/model/formats/video_stream_format.h"
#include "tests/support/log_capture.h"

namespace kelvane {
namespace {

using Format = AVB17221AEMStreamFormat;
using Formats = AVB17221AEMStreamFormatTransformer;
using ColorSpaces = AVB17221AEMVideoColorSpaceTransformer;
using Rate = AVB17221AEMSamplingRate;
using Rates = AVB17221AEMSampleRateTransformer;
using testing::ElementsAre;

// Folds a null result into an empty optional, so that tables can hold the expected word or nullopt
// and compare directly.
std::optional<std::uint64_t> parsedWord(std::string_view text) {
  const auto format = Formats::streamFormatForString(text);
  return format ? std::optional(format->streamFormat()) : std::nullopt;
}

struct Display {
  std::uint64_t word;
  std::string_view text;
};

// Words whose text holds everything needed to rebuild them. In 0x00a0050af0010234, 05 is 176.4kHz,
// 0a is 10 data blocks, f sets all four flags, and 01, 02, 3 and 4 are the label counts in the
// order shown. The damaged-text test takes its starting strings from here, so a new entry also
// feeds that test.
constexpr Display kReversible[] = {
    {0x00a0020840000800, "IEC 61883-6 AM8-24 48kHz 8 data blocks non-blocking 8 MBLA"},
    {0x00a0050af0010234,
     "IEC 61883-6 AM8-24 176.4kHz up to 10 data blocks blocking non-blocking synchronous clock 1 IEC60958 2 MBLA 3 "
     "MIDI "
     "4 SMPTE"},
    {0x00a0210280000000, "IEC 61883-6 32 bit float 44.1kHz 2 data blocks blocking"},
    {0x00a0370000000000, "IEC 61883-6 32 bit fixed unknown 0 data blocks"},
    {0x00c0000000000000, "IEC 61883-4"},
    {0x00c2000000000000, "IEC 61883-7"},
    {0x0082000000000000, "IEC 61883-8"},
    {0x0000000000000000, "IIDC 8 bit Mono VGA 1.875 fps"},
    {0x0000000000000204, "IIDC YUV 4:2:2 VGA 30 fps"},
    {0x0000000000000993, "IIDC 8 bit RGB packed XGA 15 fps PAL Pull Down"},
    {0x0000000000002a9c, "IIDC YUV 4:2:2 HD1080p 24 fps PAL Pull Up"},
    {0x00000000001006a6, "IIDC 32 bit ARGB HVGA 30 fps NTSC Pull Down"},
    {0x00000000001103b2, "IIDC 32 bit BGRA SXGA 240 fps NTSC Pull Up"},
    {0x0000000000ffffff, "IIDC Custom Format Custom Rate"},
    {0x0430010200000000, "CRF Video Line 1 interval with 2 per frame @  0.000000Hz"},
};

TEST(StreamFormatTransformer, DisplaysFormatsAndParsesThemBack) {
  for (const auto& [word, text] : kReversible) {
    EXPECT_EQ(Formats::stringForNumber(word), text);
    const auto parsed = Formats::streamFormatForString(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->streamFormat(), word) << text;
    EXPECT_EQ(Formats::stringForStreamFormat(*parsed), text);
  }
}

TEST(StreamFormatTransformer, DisplaysFormatsThatDoNotParse) {
  // Mostly words with a part that has no name. Rate code 0x64 drops the rate, color space 3 of
  // that mode leaves a double space, and a missing AAF rate leaves the text ending in "@ ". The
  // vendor text shows just the low 48 bits.
  const Display cases[] = {
      {0x80ff000000abcdef, "Vendor: 0x000000abcdef"},
      {0x0000000000000264, "IIDC YUV 4:2:2 VGA"},
      {0x0000000000000304, "IIDC  30 fps"},
      {0x00a0820200000000, "IEC 61883-6 48kHz 2 data blocks"},
      {0x0100000000000000, ""},
      {0x0205021802006000, "AAF-PCM 24 bits in 32 bit integer 8 channels of 6 samples @ 48kHz"},
      {0x0218031802006000, "AAF-PCM 24 bits in 24 bit packed integer up to 8 channels of 6 samples @ 176.4kHz"},
      {0x02100506008200ab, "AAF-AES3 SMPTE338 0x00ab up to 2 streams of 6 frames @ unspecified"},
      {0x020b050600870000, "AAF-AES3 0x0000 2 streams of 6 frames @ "},
      {0x0450010100000001, "CRF  1 interval with 1 per frame @  1.000000Hz"},
  };
  for (const auto& [word, text] : cases) {
    EXPECT_EQ(Formats::stringForNumber(word), text);
    EXPECT_FALSE(parsedWord(text)) << text;
  }
  // Classes built directly can display texts the factory's classes do not: a bare AAF shows its
  // rate alone. A class without a display of its own falls back to a description holding its
  // address, which changes between runs, hence the regular expression.
  EXPECT_EQ(Formats::stringForStreamFormat(AVB17221AEMAAFStreamFormat(0x0204000000000000)), "44.1kHz");
  EXPECT_EQ(Formats::stringForStreamFormat(AVB17221AEM61883StreamFormat()), "");
  EXPECT_THAT(Formats::stringForStreamFormat(AVB17221AEMCVFH264StreamFormat()),
              testing::MatchesRegex(R"(<AVB17221AEMCVFH264StreamFormat\(0x\w+\) Full Format 0x0302010000000000>)"));
}

TEST(StreamFormatTransformer, ParsesLooselyAfterAnExactPrefix) {
  // The leading family name must match exactly; what follows ignores case and extra blanks. In the
  // second row 258 wraps to 2 in the 8-bit slot count, and reading stops at "3 other", so the
  // SMPTE count is not taken. The CRF row shows that the frequency is not read back: the low 32
  // bits stay 0.
  const std::pair<std::string_view, std::optional<std::uint64_t>> cases[] = {
      {"CRF Audio 160 interval with 6 per frame @  48000.000000Hz", 0x0410a00600000000},
      {"IEC 61883-6  am8-24 \t48KHZ 258 BLOCKING 1 midi 2MBLA 3 other 4 SMPTE", 0x00a0020280000210},
      {"IEC 61883-6 32 bit float 48kHz 2 data blocks 2 MBLA", 0x00a0220200000000},
      {"IEC 61883-4 and more", 0x00c0000000000000},
      {"IIDC yuv 4:2:2 vga 150 FPS", 0x291},
      {"iidc YUV 4:2:2 VGA 30 fps", std::nullopt},
      {"IIDC YUV 4:2:2 VGA30 fps", std::nullopt},
      {"IEC 61883-6 AM8-24 48kHz data blocks", std::nullopt},
      {"IEC 61883-6 AM8-24 8 data blocks", std::nullopt},
      {"CRF Audio 160 interval with", std::nullopt},
  };
  for (const auto& [text, word] : cases) EXPECT_EQ(parsedWord(text), word) << text;
}

TEST(StreamFormatTransformer, EveryNamedFrameRateParsesToItsOwnCode) {
  // The word is the code itself, so the other fields stay zero and just the rate varies. A code
  // without a name produces text without a rate, which the parser refuses; that is why those codes
  // expect nullopt.
  for (std::uint64_t code = 0; code < 256; ++code) {
    const bool named = code <= 7 || (code >= 128 && code <= 178) || code == 255;
    EXPECT_EQ(parsedWord(*Formats::stringForNumber(code)), named ? std::optional(code) : std::nullopt);
  }
}

TEST(StreamFormatTransformer, TransformsValuesAndArrays) {
  const test::LogCapture log;
  // The factory returns null for this word, so it is a number of the right type that names no
  // format.
  constexpr std::uint64_t kUnknown = 0x0800000000000000;
  const auto format = Format::streamFormatWithFormat(0x00c0000000000000);
  // Failed entries keep their place as empty values, so that positions in the result still match
  // those in the input.
  const Plist expected = Plist::Array{"IEC 61883-4", {}, {}};
  EXPECT_EQ(Formats::transformedValue(*format), Plist("IEC 61883-4"));
  EXPECT_EQ(Formats::transformedValue(kUnknown), Plist());
  EXPECT_EQ(Formats::transformedValue(Plist::Array{0x00c0000000000000, kUnknown, "text"}), expected);
  const Formats::MixedArray<std::shared_ptr<const Format>> mixed{format, Plist(kUnknown),
                                                                 std::shared_ptr<const Format>()};
  EXPECT_EQ(Formats::transformedValue(mixed), expected);

  // Index 0 of the result holds the answer for a single value, index 1 the list for an array.
  EXPECT_EQ(*std::get<0>(Formats::reverseTransformedValue("IEC 61883-4")), *format);
  EXPECT_THAT(std::get<1>(Formats::reverseTransformedValue(Plist::Array{"IEC 61883-4", "text", 5})),
              ElementsAre(testing::Pointee(*format), nullptr, nullptr));
  // Must come before the two calls below: it shows that an unknown number and bad array entries
  // pass silently. Only a single value of the wrong type is logged.
  EXPECT_THAT(log.lines(), testing::IsEmpty());

  EXPECT_EQ(Formats::transformedValue("text"), Plist());
  EXPECT_FALSE(std::get<0>(Formats::reverseTransformedValue(5)));
  EXPECT_THAT(log.lines(), ElementsAre(testing::StartsWith("AVB17221AEMStreamFormatTransformer trying to transform "),
                                       "AVB17221AEMStreamFormatTransformer trying to reverse transform 5"));
}

TEST(ColorSpaceTransformer, NamesCodesAndFindsThemAgain) {
  for (std::uint16_t code = 0; code < 300; ++code) {
    // Named codes are 0 to 21 and 256 to 259. For the others the lookup gets "yuv 4:2:2", which
    // fails because case counts. A failed lookup answers 0, which is also a valid code, so the
    // caller cannot tell the two apart by the result.
    const auto name = ColorSpaces::nameForColorSpace(code);
    EXPECT_EQ(name.has_value(), code <= 21 || (code >= 256 && code <= 259)) << code;
    EXPECT_EQ(ColorSpaces::colorSpaceForName(name.value_or("yuv 4:2:2")), name ? code : 0);
  }
  EXPECT_EQ(ColorSpaces::transformedValue(Plist::Array{5, 13, 300, "text"}),
            Plist(Plist::Array{"YUV 4:2:2", "8 but Bayer Red-Green", {}, {}}));
  // Unknown text becomes 0, while an entry that is not text becomes empty.
  EXPECT_EQ(ColorSpaces::reverseTransformedValue(Plist::Array{"8 bit BGRA", "text", 5}),
            Plist(Plist::Array{257, 0, {}}));
  EXPECT_EQ(ColorSpaces::reverseTransformedValue("26 bit signed monochrome"), Plist(3));
}

TEST(SampleRateTransformer, NamesRatesAndReadsNamesOrNumbers) {
  // 12000 has no name and is shown as its word in hexadecimal, which reads back to the same rate.
  const std::pair<std::uint32_t, std::string_view> names[] = {
      {48000, "48 kHz"}, {2822400, "2.8224 MHz"}, {0x2000bb80, "48 kHz NTSC pull down"}, {12000, "0x00002ee0"}};
  for (const auto& [word, name] : names) {
    EXPECT_EQ(Rates::stringForSamplingRate(Rate(word)), name);
    EXPECT_EQ(Rates::samplingRateFromString(name), Rate(word));
  }
  EXPECT_EQ(Rates::stringForNumber(0x20017700), "0x20017700");
  // Reading a hexadecimal word drops the pull: 0x20017700 is pull 1 on 96000 and comes back as
  // plain 96000. Named rates such as "48 kHz NTSC pull down" keep theirs.
  EXPECT_EQ(Rates::samplingRateFromString("0x20017700"), Rate(96000));
  EXPECT_EQ(Rates::samplingRateFromString(" BB80 "), Rate(48000));
  // "fast" starts with hexadecimal digits, so the whole text has to be a number, not just its
  // beginning. Names are matched with their exact case.
  for (const char* text : {"", " ", "0x", "none", "fast", "48 khz", "384 kHz"}) {
    EXPECT_FALSE(Rates::samplingRateFromString(text)) << text;
  }
}

TEST(SampleRateTransformer, TransformsValuesAndArrays) {
  const test::LogCapture log;
  EXPECT_EQ(Rates::transformedValue(8000), Plist("8 kHz"));
  EXPECT_EQ(Rates::transformedValue(Rates::MixedArray<Rate>{Rate(8000), Plist(44100), Plist("text")}),
            Plist(Plist::Array{"8 kHz", "44.1 kHz", {}}));
  EXPECT_THAT(std::get<1>(Rates::reverseTransformedValue(Plist::Array{"8 kHz", "text", 5})),
              ElementsAre(Rate(8000), std::nullopt, std::nullopt));
  EXPECT_FALSE(std::get<0>(Rates::reverseTransformedValue(5)));
  // Exactly one line: the bad entries in the two arrays above were not logged.
  EXPECT_THAT(log.lines(), ElementsAre("AVB17221AEMSampleRateTransformer trying to reverse transform 5"));
}

TEST(RandomInput, WordsGiveConsistentAnswers) {
  constexpr std::uint64_t kKinds[] = {0x0000000000000000, 0x00a0020000000000, 0x0205020000000000,
                                      0x0205050000000000, 0x0302000000000000, 0x0400000000000000};
  // The fixed seed and the use of raw generator output, without a distribution, make every run see
  // the same words.
  std::mt19937_64 random(1722);
  std::shared_ptr<Format> talker = std::make_shared<Format>();
  for (const std::uint64_t kind : kKinds) {
    for (int round = 0; round < 4000; ++round) {
      // Odd rounds combine three draws with AND, leaving each bit set one time in eight. That
      // keeps more of the fields at or near the values in kind.
      const std::uint64_t noise = round % 2 == 0 ? random() : random() & random() & random();
      // Binds as kind ^ (noise >> (random() % 64)). The remainder keeps the shift below the width
      // of the word, and a larger shift confines the noise to lower bits, so the class marks
      // survive more often.
      const auto format = Format::streamFormatWithFormat(kind ^ noise >> random() % 64);
      if (!format) continue;
      const std::string text = Formats::stringForStreamFormat(*format);
      SCOPED_TRACE(text);

      ASSERT_GE(format->maximumPDUSize(), format->maximumPayloadSize());
      ASSERT_TRUE(format->maximumIntervalFrames() == 0 || format->maximumPDUSize() != 0);
      if (format->isSupportedAudioFormat() || format->isSupportedVideoFormat()) {
        ASSERT_TRUE(format->isVideoFormat() || format->numberOfAudioChannels() != 0);
        ASSERT_LE(format->maximumPDUSize(), 1500);
      }
      if (const auto rate = format->samplingRate()) {
        const auto copy = format->copy();
        // Writing back the rate a format reports must not change a single bit, whatever its
        // encoding.
        copy->setSamplingRate(*rate);
        ASSERT_EQ(*copy, *format);
      }
      // Tested in this direction only, since a possible match may have no settled format, as with
      // "up to" float formats.
      if (format->streamFormatCompatibleWithTalkerFormat(*talker)) {
        ASSERT_TRUE(format->isPotentiallyCompatibleAsListenerForFormat(*talker));
      }
      // Clock formats are left out because the parser does not read their frequency. For the rest
      // the texts are compared and not the words, since the text may omit some bits.
      if (const auto parsed = Formats::streamFormatForString(text); parsed && !parsed->isClockFormat()) {
        ASSERT_EQ(Formats::stringForStreamFormat(*parsed), text);
      }
      // The last accepted word becomes the next talker, so talkers also carry over from one kind
      // to the next.
      talker = format;
    }
  }
}

TEST(RandomInput, DamagedTextParsesToAWellFormedFormatOrNone) {
  // The length is given because the set contains a zero character, at which a plain literal would
  // end. The 17 counts it and the final 0xff byte.
  constexpr std::string_view kCharacters{" \t-+0123456789x\0\xff", 17};
  std::mt19937 random(1722);
  for (int round = 0; round < 10000; ++round) {
    std::string text(kReversible[random() % std::size(kReversible)].text);
    for (auto edits = random() % 4; edits > 0; --edits) {
      // Adding one permits a position at the very end and keeps the divisor above zero once the
      // text is empty.
      const std::size_t position = random() % (text.size() + 1);
      // One time in eight everything from the position on goes, as replace() limits the count to
      // what is left. The next line sometimes inserts 30 copies of one character, enough digits to
      // overflow any 64-bit number.
      const std::size_t removed = random() % 8 == 0 ? text.size() : random() % 3;
      const std::size_t inserted = random() % 8 == 0 ? 30 : random() % 2;
      text.replace(position, removed, inserted, kCharacters[random() % kCharacters.size()]);
    }
    if (const auto format = Formats::streamFormatForString(text)) {
      // Whatever the damage, a parsed word must be one the factory accepts.
      ASSERT_TRUE(Format::streamFormatWithFormat(format->streamFormat())) << text;
    }
    // Damaged text can still happen to be a hexadecimal number and give a rate, but never one with
    // a pull. No result counts as the default rate, whose pull is 0.
    ASSERT_EQ(Rates::samplingRateFromString(text).value_or(Rate()).pull(), 0) << text;
    ASSERT_EQ(ColorSpaces::colorSpaceForName(text), 0) << text;
  }
}

}  // namespace
}  // namespace kelvane
