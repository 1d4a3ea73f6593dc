#pragma once

#include <cinttypes>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "kelvane/platform/bytes.h"

// Text in the library is UTF-8, and nothing here depends on the C locale.

namespace kelvane {

/// Text that may be absent, which is not the same as empty.
using OptionalString = std::optional<std::string>;

/// printf into a string.
[[gnu::format(printf, 1, 2)]] std::string formatted(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string formattedList(const char* format, std::va_list arguments);
[[gnu::format(printf, 2, 3)]] void appendFormat(std::string& text, const char* format, ...);

/// An argument for %s: the text, or "(null)".
inline const char* orNull(const OptionalString& text) { return text ? text->c_str() : "(null)"; }

/// The name of a class without its namespace, as descriptions and queue labels show it.
std::string className(const std::type_info& type);

/// `text` without the white space at either end.
std::string_view trimmed(std::string_view text);

/// Whether `text` holds nothing but hexadecimal digits.
bool isHexadecimal(std::string_view text);

/// Whether `text` is one hexadecimal number, with or without "0x", and nothing else but white space around it.
bool isHexNumber(std::string_view text);

// The scanners skip leading white space, read the number that follows and ignore the rest. They give nothing if no
// digit follows, and the nearest value if the number is out of range.

/// Hexadecimal digits of either case, with or without "0x".
std::optional<std::uint64_t> scanHex64(std::string_view text);
std::optional<std::uint32_t> scanHex32(std::string_view text);
std::optional<std::int64_t> scanInteger(std::string_view text);
std::optional<double> scanDouble(std::string_view text);

std::string encodeBase64(ByteView data);

/// Nothing unless `text` is Base64; characters outside its alphabet are passed over.
std::optional<Bytes> decodeBase64(std::string_view text);

bool isValidUTF8(std::string_view text);

/// The number of code points.
std::size_t countCharacters(std::string_view text);

/// The longest start of `text` that has at most `limit` bytes and does not split a character.
std::string_view cutUTF8(std::string_view text, std::size_t limit);

/// The text in a zero-padded field: the bytes before the first zero. Nothing if they are not UTF-8.
OptionalString textFromField(ByteView field);

/// Writes a field of `size` bytes: `text`, cut at a character boundary and padded with zeros.
void writeTextField(ByteWriter& writer, std::string_view text, std::size_t size);

/// Compares ASCII letters without regard to case.
bool equalIgnoringCase(std::string_view a, std::string_view b);

inline ByteView bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view textOf(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

}  // namespace kelvane
