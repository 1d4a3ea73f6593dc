/*
 * Formats, scans, trims, encodes and checks text without regard to the locale the program has set.
 * The printf-style functions share one routine that measures the output and then appends it; that
 * routine and the fallback for extreme floating-point numbers put the thread in the "C" locale
 * meanwhile. The scanners strip white space and any sign they allow, let from_chars read the
 * digits and clamp what is out of range. The UTF-8 functions work on the bit patterns of single
 * bytes. Calls share no changing state.
 */
#include "kelvane/platform/text.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

namespace kelvane {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
constexpr std::string_view kBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/// Puts this thread in the "C" locale until the end of the scope, whatever the program has chosen.
class NeutralLocale {
 public:
  // uselocale affects the calling thread only and returns what was set before, which may be the
  // marker for the global locale; the destructor can hand that back too.
  NeutralLocale() : previous_(uselocale(neutral())) {}
  NeutralLocale(const NeutralLocale&) = delete;
  NeutralLocale& operator=(const NeutralLocale&) = delete;
  ~NeutralLocale() { uselocale(previous_); }

 private:
  static locale_t neutral() {
    // Made once, on first use, and never freed, since a scope on another thread may still have it
    // set.
    static auto* const locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
  }

  locale_t previous_;
};

bool isDigit(char character) { return character >= '0' && character <= '9'; }

// ASCII only, so the bytes of longer UTF-8 characters are compared exactly.
char lowerCase(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

/// Removes white space and a sign from the start of `text`, and says whether that was a minus.
bool takeSign(std::string_view& text) {
  // White space at the end goes too, but not any after the sign, so "- 5" yields no number.
  text = trimmed(text);
  const bool negative = text.starts_with('-');
  if (negative || text.starts_with('+')) text.remove_prefix(1);
  return negative;
}

std::optional<std::uint64_t> scanDigits(std::string_view text, int base) {
  // from_chars leaves the value alone when the number is too large.
  auto value = std::numeric_limits<std::uint64_t>::max();
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (result.ec == std::errc::invalid_argument) return std::nullopt;
  return value;
}

bool isContinuation(char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80; }

/// The length of the character that starts the non-empty `text`, or 0 if it is not well formed.
std::size_t characterLength(std::string_view text) {
  // Indexed by length, to reject characters written longer than necessary: C0 80 decodes to 0,
  // which is below 0x80. Lengths 0 and 1 return before the table is used.
  constexpr std::array<char32_t, 5> kSmallestOfLength{0, 0, 0x80, 0x800, 0x10000};
  constexpr char32_t kFirstSurrogate = 0xD800;
  constexpr char32_t kLastSurrogate = 0xDFFF;
  constexpr char32_t kLastCodePoint = 0x10FFFF;

  const auto lead = static_cast<std::uint8_t>(text.front());
  // The leading one bits give the length: 0xE2 is 11100010, so 3. A single one bit marks a
  // continuation byte, which cannot start a character.
  const auto length = static_cast<std::size_t>(std::countl_one(lead));
  if (length == 0) return 1;
  if (length == 1 || length >= kSmallestOfLength.size() || length > text.size()) return 0;
  // Keeps the lead's own bits. E2 82 AC gives 2, then 0x82, then 0x20AC, which is at least 0x800
  // and so well formed at length 3.
  char32_t point = lead & (0x7F >> length);
  for (const char byte : text.substr(1, length - 1)) {
    if (!isContinuation(byte)) return 0;
    point = point << 6 | (byte & 0x3F);
  }
  const bool surrogate = point >= kFirstSurrogate && point <= kLastSurrogate;
  return point >= kSmallestOfLength[length] && point <= kLastCodePoint && !surrogate ? length : 0;
}

[[gnu::format(printf, 2, 0)]] void appendList(std::string& text, const char* format, std::va_list arguments) {
  const NeutralLocale locale;
  std::va_list again;
  // The first vsnprintf uses up `arguments`, so the second pass needs a copy made beforehand.
  va_copy(again, arguments);
  // The arguments may point into `text`, so it changes only once they have been read.
  std::array<char, 256> buffer;
  // vsnprintf returns the full length even if the buffer is too small. An error is negative and
  // becomes 0, so nothing is appended.
  const auto size =
      static_cast<std::size_t>(std::max(std::vsnprintf(buffer.data(), buffer.size(), format, arguments), 0));
  // The terminator needs a byte as well: 255 characters fit in the buffer, 256 take the second
  // pass.
  if (size < buffer.size()) {
    text.append(buffer.data(), size);
  } else {
    std::string large(size, '\0');
    std::vsnprintf(large.data(), size + 1, format, again);
    text += large;
  }
  va_end(again);
}

}  // namespace

std::string formatted(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  std::string text = formattedList(format, arguments);
  va_end(arguments);
  return text;
}

std::string formattedList(const char* format, std::va_list arguments) {
  std::string text;
  appendList(text, format, arguments);
  return text;
}

void appendFormat(std::string& text, const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  appendList(text, format, arguments);
  va_end(arguments);
}

std::string className(const std::type_info& type) {
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr), &std::free);
  // Falls back on the mangled name. The view may point into `demangled`, so the result is copied
  // before that is freed.
  const std::string_view name = demangled ? demangled.get() : type.name();
  std::size_t start = 0;
  int depth = 0;  // Qualifiers inside template arguments stay.
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    // "kelvane::Box<kelvane::Surface>" becomes "Box<kelvane::Surface>".
    if (name[i] == ':' && depth == 0) start = i + 1;
  }
  return std::string(name.substr(start));
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

