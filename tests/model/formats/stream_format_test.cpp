/*
 * Checks the stream format classes, which wrap a 64-bit word whose leading bits choose the class
 * and whose lower bits hold fields such as rate, counts and flags. Tables of literal words drive
 * many of the tests: the factory turns a word into an object, and its answers, or the word left
 * after a setter, are compared with the row. Later tests pair a listener with a talker and check
 * immediate fit, possible fit and the format they settle on. Some objects are built directly on a
 * word, bypassing the factory, so that behaviour owed to the class can be told apart from
 * behaviour owed to the bits.
 */
#include "kelvane/model/formats/stream_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/model/formats/aaf_stream_format.h"
#include "kelvane/model/formats/data_stream_format.h"
#include "kelvane/model/formats/iec61883_stream_format.h"
#include "kelvane/model/formats/video_stream_format.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

using Format = AVB17221AEMStreamFormat;
using AAF = AVB17221AEMAAFStreamFormat;
using AES3 = AVB17221AEMAAFAES3StreamFormat;
using AM824 = AVB17221AEM618836AM824StreamFormat;
using CRF = AVB17221AEMCRFStreamFormat;
using IEC618836 = AVB17221AEM618836StreamFormat;
using IIDC = AVB17221AEMIIDCStreamFormat;
using MJPEG = AVB17221AEMCVFMJPEGStreamForamt;
using PCM = AVB17221AEMAAFPCMStreamFormat;
using Rate = AVB17221AEMSamplingRate;

// Pads to all 16 digits, so that a failed comparison lines up digit by digit with the literals in
// the tables.
std::string hex(std::uint64_t word) { return formatted("%016" PRIx64, word); }

// Applied to a reference to a polymorphic object, typeid yields the dynamic type. The name is
// therefore that of the class the factory or copy() really produced, not Format.
std::string classOf(const Format& format) { return className(typeid(format)); }

/// The predicates that hold, by name.
std::string kindsOf(const Format& format) {
  // The order counts: names are joined in this sequence, and expected strings such as "audio smpte
  // midi control supported-audio" are compared as a whole.
  const std::pair<bool, const char*> kinds[] = {
      {format.isAudioFormat(), "audio"},
      {format.isVideoFormat(), "video"},
      {format.isSMPTEFormat(), "smpte"},
      {format.isMIDIFormat(), "midi"},
      {format.isControlFormat(), "control"},
      {format.isClockFormat(), "clock"},
      {format.isSupportedAudioFormat(), "supported-audio"},
      {format.isSupportedVideoFormat(), "supported-video"},
  };
  std::string text;
  for (const auto& [holds, name] : kinds) {
    if (holds) text.append(text.empty() ? "" : " ").append(name);
  }
  return text;
}

