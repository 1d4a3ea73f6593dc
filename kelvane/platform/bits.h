#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace kelvane {

/// A field of a packed word: bits `High` down to `Low`, bit 0 being the least significant, seen as a `T`.
///
///     using Offset = BitField<std::uint16_t, 15, 3>;
///     word = Offset::with(word, Offset::of(word) + 1);
template <class T, unsigned High, unsigned Low = High>
  requires(Low <= High && High < 64)
struct BitField {
  using Value = T;
  static constexpr std::uint64_t kMask = (~std::uint64_t{0} >> (63 - High + Low)) << Low;

  static constexpr T of(std::uint64_t word) { return static_cast<T>((word & kMask) >> Low); }

  /// Whether the field holds `value` whole.
  static constexpr bool fits(T value) { return static_cast<std::uint64_t>(value) <= kMask >> Low; }

  /// `word` with the field set to as many low bits of `value` as fit.
  template <std::unsigned_integral Word>
  [[nodiscard]] static constexpr Word with(Word word, T value) {
    return static_cast<Word>((word & ~kMask) | ((static_cast<std::uint64_t>(value) << Low) & kMask));
  }
};

/// A one-bit field.
template <unsigned Position>
using Flag = BitField<bool, Position>;

}  // namespace kelvane
