/*
 * Checks a number that remembers its numeric kind as it moves between wire bytes, text and
 * property lists. Reading fixes the kind, while writing converts to whichever kind is asked for,
 * so narrowing, rounding and saturation all show up in the written bytes. Equality and hashing go
 * by value across kinds.
 */
#include "kelvane/model/controls/control_number.h"

#include <limits>

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace kelvane {
namespace {

using enum NumericKind;
using test::hex;

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The buffer has exactly the width of the target kind, which need not be the number's own.
Bytes written(ControlNumber number, NumericKind kind) {
  Bytes bytes(widthOf(kind));
  ByteWriter writer(bytes);
  number.write(writer, kind);
  return bytes;
}

TEST(ControlNumber, EachKindHasItsWireTextAndDecimalForm) {
  const struct {
    NumericKind kind;
    const char* bytes;
    const char* text;
    const char* decimal;
  } cases[] = {
      {Int8, "ff", "ff", "-1"},
      {UInt8, "ff", "ff", "255"},
      {Int16, "fffe", "fffe", "-2"},
      {UInt16, "0ffe", "0ffe", "4094"},
      {Int32, "80000000", "80000000", "-2147483648"},
      {UInt32, "80000000", "80000000", "2147483648"},
      {Int64, "fffffffffffffffd", "fffffffffffffffd", "-3"},
      {UInt64, "fffffffffffffffd", "fffffffffffffffd", "18446744073709551613"},
      {Float, "3dcccccd", "0.100000", "0.1"},
      {Float, "ff800000", "-inf", "-inf"},
      {Double, "c00a000000000000", "-3.250000", "-3.25"},
  };
  for (const auto& [kind, digits, text, decimal] : cases) {
    SCOPED_TRACE(decimal);
    const Bytes bytes = hex(digits);
    ByteReader reader(bytes);
    // Each row makes the round trip from bytes to number and back, then through text and property
    // list. Text shows integers as hexadecimal digits and floats with six decimals.
    const ControlNumber number = ControlNumber::read(reader, kind);
    EXPECT_EQ(number.kind(), kind);
    EXPECT_EQ(number.description(), decimal);
    EXPECT_EQ(number.toText(kind), text);
    EXPECT_EQ(written(number, kind), bytes);
    EXPECT_EQ(ControlNumber::fromText(text, kind), number);
    EXPECT_EQ(ControlNumber::fromPlist(number.toPlist()), number);
  }
}

TEST(ControlNumber, IntegersKeepTheirLowBitsAndFloatsSaturate) {
  EXPECT_EQ(written(300, UInt8), hex("2c"));
  // An integer -1 wraps to ffff, whereas the floating-point -1 below is clamped to 0.
  EXPECT_EQ(written(-1, UInt16), hex("ffff"));
  EXPECT_EQ(written(-2, Float), hex("c0000000"));
  // The fraction is cut off toward zero, giving -2 and not -3.
  EXPECT_EQ(written(-2.9, Int8), hex("fe"));
  EXPECT_EQ(written(1e30, Int16), hex("7fff"));
  EXPECT_EQ(written(-1.0F, UInt32), hex("00000000"));
  EXPECT_EQ(written(-kInfinity, Int64), hex("8000000000000000"));
  EXPECT_EQ(written(kNaN, Int32), hex("00000000"));
  EXPECT_EQ(written(1e300, Float), hex("7f800000"));
}

TEST(ControlNumber, ComparesAndHashesByValue) {
  // NaN equals NaN here, unlike with the built-in operator, and equal values must share a hash
  // whatever their kind.
  const std::pair<ControlNumber, ControlNumber> equal[] = {
      {std::int8_t{-2}, std::int64_t{-2}}, {std::uint8_t{7}, 7.0F}, {0.0, -0.0F}, {0, -0.0}, {kNaN, -kNaN}};
  for (const auto& [a, b] : equal) {
    EXPECT_TRUE(a == b && b == a) << a.description();
    EXPECT_EQ(a.hash(), b.hash()) << a.description();
  }
  // -1 and ~0 share the same bits but not the value. 2^53 + 1 has no exact double, so comparing
  // after conversion to double would wrongly find the last pair equal.
  const std::pair<ControlNumber, ControlNumber> different[] = {
      {-1, ~std::uint64_t{0}}, {7, 7.5}, {0.1F, 0.1}, {0, kNaN}, {(std::int64_t{1} << 53) + 1, 0x1p53}};
  for (const auto& [a, b] : different) EXPECT_FALSE(a == b || b == a) << a.description();
}

}  // namespace
}  // namespace kelvane
