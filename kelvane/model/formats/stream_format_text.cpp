// The display strings of stream formats. Writing and reading share one list of names for each field.

#include <algorithm>
#include <iterator>

#include "kelvane/model/formats/aaf_stream_format.h"
#include "kelvane/model/formats/data_stream_format.h"
#include "kelvane/model/formats/iec61883_stream_format.h"
#include "kelvane/model/formats/internal/video_tables.h"
#include "kelvane/model/formats/transformers.h"
#include "kelvane/model/formats/video_format.h"
#include "kelvane/model/formats/video_stream_format.h"
#include "kelvane/platform/internal/immortal.h"

namespace kelvane {
namespace {

using FormatPointer = std::shared_ptr<AVB17221AEMStreamFormat>;
using AAF = AVB17221AEMAAFStreamFormat;
using AM824 = AVB17221AEM618836AM824StreamFormat;
using CRF = AVB17221AEMCRFStreamFormat;
using IEC618836 = AVB17221AEM618836StreamFormat;
using IIDC = AVB17221AEMIIDCStreamFormat;
using Rate = AVB17221AEMSamplingRate;

// A row of a name table. The code is 16 bits wide so that one type serves all the fields, and the
// readers narrow it where a setter takes a byte.
struct Name {
  std::uint16_t code;
  std::string_view text;
};

/// A name that is put together when first needed.
struct BuiltName {
  std::uint16_t code;
  // Owned by the row, because the text is joined at run time and no literal holds it.
  std::string text;
};

constexpr Name kEvents[] = {
    {IEC618836::kEventAM824, "AM8-24"},
    {IEC618836::kEventFloat, "32 bit float"},
    {IEC618836::kEvent32Bit, "32 bit fixed"},
};

// The row for kSfcNone gives a format without a rate a name too. parse618836 rejects a text in
// which no frequency is found.
constexpr Name kSamplingFrequencies[] = {
    {0, "32kHz"}, {1, "44.1kHz"},  {2, "48kHz"},  {3, "88.2kHz"},
    {4, "96kHz"}, {5, "176.4kHz"}, {6, "192kHz"}, {IEC618836::kSfcNone, "unknown"},
};

// The order of the rows is part of the text form. The writer appends the modes in this order and
// parse618836 looks for each one once in the same order, so a mode that stands out of order is
// read as off.
constexpr struct {
  std::string_view text;
  bool (IEC618836::*get)() const;
  void (IEC618836::*set)(bool);
} kModes[] = {
    {"blocking", &IEC618836::isBlockingMode, &IEC618836::setBlockingMode},
    {"non-blocking", &IEC618836::isNonblockingMode, &IEC618836::setNonblockingMode},
    {"synchronous clock", &IEC618836::isSynchronousClock, &IEC618836::setSynchronousClock},
};

// These rows may appear in any order in a text, since parseLabelCounts looks up the label after
// each count. If a label is repeated, its last count stays.
constexpr struct {
  std::string_view text;
  std::uint8_t (AM824::*get)() const;
  void (AM824::*set)(std::uint8_t);
} kLabels[] = {
    {"IEC60958", &AM824::iec60958Cnt, &AM824::setIec60958Cnt},
    {"MBLA", &AM824::mblaCnt, &AM824::setMblaCnt},
    {"MIDI", &AM824::midiCnt, &AM824::setMidiCnt},
    {"SMPTE", &AM824::smpteCnt, &AM824::setSmpteCnt},
};

constexpr Name kSampleFormats[] = {
    {AAF::kFormatUnspecified, "unspecified"},  {AAF::kFormatFloat32, "32 bit float"},
    {AAF::kFormatInteger32, "32 bit integer"}, {AAF::kFormatInteger24, "24 bit packed integer"},
    {AAF::kFormatInteger16, "16 bit integer"},
};

constexpr Name kDataTypeReferences[] = {
    {0, "unspecified"}, {1, "PCM"}, {2, "SMPTE338"}, {3, "IEC61937"}, {4, "Vendor"}};

constexpr Name kClockTypes[] = {
    {CRF::kTypeUser, "User"},
    {CRF::kTypeAudio, "Audio"},
    {CRF::kTypeVideoFrame, "Video Frame"},
    {CRF::kTypeVideoLine, "Video Line"},
    {CRF::kTypeMachineCycle, "Machine Cycle"},
};

// No pull and the 1/8 pull have no row, so nameOf adds nothing for them, not even the prefix.
constexpr Name kPulls[] = {
    {Rate::kPullNTSCDown, "NTSC Pull Down"},
    {Rate::kPullNTSCUp, "NTSC Pull Up"},
    {Rate::kPullPALDown, "PAL Pull Down"},
    {Rate::kPullPALUp, "PAL Pull Up"},
};

/// `prefix` and the name of `code`; empty if it has none.
template <class Names>
std::string nameOf(const Names& names, std::uint16_t code, std::string_view prefix = {}) {
  for (const auto& name : names) {
    if (name.code == code) return std::string(prefix).append(name.text);
  }
  return {};
}

const std::vector<BuiltName>& frameFormatNames() {
  // Built on the first call, which C++ makes safe between threads for a local static. Later calls
  // return the same vector, so the row pointers that takeOneOf hands out stay valid after a parser
  // has found them.
  static const Immortal<std::vector<BuiltName>> built([] {
    std::vector<BuiltName> names{{AVB17221AEMVideoSize::kIIDCCustomFrameFormat, "Custom Format"}};
    for (const auto& size : detail::kIIDCSizes) {
      for (std::size_t color = 0; color < std::size(size.codes); ++color) {
        // A code is matched with its color by position alone, so the codes of a size must keep the
        // order of kIIDCColors.
        names.push_back(
            {size.codes[color], std::string(detail::kIIDCColors[color].name).append(" ").append(size.name)});
      }
    }
    return names;
  }());
  return *built;
}

const std::vector<BuiltName>& frameRateNames() {
  static const Immortal<std::vector<BuiltName>> built([] {
    std::vector<BuiltName> names{{Rate::kIIDCCustomFrameRate, "Custom Rate"}};
    IIDC format;
    // The custom code already has its row, and stopping short of it also ends the loop: a
    // std::uint8_t never exceeds 0xFF, so a test with <= would run forever.
    for (std::uint8_t code = 0; code < Rate::kIIDCCustomFrameRate; ++code) {
      format.setIidcRate(code);
      const auto rate = format.samplingRate();
      if (!rate) continue;
      // The 1/8 pull has no name to show it, so the number must include it: a base of 60 is
      // written as "7.5 fps". An NTSC pull down from 30 keeps the base and becomes "30 fps NTSC
      // Pull Down".
      const double nominal = rate->pull() == Rate::kPullEighth ? rate->frequency() : rate->baseFrequency();
      names.push_back({code, formatted("%g fps", nominal) + nameOf(kPulls, rate->pull(), " ")});
    }
    return names;
  }());
  return *built;
}

// Writing

template <class Format>
const Format* as(const AVB17221AEMStreamFormat& format) {
  // Also matches classes derived from Format, so an AM824 format is found when asked for as
  // IEC618836.
  return dynamic_cast<const Format*>(&format);
}

std::string upToText(bool upTo) { return upTo ? " up to" : ""; }

std::string iidcText(const IIDC& format) {
  return "IIDC " + nameOf(frameFormatNames(), format.iidcFormat()) + nameOf(frameRateNames(), format.iidcRate(), " ");
}

// An AM824 format with frequency code 2, 8 data blocks, only the blocking mode and 8 MBLA gives
// "IEC 61883-6 AM8-24 48kHz 8 data blocks blocking 8 MBLA". A field whose code has no name is left
// out together with its space.
std::string iec618836Text(const IEC618836& format) {
  std::string text = "IEC 61883-6" + nameOf(kEvents, format.fdfEvt(), " ") +
                     nameOf(kSamplingFrequencies, format.fdfSfc(), " ") + upToText(format.upTo()) +
                     formatted(" %u data blocks", format.dbs());
  for (const auto& mode : kModes) {
    if ((format.*mode.get)()) text.append(" ").append(mode.text);
  }
  if (const auto* labelled = as<AM824>(format)) {
    for (const auto& label : kLabels) {
      if (const unsigned count = (labelled->*label.get)()) text.append(formatted(" %u ", count)).append(label.text);
    }
  }
  return text;
}

std::string iec61883Text(const AVB17221AEM61883StreamFormat& format) {
  if (const auto* audio = as<IEC618836>(format)) return iec618836Text(*audio);
  if (as<AVB17221AEM618834StreamFormat>(format)) return "IEC 61883-4";
  if (as<AVB17221AEM618837StreamFormat>(format)) return "IEC 61883-7";
  if (as<AVB17221AEM618838StreamFormat>(format)) return "IEC 61883-8";
  return {};
}

std::string aafRateText(const AAF& format) {
  // %g drops trailing zeros: 48000 gives "48kHz" and 44100 gives "44.1kHz".
  if (const auto rate = format.samplingRate()) return formatted("%gkHz", rate->frequency() / 1000);
  return format.nominalSampleRate() == AAF::kRateUnspecified ? "unspecified" : "";
}

std::string aafText(const AAF& format) {
  std::string text;
  if (const auto* pcm = as<AVB17221AEMAAFPCMStreamFormat>(format)) {
    text = formatted("AAF-PCM %hhu bits in ", pcm->bitDepth()) + nameOf(kSampleFormats, pcm->format()) +
           upToText(pcm->upTo()) +
           formatted(" %hu channels of %hu samples @ ", pcm->channelsPerFrame(), pcm->samplesPerFrame());
  } else if (const auto* aes3 = as<AVB17221AEMAAFAES3StreamFormat>(format)) {
    text = "AAF-AES3" + nameOf(kDataTypeReferences, aes3->dataTypeReference(), " ") +
           formatted(" 0x%04hx", aes3->dataType()) + upToText(aes3->upTo()) +
           formatted(" %hu streams of %hhu frames @ ", aes3->streamsPerFrame(), aes3->framesPerFrame());
  }
  return text + aafRateText(format);
}

std::string crfText(const CRF& format) {
  return "CRF " + nameOf(kClockTypes, format.type()) +
         formatted(" %hu interval with %hhu per frame @  %fHz", format.timestampInterval(), format.timestampsPerPDU(),
                   format.samplingRate().value_or(Rate()).frequency());
}

// Reading

/// Takes items from the front of a borrowed text, passing over white space before each and ignoring case. An item that
/// is not there leaves the rest as it is.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : rest_(text) {}

