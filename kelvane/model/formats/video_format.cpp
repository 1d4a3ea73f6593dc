/*
 * Converts the packed words of video format details, pixel shapes and frame sizes to and from
 * property lists and XML, prints them for logs, and works out IIDC frame codes and PDU payloads
 * from a frame size. The two types made of a width and a height share the `Dimensions` template,
 * which is set up for each with its names and the integer type of a side. The update methods
 * replace the object's word, and the writing and computing methods read it from there. The IIDC
 * sizes build on each other: the colour space gives the bytes of a frame, and these give the
 * payload of a PDU.
 */
#include "kelvane/model/formats/video_format.h"

#include <algorithm>
#include <array>
#include <climits>
#include <limits>

#include "kelvane/model/core/keys.h"
#include "kelvane/model/formats/internal/video_tables.h"
#include "kelvane/model/formats/internal/word_forms.h"
#include "kelvane/platform/internal/immortal.h"

namespace kelvane {
namespace {

// The search in `iidcBytesPerPDUWithColorSpace` starts here and goes down, so no payload is
// larger. It must stay above 0, as the search divides by it.
constexpr std::uint32_t kLargestIIDCPayload = 1476;

/// The serial forms of a `Value` that is a width and a height, each a `Side`.
template <class Value, class Side>
struct Dimensions {
  std::string_view elementName;
  std::string_view widthKey;
  std::string_view heightKey;

  // The current sides are not passed in, so an entry replaces width and height together.
  Value fromPlist(const Plist& entry) const {
    return Value(entry[widthKey].numberOr<Side>(), entry[heightKey].numberOr<Side>());
  }

  Plist plist(Side width, Side height) const {
    return Plist::Dictionary{{std::string(widthKey), width}, {std::string(heightKey), height}};
  }

  // Takes the current sides as the values to fall back on, so an element that gives just one of
  // them can leave the other as it was.
  Value fromXML(const XMLElement& element, Side width, Side height) const {
    return Value(detail::scanChild(element, widthKey, width), detail::scanChild(element, heightKey, height));
  }