TEST(StreamFormat, FactoryPicksTheClassThatAnswersForAWord) {
  // Payload and PDU are in bytes and can be worked out by hand. For 0x00a0020840000800 the payload
  // is 7 blocks (48000 / 8000 = 6, plus one for non-blocking) of 8 slots of 4 bytes, or 224, and
  // the PDU adds 32. With 0x80 in place of 0x40 it is 8 blocks, or 256. For 0x0205021802006000 it
  // is 6 samples of 8 channels at 4 bytes, or 192, and the PDU adds 24.
  const struct {
    std::uint64_t word;
    std::string name;
    const char* kinds;
    // A rate of 0 means that no rate is expected. Other rates are whole sampling rate words with
    // the pull in the top three bits: 0xa000000f is pull 5 on base 15, or 15 / 8 = 1.875. For PCM,
    // intervalFrames rounds up: 44100 / 8000 is about 5.5 samples, which at 5 per packet needs 2.
    std::uint32_t rate, payload, pdu, intervalFrames, channels;
  } cases[] = {
      {0x80a0020840000800, "VendorStreamFormat", "", 0, 0, 0, 0, 0},
      {0x0000000000000000, "IIDCStreamFormat", "video", 0xa000000f, 1280, 1304, 240, 0},
      {0x0000000000000204, "IIDCStreamFormat", "video supported-video", 30, 1280, 1304, 480, 0},
      {0x0000000000002a05, "IIDCStreamFormat", "video", 60, 1440, 1464, 2880, 0},
      {0x0000000000100064, "IIDCStreamFormat", "video", 0, 1476, 1500, 0, 0},
      {0x00c0000000000000, "618834StreamFormat", "", 0, 0, 32, 0, 0},
      {0x00c2000000000000, "618837StreamFormat", "", 0, 0, 32, 0, 0},
      {0x0082000000000000, "618838StreamFormat", "video", 0, 0, 32, 0, 0},
      {0x00a0020840000800, "618836AM824StreamFormat", "audio supported-audio", 48000, 224, 256, 1, 8},
      {0x00a0020880000800, "618836AM824StreamFormat", "audio supported-audio", 48000, 256, 288, 1, 8},
      {0x00a00406c0020211, "618836AM824StreamFormat", "audio smpte midi control supported-audio", 96000, 384, 416, 1,
       2},
      {0x00a0060200000200, "618836AM824StreamFormat", "audio supported-audio", 192000, 0, 32, 1, 2},
      {0x00a0010840000800, "618836AM824StreamFormat", "audio", 44100, 224, 256, 1, 8},
      {0x00a0070840000800, "618836AM824StreamFormat", "audio", 0, 0, 32, 1, 8},
      {0x00a0020940000800, "618836AM824StreamFormat", "audio", 48000, 252, 284, 1, 8},  // A slot without a label.
      {0x00a0020240020000, "618836AM824StreamFormat", "audio", 48000, 56, 88, 1, 0},
      {0x00a0020140000010, "618836AM824StreamFormat", "midi", 48000, 28, 60, 1, 0},
      {0x00a0820840000800, "618836AM824StreamFormat", "audio", 48000, 224, 256, 1, 8},  // Event type 0x10.
      {0x00a0220250000000, "618836FloatStreamFormat", "audio", 48000, 48, 80, 1, 2},
      {0x00a0360240000000, "61883632BitStreamFormat", "audio", 192000, 200, 232, 1, 2},
      {0x0100000000000000, "MMAStreamFormat", "midi", 0, 0, 24, 0, 0},
      {0x0205021802006000, "AAFPCMStreamFormat", "audio", 48000, 192, 216, 1, 8},
      {0x0215031802001000, "AAFPCMStreamFormat", "audio", 48000, 24, 48, 6, 8},
      {0x0204041000805000, "AAFPCMStreamFormat", "audio", 44100, 20, 44, 2, 2},
      {0x020b012000406000, "AAFPCMStreamFormat", "audio", 0, 24, 48, 0, 1},
      {0x0205021802000000, "AAFPCMStreamFormat", "audio", 48000, 0, 24, 0, 8},  // No samples to divide by.
      {0x0207050600800000, "AAFAES3StreamFormat", "audio", 96000, 96, 120, 2, 4},
      {0x0205050000800000, "AAFAES3StreamFormat", "audio", 48000, 0, 24, 0, 4},  // No frames to divide by.
      {0x0302000000000000, "CVFMJPEGStreamForamt", "video", 0, 0, 32, 0, 0},
      {0x0302010000000000, "CVFH264StreamFormat", "video", 0, 0, 28, 0, 0},
      {0x0302020000000000, "CVFJPEG2000StreamFormat", "video", 0, 0, 32, 0, 0},
      {0x0410a0062000bb80, "CRFStreamFormat", "clock", 0x2000bb80, 48, 68, 1, 0},
      {0x0500000000000000, "TSCFStreamFormat", "control", 0, 0, 0, 0, 0},
      {0x0600000000000000, "SVFStreamFormat", "video", 0, 0, 0, 0, 0},
      {0x0700000000000000, "RVFStreamFormat", "video", 0, 0, 0, 0, 0},
      {0x6f00000000000001, "VSFStreamFormat", "", 0, 0, 0, 0, 0},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(hex(expected.word));
    const auto made = Format::streamFormatWithFormat(expected.word);
    // Ends the test at a null result, because the next line dereferences the pointer.
    ASSERT_TRUE(made);
    // The expectations below run on the copy, so each row also proves that copy() keeps both the
    // class and the word.
    const auto format = made->copy();
    EXPECT_EQ(classOf(*format), "AVB17221AEM" + expected.name);
    EXPECT_EQ(format->streamFormat(), expected.word);
    EXPECT_EQ(kindsOf(*format), expected.kinds);
    EXPECT_EQ(format->samplingRate(), expected.rate != 0 ? std::optional(Rate(expected.rate)) : std::nullopt);
    EXPECT_EQ(format->maximumPayloadSize(), expected.payload);
    EXPECT_EQ(format->maximumPDUSize(), expected.pdu);
    EXPECT_EQ(format->maximumIntervalFrames(), expected.intervalFrames);
    EXPECT_EQ(format->numberOfAudioChannels(), expected.channels);
  }

  // Words for which the factory returns null. Some have an unlisted leading byte (0x08, 0x70);
  // others fail further down. For instance, 0x0205 words are taken with 1 to 5 in the third byte,
  // as the rows above show, but not with 0 or 6, and 0x0302 words with 0 to 2 but not 3.
  for (const std::uint64_t word : {0x0800000000000000, 0x7000000000000000, 0x0084000000000000, 0x00a0120000000000,
                                   0x0205000000000000, 0x0205060000000000, 0x0301000000000000, 0x0302030000000000}) {
    EXPECT_FALSE(Format::streamFormatWithFormat(word)) << hex(word);
  }
}

