/*
 * Keeps a number of any of ten kinds as 64 bits plus a kind, and moves it between wire, property
 * list and text. A kind known only at run time finds its C++ type through a table of functions.
 * Input of a stated kind takes that kind at once, while output converts by value before it emits
 * bits. Equality and hashing ignore the kind and must agree with each other.
 */
#include "kelvane/model/controls/control_number.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "kelvane/model/core/field_codec.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

struct KindTraits {
  std::size_t width;
  bool isSigned;
  ControlNumber (*fromBits)(std::uint64_t bits);
  ControlNumber (*convert)(ControlNumber number);
};

template <class T>
constexpr KindTraits traitsOf() {
  return {sizeof(T), std::signed_integral<T>,
          [](std::uint64_t bits) -> ControlNumber {
            // Dropping the high bytes first lets the constructor extend the sign afresh: 0xFF
            // becomes -1 with all 64 bits set as Int8, but 255 as UInt8.
            return std::bit_cast<T>(static_cast<detail::Unsigned<sizeof(T)>>(bits));
          },
          [](ControlNumber number) -> ControlNumber { return number.as<T>(); }};
}

// The rows must keep the order of NumericKind, whose values index this table; at() throws for a
// value past Double.
constexpr std::array kTraits{traitsOf<std::int8_t>(),   traitsOf<std::uint8_t>(),  traitsOf<std::int16_t>(),
                             traitsOf<std::uint16_t>(), traitsOf<std::int32_t>(),  traitsOf<std::uint32_t>(),
                             traitsOf<std::int64_t>(),  traitsOf<std::uint64_t>(), traitsOf<float>(),
                             traitsOf<double>()};

const KindTraits& traits(NumericKind kind) { return kTraits.at(std::to_underlying(kind)); }

// "%f" writes "inf" and "nan" too, and a gain's minimum may well be minus infinity.
std::optional<double> scanReal(std::string_view text) {
  if (const auto number = scanDouble(text)) return number;
  text = trimmed(text);
  double number = 0;
  const bool scanned = std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc();
  return scanned ? std::optional(number) : std::nullopt;
}

template <std::floating_point T>
std::string shortestText(T number) {
  std::array<char, 32> digits{};
  return {digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr};
}

}  // namespace

std::optional<NumericKind> numericKindOf(ControlValueType type, ControlValueType family) {
  if (familyOf(type) != family) return std::nullopt;
  // Each family lists its types in NumericKind order, so SelectorInt16 (0x000c) less SelectorInt8
  // (0x000a) gives 2, which is Int16.
  return static_cast<NumericKind>(std::to_underlying(type) - std::to_underlying(family));
}

std::size_t widthOf(std::optional<NumericKind> kind) { return kind ? traits(*kind).width : 0; }

ControlNumber ControlNumber::fromBits(std::uint64_t bits, NumericKind kind) { return traits(kind).fromBits(bits); }

// Signed kinds are held sign-extended, so bit 63 serves them all; without the first test a UInt64
// of 2^63 or more would look negative.
bool ControlNumber::isNegativeInteger() const { return traits(kind_).isSigned && static_cast<std::int64_t>(bits_) < 0; }

double ControlNumber::real() const {
  if (kind_ == NumericKind::Double) return std::bit_cast<double>(bits_);
  return std::bit_cast<float>(static_cast<std::uint32_t>(bits_));
}

ControlNumber ControlNumber::convertedTo(NumericKind kind) const {
  return kind == kind_ ? *this : traits(kind).convert(*this);
}

ControlNumber ControlNumber::read(ByteReader& reader, NumericKind kind) {
  return fromBits(reader.number(widthOf(kind)), kind);
}

void ControlNumber::write(ByteWriter& writer, NumericKind kind) const {
  writer.number(convertedTo(kind).bits_, widthOf(kind));
}

OptionalNumber ControlNumber::fromPlist(const Plist& entry) {
  // The double only shows that the entry is a number, and its sign. Integers are read again at 64
  // bits, since a double would round 2^53 + 1 to 2^53.
  const auto number = entry.number<double>();
  if (!number) return std::nullopt;
  if (entry.isFloat()) return *number;
  return *number < 0 ? ControlNumber(entry.numberOr<std::int64_t>()) : ControlNumber(entry.numberOr<std::uint64_t>());
}

Plist ControlNumber::toPlist() const {
  if (isFloat()) return real();
  return traits(kind_).isSigned ? Plist(as<std::int64_t>()) : Plist(bits_);
}

OptionalNumber ControlNumber::fromText(std::string_view text, NumericKind kind) {
  if (kind >= NumericKind::Float) {
    if (const auto number = scanReal(text)) return ControlNumber(*number).convertedTo(kind);
  } else if (const auto bits = scanHex64(text)) {
    return fromBits(*bits, kind);
  }
  return std::nullopt;
}

std::string ControlNumber::toText(NumericKind kind) const {
  const ControlNumber number = convertedTo(kind);
  return number.isFloat() ? formatted("%f", number.real()) : field::hexDigits(number.bits_, widthOf(kind));
}

std::string ControlNumber::description() const {
  // Widened to double, 0.1F would print as 0.10000000149011612 instead of 0.1.
  if (kind_ == NumericKind::Float) return shortestText(as<float>());
  if (kind_ == NumericKind::Double) return shortestText(real());
  return isNegativeInteger() ? std::to_string(as<std::int64_t>()) : std::to_string(bits_);
}

bool ControlNumber::operator==(const ControlNumber& other) const {
  if (isFloat() && other.isFloat()) return real() == other.real() || (std::isnan(real()) && std::isnan(other.real()));
  // One swap puts the integer on the left. The integer 2^53 + 1 and the double 2^53 agree as
  // doubles, but the double converts back to 2^53, so they differ.
  if (isFloat()) return other == *this;
  // An integer and a float must each convert to the other, since either conversion may round.
  if (other.isFloat()) return as<double>() == other.real() && bits_ == other.convertedTo(kind_).bits_;
  // The bits alone would make an Int8 of -1 equal to the largest UInt64, as both are all ones.
  return bits_ == other.bits_ && isNegativeInteger() == other.isNegativeInteger();
}

std::uint32_t ControlNumber::hash() const {
  // Equal numbers of different kinds must hash alike, so all go through double; large integers
  // that round to the same double merely collide.
  const auto value = as<double>();
  if (value == 0 || std::isnan(value)) return 0;  // Each has several bit patterns.
  return field::Codec<std::uint64_t>::hash(std::bit_cast<std::uint64_t>(value));
}

}  // namespace kelvane
