#pragma once

#include <cstdint>

namespace kelvane {

/// The identifier that stands for no entity and no controller.
inline constexpr std::uint64_t AVBNullEUI64 = ~std::uint64_t{0};

/// The EUI-64 of a 48-bit MAC address: FF FE between its two halves. What a station names itself by.
constexpr std::uint64_t eui64FromMACAddress(std::uint64_t macAddress) {
  constexpr std::uint64_t kLowHalf = 0xFFFFFF;
  constexpr std::uint64_t kFiller = 0xFFFE000000;
  return (macAddress & ~kLowHalf) << 16 | kFiller | (macAddress & kLowHalf);
}

}  // namespace kelvane