// Default-constructs a Class and checks both its type and its starting word. Both are needed,
// since several classes start from the same word. The check goes through copy(), so a class whose
// copy fell back to a base type would fail on the name.
template <class Class>
void expectNew(std::uint64_t word) {
  const auto format = Class().copy();
  EXPECT_EQ(classOf(*format), className(typeid(Class)));
  EXPECT_EQ(hex(format->streamFormat()), hex(word)) << classOf(*format);
}

// A derived class adds a mark only where its bits differ from the base. AM824 starts from the same
// word as IEC618836, and PCM from the same word as AAF, whereas the float class adds 0x2 in the
// event digit and AES3 adds 0x05 in the format byte.
TEST(StreamFormat, NewFormatsCarryTheMarksOfTheirClass) {
  expectNew<Format>(0);
  expectNew<AVB17221AEMVendorStreamFormat>(0);
  expectNew<AVB17221AEMStandardStreamFormat>(0);
  expectNew<IIDC>(0);
  expectNew<AVB17221AEM61883StreamFormat>(0x0080000000000000);
  expectNew<AVB17221AEM618834StreamFormat>(0x00c0000000000000);
  expectNew<IEC618836>(0x00a0000000000000);
  expectNew<AM824>(0x00a0000000000000);
  expectNew<AVB17221AEM618836FloatStreamFormat>(0x00a0200000000000);
  expectNew<AVB17221AEM61883632BitStreamFormat>(0x00a0300000000000);
  expectNew<AVB17221AEM618837StreamFormat>(0x00c2000000000000);
  expectNew<AVB17221AEM618838StreamFormat>(0x0082000000000000);
  expectNew<AVB17221AEMMMAStreamFormat>(0x0100000000000000);
  expectNew<AAF>(0x0200000000000000);
  expectNew<PCM>(0x0200000000000000);
  expectNew<AES3>(0x0200050000000000);
  expectNew<AVB17221AEMCVFStreamFormat>(0x0300000000000000);
  expectNew<MJPEG>(0x0302000000000000);
  expectNew<AVB17221AEMCVFH264StreamFormat>(0x0302010000000000);
  expectNew<AVB17221AEMCVFJPEG2000StreamFormat>(0x0302020000000000);
  expectNew<CRF>(0x0400000000000000);
  expectNew<AVB17221AEMTSCFStreamFormat>(0x0500000000000000);
  expectNew<AVB17221AEMSVFStreamFormat>(0x0600000000000000);
  expectNew<AVB17221AEMRVFStreamFormat>(0x0700000000000000);
  expectNew<AVB17221AEMVSFStreamFormat>(0x6f00000000000000);
}

/// The word that results from setting every bit of one field.
template <class Class, class Field>
std::string maskOf(void (Class::*set)(Field)) {
  // Starts from the word 0, not from the default constructor, so that the marks of the class stay
  // out of the result. Converting -1 gives all ones in an unsigned field and true in a bool, so
  // the digits that come back are exactly the bits the setter writes.
  Class format(0);
  (format.*set)(static_cast<Field>(-1));
  return hex(format.streamFormat());
}