  // The plist keys double as the names of the child elements.
  XMLElement xml(Side width, Side height) const {
    return {elementName, {detail::hexElement(widthKey, width), detail::hexElement(heightKey, height)}};
  }
};

// Each `Side` is as wide as the field it fills: 8 bits of the 16-bit ratio word here, 16 bits of
// the 32-bit size word below.
constexpr Dimensions<AVB17221AEMVideoAspectRatio, std::uint8_t> kRatioForms{
    AVB17221AEMModelVideoAspectRatioKey, AVB17221AEMAspectRatioWidthKey, AVB17221AEMAspectRatioHeightKey};
constexpr Dimensions<AVB17221AEMVideoSize, std::uint16_t> kSizeForms{
    AVB17221AEMModelVideoSizeKey, AVB17221AEMVideoSizeWidthKey, AVB17221AEMVideoSizeHeightKey};

}  // namespace

bool AVB17221AEMVideoFormatSpecific::updateWithPlistEntry(const Plist& entry) {
  // `numberOr` falls back on the current word, so an entry that is no number writes the same word
  // again, and the caller gets false.
  setWord(entry.numberOr(word()));
  return entry.isNumber();
}

Plist AVB17221AEMVideoFormatSpecific::plistRepresentation() const { return word(); }

bool AVB17221AEMVideoFormatSpecific::updateWithXML(const XMLElement& element) {
  const auto scanned = detail::scanElement<Word>(element, AVB17221AEMModelVideoFormatSpecificKey,
                                                 AVB17221AEMDescriptorCurrentFormatSpecificKey);
  // A failed scan leaves the word as it was.
  if (scanned) setWord(*scanned);
  return scanned.has_value();
}

XMLElement AVB17221AEMVideoFormatSpecific::xmlRepresentation() const {
  return detail::hexElement(AVB17221AEMModelVideoFormatSpecificKey, word());
}

std::string AVB17221AEMVideoFormatSpecific::debugLogStringWithIndentation(std::string_view indentation) const {
  return detail::debugText(indentation, "Format Specific", {formatted("Full Format Specific: 0x%08x", word())});
}

bool AVB17221AEMVideoAspectRatio::updateWithPlistEntry(const Plist& entry) {
  // The check comes first because `fromPlist` builds a whole new ratio. Any other entry leaves the
  // object alone and gives false.
  if (entry.isDictionary()) *this = kRatioForms.fromPlist(entry);
  return entry.isDictionary();
}

Plist AVB17221AEMVideoAspectRatio::plistRepresentation() const {
  return kRatioForms.plist(pixelWidth(), pixelHeight());
}

bool AVB17221AEMVideoAspectRatio::updateWithXML(const XMLElement& element) {
  *this = kRatioForms.fromXML(element, pixelWidth(), pixelHeight());
  // True whatever the element holds: neither its name nor the presence of its children is checked
  // here.
  return true;
}

XMLElement AVB17221AEMVideoAspectRatio::xmlRepresentation() const {
  return kRatioForms.xml(pixelWidth(), pixelHeight());
}

std::string AVB17221AEMVideoAspectRatio::debugLogStringWithIndentation(std::string_view indentation) const {
  return detail::debugText(
      indentation, "Aspect Ratio",
      {formatted("Pixel Width: %hhu", pixelWidth()), formatted("Pixel Height: %hhu", pixelHeight())});
}

std::string AVB17221AEMVideoAspectRatio::description() const {
  return detail::describe(*this, formatted(": pixelWidth %hhu pixelHeight %hhu", pixelWidth(), pixelHeight()));
}

AVB17221AEMVideoSize AVB17221AEMVideoSize::videoSizeForIIDCFrameFormat(std::uint16_t frameFormat) {
  const auto frame = detail::decodeIIDCFrameFormat(frameFormat);
  return {frame.width, frame.height};
}

std::span<const AVB17221AEMVideoSize> AVB17221AEMVideoSize::IIDCStandardSizes1G() {
  using Sizes = std::array<AVB17221AEMVideoSize, 5>;
  // The returned spans point into this one array, which is built on the first call and must
  // outlive every caller. Its order matters too, as `IIDCStandardSizes100M` takes the last
  // element.
  static const Immortal<Sizes> sizes(Sizes{{{1280, 960}, {1280, 720}, {1024, 768}, {640, 480}, {320, 240}}});
  return *sizes;
}

std::span<const AVB17221AEMVideoSize> AVB17221AEMVideoSize::IIDCStandardSizes100M() {
  // A view of the end of the gigabit list, which is 320 by 240.
  return IIDCStandardSizes1G().last(1);
}

std::uint16_t AVB17221AEMVideoSize::iidcVideoFormatWithColorSpace(std::uint16_t colorSpace) const {
  const auto* color = findRow(detail::kIIDCColors, &detail::IIDCColor::colorSpace, colorSpace);
  if (!color) return kIIDCCustomFrameFormat;
  for (const auto& size : detail::kIIDCSizes) {
    // The position of the colour in `kIIDCColors` is also its index in `size.codes`, so both must
    // list the colours in the same order.
    if (size.width == frameWidth() && size.height == frameHeight()) return size.codes[color - detail::kIIDCColors];
  }
  return kIIDCCustomFrameFormat;
}

std::uint32_t AVB17221AEMVideoSize::bytesPerFrameWithColorSpace(std::uint16_t colorSpace) const {
  // 64 bits are needed: 65535 by 65535 pixels still fit in 32 bits, but not once multiplied by the
  // bits of a pixel.
  const std::uint64_t bits = std::uint64_t{pixelsPerFrame()} * AVB17221AEMVideoColorSpaceBitsPerPixel(colorSpace);
  // Adding 7 before the division rounds up: 3 pixels of 12 bits are 36 bits, and 43 / 8 gives 5
  // bytes.
  const std::uint64_t bytes = (bits + CHAR_BIT - 1) / CHAR_BIT;
  // Caps the result instead of letting it wrap: 65535 by 65535 at 16 bits a pixel is 8589672450
  // bytes and gives 4294967295.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t AVB17221AEMVideoSize::iidcBytesPerPDUWithColorSpace(std::uint16_t colorSpace) const {
  const std::uint32_t frameBytes = bytesPerFrameWithColorSpace(colorSpace);
  // Tries each size downwards until one divides the frame, which happens at 1 at the latest. At 16
  // bits a pixel, 640 by 480 makes 614400 bytes, and the first divisor met is 1280, for 480 PDUs.
  // A frame of 0 bytes passes at once and gives the starting value, so callers can divide by the
  // result.
  std::uint32_t payload = kLargestIIDCPayload;
  while (frameBytes % payload != 0) --payload;
  return payload;
}

bool AVB17221AEMVideoSize::updateWithPlistEntry(const Plist& entry) {
  // A dictionary replaces both sides, even if it was meant to change one.
  if (entry.isDictionary()) *this = kSizeForms.fromPlist(entry);
  return entry.isDictionary();
}

Plist AVB17221AEMVideoSize::plistRepresentation() const { return kSizeForms.plist(frameWidth(), frameHeight()); }

bool AVB17221AEMVideoSize::updateWithXML(const XMLElement& element) {
  *this = kSizeForms.fromXML(element, frameWidth(), frameHeight());
  // As for the aspect ratio, reading does not report a missing side.
  return true;
}

XMLElement AVB17221AEMVideoSize::xmlRepresentation() const { return kSizeForms.xml(frameWidth(), frameHeight()); }

std::string AVB17221AEMVideoSize::debugLogStringWithIndentation(std::string_view indentation) const {
  return detail::debugText(
      indentation, "Video Size",
      {formatted("Frame Width: %hu", frameWidth()), formatted("Frame Height: %hu", frameHeight())});
}

std::string AVB17221AEMVideoSize::description() const {
  return detail::describe(*this, formatted(": frameWidth %hu frameHeight %hu", frameWidth(), frameHeight()));
}

}  // namespace kelvane