bool isHexNumber(std::string_view text) {
  text = trimmed(text);
  if (equalIgnoringCase(text.substr(0, 2), "0x")) text.remove_prefix(2);
  // isHexadecimal accepts empty text, so a lone "0x" has to be turned away here.
  return !text.empty() && isHexadecimal(text);
}

bool isHexadecimal(std::string_view text) {
  return text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

std::optional<std::uint64_t> scanHex64(std::string_view text) {
  text = trimmed(text);
  // Without digits after the prefix, the number is the 0 of "0x" itself: "0xg" gives 0.
  if (text.starts_with("0x") || text.starts_with("0X")) return scanDigits(text.substr(2), 16).value_or(0);
  return scanDigits(text, 16);
}

std::optional<std::uint32_t> scanHex32(std::string_view text) {
  const auto value = scanHex64(text);
  if (!value) return std::nullopt;
  // A cast alone would drop the high bits; 1FFFFFFFF gives 0xFFFFFFFF instead.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(*value, std::numeric_limits<std::uint32_t>::max()));
}

std::optional<std::int64_t> scanInteger(std::string_view text) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::int64_t>::max();
  const bool negative = takeSign(text);
  const auto magnitude = scanDigits(text, 10);
  if (!magnitude) return std::nullopt;
  // The negative side reaches one further, to 2^63. The minus is applied to an unsigned number,
  // where it cannot overflow, and the cast turns that into the smallest int64_t.
  return static_cast<std::int64_t>(negative ? -std::min(*magnitude, kLargest + 1) : std::min(*magnitude, kLargest));
}

std::optional<double> scanDouble(std::string_view text) {
  const bool negative = takeSign(text);
  const std::size_t firstDigit = text.starts_with('.') ? 1 : 0;
  // from_chars would also take "inf", "nan" or another minus, so a digit must come first, or
  // follow a leading point.
  if (firstDigit >= text.size() || !isDigit(text[firstDigit])) return std::nullopt;
  double magnitude = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (result.ec == std::errc::result_out_of_range) {
    // Only strtod tells too large from too small.
    const NeutralLocale locale;
    const std::string number(text.substr(0, static_cast<std::size_t>(result.ptr - text.data())));
    // Too large comes back as infinity and is cut to the largest finite number; too small stays at
    // or near zero.
    magnitude = std::min(std::strtod(number.c_str(), nullptr), std::numeric_limits<double>::max());
  }
  return negative ? -magnitude : magnitude;
}

std::string encodeBase64(ByteView data) {
  std::string text;
  text.reserve((data.size() + 2) / 3 * 4);
  for (ByteReader reader(data); reader.remaining() > 0;) {
    const std::size_t count = std::min<std::size_t>(reader.remaining(), 3);
    // Moves a short last group to the top of 24 bits: the single byte 4D becomes 4D0000, whose
    // first digits, 19 and 16, give "TQ==".
    const std::uint64_t group = reader.number(count) << 8 * (3 - count);
    for (std::size_t i = 0; i < 4; ++i) text += i <= count ? kBase64Digits[group >> 6 * (3 - i) & 0x3F] : '=';
  }
  return text;
}

std::optional<Bytes> decodeBase64(std::string_view text) {
  Bytes data;
  std::uint32_t bits = 0;
  std::size_t digits = 0;
  std::size_t padding = 0;
  for (const char character : text) {
    if (character == '=') {
      ++padding;
      continue;
    }
    const std::size_t digit = kBase64Digits.find(character);
    if (digit == std::string_view::npos) continue;
    if (padding > 0) return std::nullopt;
    // Older bits may run off the top, as a byte needs only the lowest 12. "TQ" gives 19 << 6 | 16
    // = 1232, and 1232 >> 4 is 4D again.
    bits = bits << 6 | static_cast<std::uint32_t>(digit);
    // Each digit but the first of a group completes a byte, and leaves 4, 2 or 0 bits over.
    if (const std::size_t place = digits++ % 4; place > 0) {
      data.push_back(static_cast<std::uint8_t>(bits >> 2 * (3 - place)));
    }
  }
  // Three pads would leave a group with one digit, which is too few bits for a byte.
  if (padding > 2 || (digits + padding) % 4 != 0) return std::nullopt;
  return data;
}

bool isValidUTF8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = characterLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::size_t countCharacters(std::string_view text) {
  return text.size() - static_cast<std::size_t>(std::ranges::count_if(text, isContinuation));
}

std::string_view cutUTF8(std::string_view text, std::size_t limit) {
  // Past this line `text[limit]` exists and is the first byte to be dropped. While it continues a
  // character the cut moves back: C3 A9 with a limit of 1 gives empty text.
  if (text.size() <= limit) return text;
  while (limit > 0 && isContinuation(text[limit])) --limit;
  return text.substr(0, limit);
}

OptionalString textFromField(ByteView field) {
  std::string_view text = textOf(field);
  text = text.substr(0, text.find('\0'));
  return isValidUTF8(text) ? OptionalString(text) : std::nullopt;
}

void writeTextField(ByteWriter& writer, std::string_view text, std::size_t size) {
  if (!writer.fits(size)) return writer.fail();
  text = cutUTF8(text, size);
  // Text that fills the field gets no zero after it; textFromField then takes the whole field.
  writer.bytes(bytesOf(text)).zeros(size - text.size());
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, lowerCase, lowerCase);
}

}  // namespace kelvane