// The masks also show that an argument wider than its field is cut down. setTimestampInterval ends
// up with 12 bits (fff) and setDataTypeReference with 3 bits (7), without spilling into the
// neighbouring fields.
TEST(StreamFormat, FieldsThatNothingDerivesFromKeepToTheirBits) {
  EXPECT_EQ(maskOf(&AVB17221AEMVendorStreamFormat::setFormatID), "0000ffffffffffff");
  EXPECT_EQ(maskOf(&AVB17221AEM618838StreamFormat::setVideoMode), "0000000000ff0000");
  EXPECT_EQ(maskOf(&AVB17221AEM618838StreamFormat::setCompressionMode), "000000000000ff00");
  EXPECT_EQ(maskOf(&AVB17221AEM618838StreamFormat::setColorSpace), "00000000000000ff");
  EXPECT_EQ(maskOf(&AES3::setDataTypeReference), "0000000000070000");
  EXPECT_EQ(maskOf(&MJPEG::setProgressiveScan), "0000008000000000");
  EXPECT_EQ(maskOf(&MJPEG::setType), "0000000000ff0000");
  EXPECT_EQ(maskOf(&MJPEG::setWidth), "000000000000ff00");
  EXPECT_EQ(maskOf(&MJPEG::setHeight), "00000000000000ff");
  EXPECT_EQ(maskOf(&CRF::setTimestampInterval), "000fff0000000000");
  EXPECT_EQ(maskOf(&AVB17221AEMTSCFStreamFormat::setProtocolType), "00f0000000000000");
  EXPECT_EQ(maskOf(&AVB17221AEMVSFStreamFormat::setFormatID), "0000ffffffffffff");
}

// These objects are built without the factory, on words it would give to another class or to a
// more derived one. The answers must follow the class that was chosen.
TEST(StreamFormat, TheClassAnswersWhateverTheWord) {
  EXPECT_EQ(kindsOf(IIDC(0x0205021802006000)), "video");
  // The event digit 2 would make the factory choose the float class, which does not report
  // supported audio. The base class looks at rate, flags and size here, and does.
  EXPECT_EQ(kindsOf(IEC618836(0x00a0220240000000)), "audio supported-audio");
  // Support on the AAF base depends on two fields: format 1 with rate code 9 passes, while format
  // 3 with the same rate, or format 1 with rate code 4 (44.1 kHz), does not.
  EXPECT_EQ(kindsOf(AAF(0x0209010000000000)), "audio supported-audio");
  EXPECT_EQ(kindsOf(AAF(0x0209030000000000)), "audio");
  EXPECT_EQ(kindsOf(AAF(0x0204010000000000)), "audio");
  // The format byte sets the sample width: 7 gives one byte, so 6 samples of 8 channels make 48.
  // Format 5 on the next line has no width in this class, so the payload is 0.
  EXPECT_EQ(PCM(0x0205071802006000).maximumPayloadSize(), 48);
  EXPECT_EQ(PCM(0x0205051802006000).maximumPayloadSize(), 0);
}

TEST(StreamFormat, SerialFormsAndIdentityAreThoseOfTheWord) {
  const AM824 format(0x00a0020240000200);
  EXPECT_EQ(format.plistRepresentation(), Plist(0x00a0020240000200));
  EXPECT_EQ(format.xmlRepresentation(), XMLElement("stream_format", "00a0020240000200"));
  EXPECT_EQ(format.debugLogStringWithIndentation(">"), ">Stream Format:\n>    Full Format: 0x00a0020240000200\n");
  EXPECT_EQ(format.hash(), 0xff5ffffd);
  // Equality compares words and ignores the class, so an AM824 equals an IIDC built on the same
  // bits. An object of another kind holding the same number, such as a Rate, is still unequal.
  EXPECT_EQ(format, IIDC(0x00a0020240000200));
  EXPECT_FALSE(Format(5).isEqual(Rate(5)));

  // The reader must accept the second element name, a leading space, the 0x prefix and upper-case
  // digits.
  const XMLElement current("current_stream_format", " 0x00A0020240000200");
  Format read;
  EXPECT_TRUE(read.updateWithXML(current));
  EXPECT_EQ(*Format::streamFormatWithXMLRepresentation(current), format);
  // One element has the wrong name, the other has text that is no number. updateWithXML reports
  // true for both yet leaves the word alone, which the comparison with format further down
  // confirms; the static factory returns null for them.
  for (const XMLElement& unusable : {XMLElement("format", "1"), XMLElement("stream_format", "none")}) {
    EXPECT_TRUE(read.updateWithXML(unusable));
    EXPECT_FALSE(Format::streamFormatWithXMLRepresentation(unusable));
  }
  // Unlike the XML path, this one reports a value it cannot use: a string yields false and the
  // word stays as it was.
  EXPECT_FALSE(read.updateWithPlistEntry("1"));
  EXPECT_EQ(read, format);
  // The top bit is set, so the value does not fit a signed 64-bit integer and has to pass through
  // the property list as unsigned.
  EXPECT_TRUE(read.updateWithPlistEntry(0x8000000000000001));
  EXPECT_EQ(read.streamFormat(), 0x8000000000000001);
}