  bool take(std::string_view literal) {
    const bool found = comesNext(literal, {});
    if (found) rest_.remove_prefix(literal.size());
    return found;
  }

  /// The row with the longest text that comes next with `suffix` after it, or null.
  template <class Rows>
  const auto* takeOneOf(const Rows& rows, std::string_view suffix = {}) {
    decltype(std::data(rows)) longest = nullptr;
    for (const auto& row : rows) {
      // One name can begin another: "30 fps" also fits the start of "30 fps NTSC Pull Down", and
      // taking it would lose the pull. Among equally long names the first row wins.
      if (comesNext(row.text, suffix) && (!longest || row.text.size() > longest->text.size())) longest = &row;
    }
    // The suffix is only looked at and stays in the text for the next item.
    if (longest) rest_.remove_prefix(longest->text.size());
    return longest;
  }

  /// The low bits of a decimal integer.
  template <class T>
  std::optional<T> takeInteger() {
    constexpr std::string_view kDigits = "0123456789";
    const auto value = scanInteger(rest_);
    if (!value) return std::nullopt;
    // scanInteger gives the value but not where it ended, so the end is found as the first
    // non-digit after the first digit. From "96 interval" this leaves " interval".
    skipTo(rest_.find_first_not_of(kDigits, rest_.find_first_of(kDigits)));
    // With a std::uint8_t, 300 becomes 44.
    return static_cast<T>(*value);
  }

