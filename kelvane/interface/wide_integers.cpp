#include "kelvane/interface/wide_integers.h"

#include <cstddef>
#include <tuple>

// Written in 64-bit words because 32-bit targets have no wider type.

namespace kelvane {
namespace {

constexpr int kWordBits = 64;
constexpr int kHalfWordBits = kWordBits / 2;

std::uint64_t lowHalf(std::uint64_t word) { return static_cast<std::uint32_t>(word); }
std::uint64_t highHalf(std::uint64_t word) { return word >> kHalfWordBits; }

/// `value` moved up by `position` words.
QEM_U256 atWord(const QEM_U128& value, std::size_t position) {
  QEM_U256 wide;
  wide.words[position] = value.low;
  wide.words[position + 1] = value.high;
  return wide;
}

/// Shifts `value` up by one, bringing in `bit`, and returns the bit that left at the top.
bool shiftIn(QEM_U128& value, bool bit) {
  const bool top = value.high >> (kWordBits - 1) != 0;
  value = {.low = value.low << 1 | (bit ? 1 : 0), .high = value.high << 1 | value.low >> (kWordBits - 1)};
  return top;
}

}  // namespace

QEM_U128 QEM_uint64mul(unsigned long long a, unsigned long long b) {
  // A product of two halves plus a half cannot overflow a word.
  const std::uint64_t lowest = lowHalf(a) * lowHalf(b);
  const std::uint64_t firstCross = highHalf(a) * lowHalf(b) + highHalf(lowest);
  const std::uint64_t secondCross = lowHalf(a) * highHalf(b) + lowHalf(firstCross);
  return {.low = a * b, .high = highHalf(a) * highHalf(b) + highHalf(firstCross) + highHalf(secondCross)};
}

QEM_U128 QEM_add_128(unsigned long long a, unsigned long long b) { return {.low = a + b, .high = a + b < a ? 1U : 0U}; }

QEM_U256 QEM_U256::operator+(const QEM_U256& other) const {
  QEM_U256 sum;
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const QEM_U128 pair = QEM_add_128(words[i], other.words[i]);
    const QEM_U128 carried = QEM_add_128(pair.low, carry);
    sum.words[i] = carried.low;
    carry = pair.high + carried.high;
  }
  return sum;
}

QEM_U256 QEM_U128::operator*(const QEM_U128& other) const {
  return atWord(QEM_uint64mul(low, other.low), 0) + atWord(QEM_uint64mul(high, other.low), 1) +
         atWord(QEM_uint64mul(low, other.high), 1) + atWord(QEM_uint64mul(high, other.high), 2);
}

QEM_U256 operator*(const QEM_U128& a, unsigned long long b) { return a * QEM_U128{.low = b}; }

QEM_U256 operator*(unsigned long long a, const QEM_U128& b) { return b * a; }

QEM_U128 QEM_U128::operator/(const QEM_U128& divisor) const {
  // Long division: the dividend leaves `quotient` at the top as the result enters at the bottom.
  QEM_U128 quotient = *this;
  QEM_U128 remainder;
  for (int step = 0; step < 2 * kWordBits; ++step) {
    shiftIn(remainder, shiftIn(quotient, false));
    if (std::tie(remainder.high, remainder.low) < std::tie(divisor.high, divisor.low)) continue;
    const std::uint64_t borrow = remainder.low < divisor.low ? 1 : 0;
    remainder = {.low = remainder.low - divisor.low, .high = remainder.high - divisor.high - borrow};
    quotient.low |= 1;
  }
  return quotient;
}

}  // namespace kelvane
