/*
 * Turns MAC addresses into text for an input field and checks what is typed there. A finished text
 * has its pieces counted and is then parsed by `fromString`; one still being typed is checked
 * piece by piece and may gain a colon. No state is kept between calls.
 */
#include "kelvane/interface/mac_address_formatter.h"

#include <algorithm>
#include <ranges>

#include "kelvane/platform/localization.h"

namespace kelvane {
namespace {

constexpr std::size_t kNibblesInByte = 2;
constexpr std::string_view kNotHexadecimal = "Non-hexadecimal characters in string";

std::unexpected<Error> refusal(std::string_view message) {
  return std::unexpected(Error(KSReturn::BadArgument, {{std::string(kLocalizedDescriptionKey),
                                                        localizedString(StringTable::Application, message)}}));
}

// A text without a colon is one piece, even when empty, and "91:e0:" is three, the last one empty.
std::size_t countPieces(std::string_view text) { return static_cast<std::size_t>(std::ranges::count(text, ':')) + 1; }

}  // namespace

std::string AVBMACAddressFormatter::stringForObjectValue(const AVBMACAddress& address) {
  return address.stringRepresentation();
}

OptionalString AVBMACAddressFormatter::stringForObjectValue(const Plist& value) {
  const Bytes* data = value.data();
  if (!data) return std::nullopt;
  std::string text;
  for (std::size_t i = 0; i < std::min(data->size(), AVBMACAddress::kSize); ++i) {
    appendFormat(text, "%02hhx%s", (*data)[i], i + 1 < AVBMACAddress::kSize ? ":" : "");
  }
  return text;
}

Result<AVBMACAddress> AVBMACAddressFormatter::getObjectValue(std::string_view text) {
  // Counted first because `fromString` ignores whatever follows the sixth number and would accept
  // a seventh piece.
  if (countPieces(text) != AVBMACAddress::kSize) return refusal("MAC Address does not have enough components");
  const auto address = AVBMACAddress::fromString(text);
  if (!address) return refusal(kNotHexadecimal);
  return *address;
}

Result<AVBMACAddressFormatter::Edit> AVBMACAddressFormatter::isPartialStringValid(std::string& proposedText,
                                                                                  TextRange& proposedSelection) {
  const std::size_t pieces = countPieces(proposedText);
  if (pieces > AVBMACAddress::kSize) return refusal("Too many components in the MAC Address");
  // Keeps the last piece after the loop. It points into `proposedText`, so it must not be read
  // once the colon is appended.
  std::string_view piece;
  for (const auto range : std::views::split(proposedText, ':')) {
    piece = std::string_view(range.begin(), range.end());
    if (countCharacters(piece) > kNibblesInByte) return refusal("Too many nibbles in a byte");
    if (!isHexadecimal(piece)) return refusal(kNotHexadecimal);
  }
  // "91:e" stands, "91:e0" becomes "91:e0:", and that text stands in turn because its last piece
  // is empty.
  if (pieces == AVBMACAddress::kSize || piece.size() != kNibblesInByte) return Edit::Accepted;
  proposedText += ':';
  ++proposedSelection.location;
  return Edit::Replaced;
}

}  // namespace kelvane