// A rate the format cannot express is handled by kind. AM824 falls to code 7 and PCM to code 0,
// both meaning no known rate, while IIDC and the MMA format keep their word unchanged.
TEST(StreamFormat, EachKindEncodesARateInItsOwnField) {
  // Rates are written as {pull, base}. AM824 drops the pull, so {1, 88200} becomes plain code 3,
  // while CRF stores the whole rate word and keeps it: 0x2000bb80. For IIDC, pull 5 divides by 8:
  // {5, 240} is 30 frames per second, code 4, but {5, 48} would be 6, which has no code, so the
  // word stays.
  const struct {
    std::uint64_t before;
    Rate rate;
    std::uint64_t after;
  } cases[] = {
      {0x00a0020840000800, {0, 32000}, 0x00a0000840000800}, {0x00a0020840000800, {1, 88200}, 0x00a0030840000800},
      {0x00a0020840000800, {0, 22050}, 0x00a0070840000800}, {0x0215021802006000, {2, 24000}, 0x021a021802006000},
      {0x0215021802006000, {0, 22050}, 0x0210021802006000}, {0x0410a00600000001, {1, 48000}, 0x0410a0062000bb80},
      {0x0000000000000207, {0, 100}, 0x0000000000000290},   {0x0000000000000207, {1, 30}, 0x00000000000002a6},
      {0x0000000000000207, {5, 30}, 0x0000000000000201},    {0x0000000000000207, {5, 16}, 0x0000000000000281},
      {0x0000000000000207, {5, 240}, 0x0000000000000204},   {0x0000000000000207, {5, 48}, 0x0000000000000207},
      {0x0000000000000207, {0, 7}, 0x0000000000000207},     {0x0100000000000000, {0, 48000}, 0x0100000000000000},
  };
  for (const auto& [before, rate, after] : cases) {
    const auto format = Format::streamFormatWithFormat(before);
    format->setSamplingRate(rate);
    EXPECT_EQ(hex(format->streamFormat()), hex(after)) << rate.description();
  }
}

// The limit is a PDU of 1500 bytes. At 48 kHz non-blocking, 52 slots give 7 * 52 * 4 + 32 = 1488,
// and 53 give 1516. Synchronous words (0x50) need no extra block, so 61 slots fit: 6 * 61 * 4 + 32
// = 1496. The 0xd0 row has the blocking limit of 45, so blocking outranks the other two flags.
TEST(StreamFormat, IEC618836IsSupportedWhileItsPDUFitsAFrame) {
  const struct {
    std::uint64_t word;
    std::uint8_t largestDbs;
  } cases[] = {
      {0x00a0020080000000, 45}, {0x00a0020050000000, 61}, {0x00a0020040000000, 52}, {0x00a00200d0000000, 45},
      {0x00a0040080000000, 22}, {0x00a0040050000000, 30}, {0x00a0040040000000, 28}, {0x00a0060080000000, 11},
      {0x00a0060050000000, 15}, {0x00a0060040000000, 14},
  };
  for (const auto& [word, largestDbs] : cases) {
    IEC618836 format(word);
    // Tries zero, the smallest valid count and both sides of the limit. All four must be int for
    // the braced list to have a single type, hence int{largestDbs}. The base class is used because
    // AM824 would also want every slot to carry a label.
    for (const int dbs : {0, 1, int{largestDbs}, largestDbs + 1}) {
      format.setDbs(static_cast<std::uint8_t>(dbs));
      EXPECT_EQ(format.isSupportedAudioFormat(), dbs > 0 && dbs <= largestDbs) << hex(format.streamFormat());
    }
  }
}

