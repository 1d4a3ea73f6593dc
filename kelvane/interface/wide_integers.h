#pragma once

#include <array>
#include <cstdint>

// Exact unsigned arithmetic for products that need more than 64 bits, such as a time scaled by a ratio of rates.

namespace kelvane {

struct QEM_U256 {
  /// Modulo 2^256.
  QEM_U256 operator+(const QEM_U256& other) const;
  bool operator==(const QEM_U256& other) const = default;

  std::array<std::uint64_t, 4> words{};  ///< The lowest first.
};

struct QEM_U128 {
  QEM_U256 operator*(const QEM_U128& other) const;
  /// Rounds down. Dividing by zero gives all ones.
  QEM_U128 operator/(const QEM_U128& divisor) const;
  bool operator==(const QEM_U128& other) const = default;

  std::uint64_t low = 0;
  std::uint64_t high = 0;
};

QEM_U256 operator*(const QEM_U128& a, unsigned long long b);
QEM_U256 operator*(unsigned long long a, const QEM_U128& b);

/// The whole product.
QEM_U128 QEM_uint64mul(unsigned long long a, unsigned long long b);

/// The whole sum: its high word is the carry.
QEM_U128 QEM_add_128(unsigned long long a, unsigned long long b);

}  // namespace kelvane
