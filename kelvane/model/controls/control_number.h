#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "kelvane/model/controls/control_value_type.h"
#include "kelvane/platform/bytes.h"
#include "kelvane/platform/plist.h"

namespace kelvane {

/// The kinds of number in control values, in the order in which each family numbers its types.
enum class NumericKind : std::uint8_t { Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Float, Double };

/// The kind of `type`; nothing unless that is of `family`.
std::optional<NumericKind> numericKindOf(ControlValueType type, ControlValueType family);

/// In bytes; 0 for no kind.
std::size_t widthOf(std::optional<NumericKind> kind);

/// A number of one of the ten kinds. Any C++ number converts to one, and keeps its kind.
///
///     gain->setCurrentValue(-6.0F);
///     auto percent = volume->currentValue()->as<int>();
class ControlNumber {
 public:
  constexpr ControlNumber() = default;

  // NOLINTBEGIN(google-explicit-constructor)
  template <std::integral T>
  constexpr ControlNumber(T value)
      : kind_(static_cast<NumericKind>(2 * std::countr_zero(sizeof(T)) + (std::is_signed_v<T> ? 0 : 1))),
        bits_(static_cast<std::uint64_t>(value)) {}
  constexpr ControlNumber(float value) : kind_(NumericKind::Float), bits_(std::bit_cast<std::uint32_t>(value)) {}
  constexpr ControlNumber(double value) : kind_(NumericKind::Double), bits_(std::bit_cast<std::uint64_t>(value)) {}
  // NOLINTEND(google-explicit-constructor)

  NumericKind kind() const { return kind_; }

  /// Integers keep their low bits, as in a cast; floats convert by `saturatingCast`.
  template <class T>
    requires std::is_arithmetic_v<T>
  T as() const {
    if (isFloat()) return saturatingCast<T>(real());
    return isNegativeInteger() ? static_cast<T>(static_cast<std::int64_t>(bits_)) : static_cast<T>(bits_);
  }

  /// The same conversion, for a kind known only at run time.
  ControlNumber convertedTo(NumericKind kind) const;

  static ControlNumber read(ByteReader& reader, NumericKind kind);
  void write(ByteWriter& writer, NumericKind kind) const;

  /// A property list holds the number as it is, whatever the kind of the value around it.
  static std::optional<ControlNumber> fromPlist(const Plist& entry);
  Plist toPlist() const;

  /// In XML, integers are their bits in hexadecimal and floats have six decimals.
  static std::optional<ControlNumber> fromText(std::string_view text, NumericKind kind);
  std::string toText(NumericKind kind) const;

  /// In decimal.
  std::string description() const;

  /// Numbers are equal when their values are, whatever their kinds. So that a copy always equals its original, so are
  /// two NaNs.
  bool operator==(const ControlNumber& other) const;
  std::uint32_t hash() const;

 private:
  static ControlNumber fromBits(std::uint64_t bits, NumericKind kind);

  bool isFloat() const { return kind_ >= NumericKind::Float; }
  bool isNegativeInteger() const;
  double real() const;

  NumericKind kind_ = NumericKind::Int32;
  std::uint64_t bits_ = 0;  // An integer extended to 64 bits, or a float's IEEE 754 pattern.
};

/// A number that may be absent. An absent one is written as 0.
using OptionalNumber = std::optional<ControlNumber>;

}  // namespace kelvane