TEST(StreamFormat, ListenersMatchTalkers) {
  constexpr std::uint64_t kNone = 0;
  // In these rows the 0x20 flag of an IEC 61883-6 word and the 0x10 bit in the second AAF byte
  // mean "up to". In "listener up to", 8 slots shrink to the talker's 2 and the flag is kept. In
  // "other labels", each label count becomes the smaller of the two, 8 and 4 giving 4. In "counts
  // need room", the slots stay at 8 because the labels add up to 2 + 4 + 1 + 1 = 8.
  const struct {
    const char* what;
    std::uint64_t listener, talker;
    bool compatible, potentially;
    // Null and a possible match are not opposites: "float up to" is potentially compatible, yet
    // has nothing to settle on. The reverse does not occur in this table.
    std::uint64_t settled;
  } cases[] = {
      {"same word", 0x0410a0060000bb80, 0x0410a0060000bb80, true, true, 0x0410a0060000bb80},
      {"other word", 0x0410a0060000bb80, 0x0410a0060000ac44, false, false, kNone},

      {"listener up to", 0x00a0020860000800, 0x00a0020240000200, false, true, 0x00a0020260000200},
      {"talker up to", 0x00a0020240000200, 0x00a0020860000800, false, true, 0x00a0020240000200},
      {"both up to", 0x00a0020260000200, 0x00a0020860000800, false, true, 0x00a0020260000200},
      {"beyond the listener", 0x00a0020260000200, 0x00a0020840000800, false, false, kNone},
      {"beyond the talker", 0x00a0020840000800, 0x00a0020260000200, false, false, kNone},
      {"only up to differs", 0x00a0020860000800, 0x00a0020840000800, true, true, 0x00a0020860000800},
      {"talker synchronous", 0x00a0020840000800, 0x00a0020850000800, true, true, 0x00a0020840000800},
      {"listener synchronous", 0x00a0020850000800, 0x00a0020840000800, false, true, 0x00a0020850000800},
      {"only counts agree", 0x00a0020840000800, 0x00a0040880000800, false, true, 0x00a0020840000800},
      {"other labels", 0x00a0020840000800, 0x00a0020840020411, false, true, 0x00a0020840000400},
      {"counts need room", 0x00a0020860020411, 0x00a0020240020411, false, true, 0x00a0020860020411},
      {"one count too large", 0x00a0020860000800, 0x00a0040340000210, false, false, kNone},
      {"other event", 0x00a0020840000800, 0x00a0220840000800, false, false, kNone},
      {"float up to", 0x00a0220860000000, 0x00a0220240000000, false, true, kNone},
      {"float synchronous", 0x00a0220850000000, 0x00a0220840000000, false, false, kNone},
      {"float other mode", 0x00a0220880000000, 0x00a0220840000000, false, false, kNone},
      {"float other rate", 0x00a0220840000000, 0x00a0240840000000, false, false, kNone},

      {"PCM depth", 0x0215021802006000, 0x0205022002006000, true, true, 0x0215021802006000},
      {"PCM up to", 0x0215021802006000, 0x0205021800806000, false, true, 0x0215021800806000},
      {"PCM talker up to", 0x0205021800806000, 0x0215021802006000, false, true, 0x0205021800806000},
      {"PCM exact", 0x0205021802006000, 0x0205021800806000, false, false, kNone},
      {"PCM rate", 0x0215021802006000, 0x0207021802006000, false, false, kNone},
      {"PCM format", 0x0215021802006000, 0x0205011802006000, false, false, kNone},
      {"PCM samples", 0x0215021802006000, 0x020502180200c000, false, false, kNone},
      {"AES3 up to", 0x0215050601010002, 0x0205050600810002, false, true, 0x0215050600810002},
      {"AES3 frames", 0x0215050601010002, 0x0205050701010002, false, false, kNone},
      {"AES3 reference", 0x0215050601010002, 0x0205050601020002, false, false, kNone},
      {"AES3 type", 0x0215050601010002, 0x0205050601010003, false, false, kNone},
  };
  for (const auto& expected : cases) {
    SCOPED_TRACE(expected.what);
    const auto listener = Format::streamFormatWithFormat(expected.listener);
    const auto talker = Format::streamFormatWithFormat(expected.talker);
    EXPECT_EQ(listener->isCompatibleAsListenerForFormat(*talker), expected.compatible);
    EXPECT_EQ(listener->isPotentiallyCompatibleAsListenerForFormat(*talker), expected.potentially);
    // This symmetric question, unlike the listener ones, is answered yes only for identical words.
    EXPECT_EQ(listener->isPotentiallyCompatibleWithFormat(*talker), expected.listener == expected.talker);

    const auto settled = listener->streamFormatCompatibleWithTalkerFormat(*talker);
    EXPECT_EQ(hex(settled ? settled->streamFormat() : kNone), hex(expected.settled));
    // Compares pointers: the settled format has to be a new object even when its word equals the
    // listener's, so that changing one leaves the other alone.
    EXPECT_NE(settled, listener);
    EXPECT_TRUE(!settled || classOf(*settled) == classOf(*listener));
  }
}