 private:
  // A search that finds nothing yields npos, which is cut to the length here and so empties the
  // text. Without the limit, remove_prefix would be undefined.
  void skipTo(std::size_t position) { rest_.remove_prefix(std::min(position, rest_.size())); }

  // Drops the white space even if the literal does not follow, which costs nothing because the
  // next item would drop it too. A literal that itself begins with white space can therefore never
  // match.
  bool comesNext(std::string_view literal, std::string_view suffix) {
    skipTo(rest_.find_first_not_of(" \t\n\v\f\r"));
    // The comparison has to come first: the first substr shortens itself at the end of the text,
    // but the second throws if the text is shorter than the literal. The suffix, unlike the
    // literal, must match in case.
    return equalIgnoringCase(rest_.substr(0, literal.size()), literal) &&
           rest_.substr(literal.size()).starts_with(suffix);
  }

  std::string_view rest_;
};

FormatPointer parseIIDC(Scanner scanner) {
  scanner.take("IIDC ");
  const auto* frame = scanner.takeOneOf(frameFormatNames(), " ");
  const auto* rate = scanner.takeOneOf(frameRateNames());
  // Tested only after both scans, as a failed one just leaves its text for the next.
  if (!frame || !rate) return nullptr;

  auto format = std::make_shared<IIDC>();
  format->setIidcFormat(frame->code);
  format->setIidcRate(static_cast<std::uint8_t>(rate->code));
  return format;
}

// Reads pairs such as "8 MBLA 1 MIDI" until no number comes next. A number without a known label
// is used up and dropped.
void parseLabelCounts(Scanner& scanner, AM824& format) {
  while (const auto count = scanner.takeInteger<std::uint8_t>()) {
    if (const auto* label = scanner.takeOneOf(kLabels)) (format.*label->set)(*count);
  }
}

FormatPointer parse618836(Scanner scanner) {
  scanner.take("IEC 61883-6 ");
  const auto* event = scanner.takeOneOf(kEvents, " ");
  const auto* frequency = scanner.takeOneOf(kSamplingFrequencies, " ");
  const bool upTo = scanner.take("up to ");
  const auto dbs = scanner.takeInteger<std::uint8_t>();
  if (!event || !frequency || !dbs) return nullptr;
  scanner.take("data blocks");

  AM824 fields;  // Has every field of the three variants. The factory picks the class.
  fields.setFdfEvt(static_cast<std::uint8_t>(event->code));
  fields.setFdfSfc(static_cast<std::uint8_t>(frequency->code));
  fields.setUpTo(upTo);
  fields.setDbs(*dbs);
  for (const auto& mode : kModes) (fields.*mode.set)(scanner.take(mode.text));
  // Only AM824 has label counts, so after any other event the rest of the text is ignored and
  // those bits stay untouched.
  if (event->code == IEC618836::kEventAM824) parseLabelCounts(scanner, fields);
  // The object above is an AM824 whatever event was read. Going through the factory turns "32 bit
  // float" into the float class, which matters because the class decides the answers.
  return AVB17221AEMStreamFormat::streamFormatWithFormat(fields.streamFormat());
}

FormatPointer parseCRF(Scanner scanner) {
  scanner.take("CRF ");
  const auto* type = scanner.takeOneOf(kClockTypes);
  const auto interval = scanner.takeInteger<std::uint16_t>();
  scanner.take("interval with");
  const auto count = scanner.takeInteger<std::uint8_t>();
  if (!type || !interval || !count) return nullptr;

  auto format = std::make_shared<CRF>();
  format->setType(static_cast<std::uint8_t>(type->code));
  format->setTimestampInterval(*interval);
  format->setTimestampsPerPDU(*count);
  return format;
}

}  // namespace

