#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "kelvane/platform/bytes.h"
#include "kelvane/platform/flat_map.h"

namespace kelvane {

/// Converts a floating-point number to any arithmetic type in a defined way. For integers: towards zero, the nearest
/// value when out of range, and 0 for NaN.
template <class T>
  requires std::is_arithmetic_v<T>
T saturatingCast(double value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value != 0;
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(value);  // IEEE 754 overflows to infinity.
  } else {
    using Limits = std::numeric_limits<T>;
    if (value != value) return 0;
    if (value <= static_cast<double>(Limits::min())) return Limits::min();
    return value >= static_cast<double>(Limits::max()) ? Limits::max() : static_cast<T>(value);
  }
}

/// A property-list value: null, a boolean, a number, text, data, an array or a dictionary. Copies are deep.
///
///     Plist jack = Plist::Dictionary{{"jack_type", 3}, {"controls", Plist::Array{}}};
///     auto type = jack["jack_type"].numberOr<std::uint16_t>();
///     for (const Plist& control : jack["controls"].elements()) ...
///
/// Reading never fails: a missing key gives null, and a value of the wrong kind counts as absent.
class Plist {
 public:
  using Array = std::vector<Plist>;
  using Dictionary = FlatMap<std::string, Plist>;

  // NOLINTBEGIN(google-explicit-constructor): literals should read as values.
  Plist();
  Plist(std::same_as<bool> auto value) : Plist(Scalar(value)) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Plist(T value) : Plist(Scalar(std::conditional_t<std::is_signed_v<T>, std::int64_t, std::uint64_t>{value})) {}
  Plist(std::floating_point auto value) : Plist(Scalar(static_cast<double>(value))) {}
  Plist(const char* text);
  Plist(std::string_view text);
  Plist(std::string text);
  Plist(Bytes data);
  Plist(Array elements);
  Plist(Dictionary entries);
  // NOLINTEND(google-explicit-constructor)

  Plist(const Plist& other);
  Plist(Plist&& other) noexcept;
  Plist& operator=(const Plist& other);
  Plist& operator=(Plist&& other) noexcept;
  ~Plist();

  bool isNull() const;
  /// True for booleans too.
  bool isNumber() const;
  bool isBoolean() const;
  bool isFloat() const;
  bool isString() const { return string() != nullptr; }
  bool isData() const { return data() != nullptr; }
  bool isArray() const { return array() != nullptr; }
  bool isDictionary() const { return dictionary() != nullptr; }

  /// Any number or boolean as a `T`. Integers keep their low bits; floats convert by `saturatingCast`.
  template <class T>
  std::optional<T> number() const {
    const Scalar* value = scalar();
    if (!value) return std::nullopt;
    if (const auto* real = std::get_if<double>(value)) return saturatingCast<T>(*real);
    if (const auto* integer = std::get_if<std::int64_t>(value)) return static_cast<T>(*integer);
    if (const auto* natural = std::get_if<std::uint64_t>(value)) return static_cast<T>(*natural);
    return static_cast<T>(std::get<bool>(*value));
  }

  template <class T>
  T numberOr(T fallback = {}) const {
    return number<T>().value_or(fallback);
  }

  // Null for a value of another kind.
  const std::string* string() const;
  const Bytes* data() const;
  const Array* array() const;
  Array* array();
  const Dictionary* dictionary() const;
  Dictionary* dictionary();

  /// A copy of the text, if this is text.
  std::optional<std::string> optionalString() const;

  /// An array's elements; none for anything else.
  std::span<const Plist> elements() const;

  /// The value under `key`, or null.
  const Plist& operator[](std::string_view key) const;
  /// The element at `position`, or null.
  const Plist& at(std::size_t position) const;
  bool contains(std::string_view key) const { return !(*this)[key].isNull(); }

  /// Stores `value` under `key`, first becoming a dictionary if need be. A null value removes the key.
  void set(std::string_view key, Plist value);
  /// Appends `value`, first becoming an array if need be.
  void append(Plist value);

  /// One line for logs and test failures; not a storage format.
  std::string description() const;

  /// Numbers are equal when their values are, whatever their kinds.
  bool operator==(const Plist& other) const;

 private:
  using Scalar = std::variant<bool, std::int64_t, std::uint64_t, double>;

  explicit Plist(Scalar value);
  const Scalar* scalar() const;

  std::variant<std::monostate, Scalar, std::string, Bytes, Array, Dictionary> value_;
};

}  // namespace kelvane
