/*
 * Parses, formats and edits six-octet addresses. An address with a lease belongs to an allocation,
 * so the setters leave it unchanged; they also ignore malformed input instead of reporting it.
 * Text input goes through `fromString()` and then the same path as raw bytes, so both obey the
 * same checks.
 */
#include "kelvane/interface/mac_address.h"

#include <algorithm>

#include "kelvane/platform/text.h"

namespace kelvane {

void MACAddressLease::release() noexcept {
  // The last holder deletes the lease, and the derived destructor then gives the allocation back.
  if (--holders_ == 0) delete this;
}

std::optional<AVBMACAddress> AVBMACAddress::fromString(std::string_view text) {
  Octets bytes{};
  for (std::size_t i = 0; i < kSize; ++i) {
    const auto number = scanHex64(text);
    if (!number) return std::nullopt;
    // The cast keeps the low eight bits of the number.
    bytes[i] = static_cast<std::uint8_t>(*number);
    if (i == kSize - 1) break;
    const std::size_t colon = text.find(':');
    // The whole field before the colon must be hexadecimal, so "0x:" or an empty field cannot pass
    // on a partial scan.
    if (colon == std::string_view::npos || !isHexNumber(text.substr(0, colon))) return std::nullopt;
    text.remove_prefix(colon + 1);
  }
  return AVBMACAddress(bytes);
}

void AVBMACAddress::getAddress(std::span<std::uint8_t, kSize> destination) const {
  std::ranges::copy(bytes_, destination.begin());
}

void AVBMACAddress::setDataRepresentation(ByteView data) {
  if (data.size() == kSize && !lease()) *this = AVBMACAddress(data.first<kSize>());
}

std::string AVBMACAddress::stringRepresentation() const {
  return formatted("%02hhx:%02hhx:%02hhx:%02hhx:%02hhx:%02hhx", bytes_[0], bytes_[1], bytes_[2], bytes_[3], bytes_[4],
                   bytes_[5]);
}

void AVBMACAddress::setStringRepresentation(std::string_view text) {
  if (const auto parsed = fromString(text)) setDataRepresentation(parsed->bytes());
}

void AVBMACAddress::setMulticast(bool multicast) {
  // The exclusive or toggles the bit, so it is applied only when the wanted state differs from the
  // present one.
  if (!lease() && multicast != isMulticast()) bytes_[0] ^= kGroupBit;
}

std::uint32_t AVBMACAddress::hash() const {
  // Octets 1 and 3 share a shift, as do 2 and 4, so different addresses can have equal hashes.
  // Equality must be decided on the bytes.
  constexpr std::array<unsigned, kSize> kShifts{24, 16, 8, 16, 8, 0};
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < kSize; ++i) value |= std::uint32_t{bytes_[i]} << kShifts[i];
  return value;
}

std::string AVBMACAddress::description() const {
  return formatted("<%s(%p)> address:%s", lease() ? "AVBMAAPMACAddress" : "AVBMACAddress",
                   static_cast<const void*>(this), stringRepresentation().c_str());
}

}  // namespace kelvane