// Possible matching accepts a talker of the base class, but immediate matching of differing words
// does not: the same two words as below are compatible in the table, where the factory makes the
// talker an AM824. PCM likewise refuses a plain AAF talker.
TEST(StreamFormat, MatchingLooksAtTheTalkersClass) {
  const AM824 listener(0x00a0020860000800);
  const auto settled = listener.streamFormatCompatibleWithTalkerFormat(IEC618836(0x00a0020240000200));
  ASSERT_TRUE(settled);
  EXPECT_EQ(settled->streamFormat(), 0x00a0020260000200);

  EXPECT_FALSE(listener.isCompatibleAsListenerForFormat(IEC618836(0x00a0020840000800)));
  EXPECT_FALSE(listener.isPotentiallyCompatibleAsListenerForFormat(IIDC(0x00a0020240000200)));
  EXPECT_FALSE(PCM(0x0215021802006000).isPotentiallyCompatibleAsListenerForFormat(AAF(0x0205021800806000)));
}

// Whatever a refinement adds, a listener takes a talker whose word is its own.
TEST(StreamFormat, EqualWordsMatchWhateverTheClasses) {
  // One word each for AM824, float, PCM and AES3, the classes with matching rules of their own.
  // Every word is tried with the plain Format as talker and then as listener.
  for (const std::uint64_t word : {0x00a0020840000800, 0x00a0220840000000, 0x0215021802006000, 0x0215050601010002}) {
    SCOPED_TRACE(hex(word));
    const auto refined = Format::streamFormatWithFormat(word);
    const Format plain(word);
    // The pair types are spelled out because a braced list of bare braces cannot be deduced. The
    // raw pointers stay valid, as refined and plain live until the end of the outer iteration.
    for (const auto& [listener, talker] : {std::pair<const Format*, const Format*>{refined.get(), &plain},
                                           std::pair<const Format*, const Format*>{&plain, refined.get()}}) {
      EXPECT_TRUE(listener->isCompatibleAsListenerForFormat(*talker));
      EXPECT_TRUE(listener->isPotentiallyCompatibleAsListenerForFormat(*talker));
      const auto settled = listener->streamFormatCompatibleWithTalkerFormat(*talker);
      EXPECT_EQ(hex(settled ? settled->streamFormat() : 0), hex(word));
    }
  }
  // A word that differs only in being a maximum still needs a talker of the family.
  const AM824 listener(0x00a0020860000800);
  EXPECT_FALSE(listener.isCompatibleAsListenerForFormat(Format(0x00a0020840000800)));
  EXPECT_FALSE(listener.isPotentiallyCompatibleAsListenerForFormat(Format(0x00a0020840000800)));
  EXPECT_EQ(listener.streamFormatCompatibleWithTalkerFormat(Format(0x00a0020840000800)), nullptr);
}

}  // namespace
}  // namespace kelvane
