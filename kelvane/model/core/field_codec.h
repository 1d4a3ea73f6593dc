#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "kelvane/model/core/field_list.h"

namespace kelvane::field {

/// How a number shows in debug text.
enum class Style {
  Hex,           ///< "0x" and as many digits as the field is wide.
  Decimal,       ///< "%u"
  Nanoseconds,   ///< "%uns"
  PaddedDecimal  ///< "0x%08u", as latencies have always been shown.
};

/// Every form of one value of type `T`. The readers give nothing where there is no such value.
///
///     size(), read(reader), write(writer, value)           the wire form
///     fromPlist(entry), toPlist(value)
///     fromXML(element), toXML(value)                       the element's name is the row's to set
///     equal(a, b), hash(value)
///     show(value, style)  or  dump(value, indentation)     debug text: the rest of a line, or whole lines
///
/// Specialise it to use another type in a row.
template <class T>
struct Codec;

/// `width` bytes as lower-case hexadecimal digits.
std::string hexDigits(std::uint64_t value, std::size_t width);
std::string showNumber(std::uint64_t value, std::size_t width, Style style);

template <class T>
  requires(std::integral<T> || std::is_enum_v<T>)
struct Codec<T> {
  using Bits = detail::Unsigned<sizeof(T)>;
  using Number = std::conditional_t<std::is_enum_v<T>, Bits, T>;

  static std::size_t size() { return sizeof(T); }
  static std::optional<T> read(ByteReader& reader) { return reader.read<T>(); }
  static void write(ByteWriter& writer, T value) { writer.write(value); }

  static std::optional<T> fromPlist(const Plist& entry) { return narrowed(entry.number<Number>()); }
  static Plist toPlist(T value) { return static_cast<Number>(value); }

  static std::optional<T> fromXML(const XMLElement& element) {
    if constexpr (sizeof(T) > sizeof(std::uint32_t)) {
      return narrowed(scanHex64(element.text));
    } else {
      return narrowed(scanHex32(element.text));
    }
  }
  static XMLElement toXML(T value) { return {"", hexDigits(bits(value), sizeof(T))}; }

  static bool equal(T a, T b) { return a == b; }
  static std::uint32_t hash(T value) { return static_cast<std::uint32_t>(bits(value) ^ bits(value) >> 32); }
  static std::string show(T value, Style style) { return showNumber(bits(value), sizeof(T), style); }

 private:
  static std::uint64_t bits(T value) { return static_cast<Bits>(value); }

  template <class Wide>
  static std::optional<T> narrowed(std::optional<Wide> number) {
    return number ? std::optional(static_cast<T>(static_cast<Number>(*number))) : std::nullopt;
  }
};

/// Text in a 64-byte field.
template <>
struct Codec<std::string> {
  static std::size_t size() { return kDescriptorTextLength; }
  static OptionalString read(ByteReader& reader) { return textFromField(reader.bytes(size())); }
  static void write(ByteWriter& writer, const std::string& text) { writeTextField(writer, text, size()); }
  static OptionalString fromPlist(const Plist& entry) { return entry.optionalString(); }
  static Plist toPlist(const std::string& text) { return text; }
  static OptionalString fromXML(const XMLElement& element) { return element.text.str(); }
  static XMLElement toXML(const std::string& text) { return {"", text}; }
  static bool equal(const std::string& a, const std::string& b) { return a == b; }
  static std::uint32_t hash(const std::string& text) {
    return static_cast<std::uint32_t>(std::hash<std::string>()(text));
  }
  static std::string show(const std::string& text, Style /*style*/) { return text; }
};

/// A value of the model that knows its own forms: one packed `word()` on the wire, or a record's fields. One that
/// refuses its entry keeps its initial value.
template <std::derived_from<AVB17221AEMObject> T>
struct Codec<T> {
  static constexpr bool kIsWord = requires { typename T::Word; };

  static std::size_t size() {
    if constexpr (kIsWord) {
      return sizeof(typename T::Word);
    } else {
      return T().fields().fixedLength();
    }
  }

  static std::optional<T> read(ByteReader& reader) {
    if constexpr (kIsWord) {
      return T(reader.read<typename T::Word>());
    } else {
      T value;
      value.fields().readWire(value, reader.bytes(size()));
      return value;
    }
  }

  static void write(ByteWriter& writer, const T& value) {
    if constexpr (kIsWord) {
      writer.write(value.word());
    } else {
      value.fields().writeWire(value, writer.reserve(size()));
    }
  }

  static std::optional<T> fromPlist(const Plist& entry) {
    T value;
    value.updateWithPlistEntry(entry);
    return value;
  }
  static Plist toPlist(const T& value) { return value.plistRepresentation(); }

  static std::optional<T> fromXML(const XMLElement& element) {
    T value;
    value.updateWithXML(element);
    return value;
  }
  static XMLElement toXML(const T& value) { return value.xmlRepresentation(); }

  static bool equal(const T& a, const T& b) { return a.isEqual(b); }
  static std::uint32_t hash(const T& value) { return value.hash(); }
  static std::string dump(const T& value, std::string_view indentation) {
    return value.debugLogStringWithIndentation(indentation);
  }
};

/// Whether a type's debug text is the rest of a line.
template <class T>
concept ShownInLine = requires(const T& value) { Codec<T>::show(value, Style::Hex); };

}  // namespace kelvane::field