// Goes by the class of the object and not by its word. The vendor identifier has 48 bits, hence 12
// hexadecimal digits.
std::string AVB17221AEMStreamFormatTransformer::stringForStreamFormat(const AVB17221AEMStreamFormat& format) {
  if (const auto* vendor = as<AVB17221AEMVendorStreamFormat>(format)) {
    return formatted("Vendor: 0x%012" PRIx64, vendor->formatID());
  }
  if (const auto* iidc = as<IIDC>(format)) return iidcText(*iidc);
  if (const auto* iec61883 = as<AVB17221AEM61883StreamFormat>(format)) return iec61883Text(*iec61883);
  if (as<AVB17221AEMMMAStreamFormat>(format)) return {};
  if (const auto* aaf = as<AAF>(format)) return aafText(*aaf);
  if (const auto* crf = as<CRF>(format)) return crfText(*crf);
  return format.description();
}

// The prefix must match in case, although the scanner ignores case further on. For IEC 61883-4, -7
// and -8 the prefix is all that is read, and the result is a new format of that class.
FormatPointer AVB17221AEMStreamFormatTransformer::streamFormatForString(std::string_view text) {
  if (text.starts_with("IIDC")) return parseIIDC(Scanner(text));
  if (text.starts_with("IEC 61883-4")) return std::make_shared<AVB17221AEM618834StreamFormat>();
  if (text.starts_with("IEC 61883-6")) return parse618836(Scanner(text));
  if (text.starts_with("IEC 61883-7")) return std::make_shared<AVB17221AEM618837StreamFormat>();
  if (text.starts_with("IEC 61883-8")) return std::make_shared<AVB17221AEM618838StreamFormat>();
  if (text.starts_with("CRF")) return parseCRF(Scanner(text));
  return nullptr;
}

}  // namespace kelvane
