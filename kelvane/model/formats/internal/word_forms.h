#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelvane/model/core/object.h"
#include "kelvane/platform/text.h"

// What the copies, serial forms and texts of the format values have in common. Not for clients.

namespace kelvane::detail {

template <class Format>
std::shared_ptr<Format> copyOf(const Format& format) {
  return std::make_shared<Format>(format);
}

/// An element whose text is `value` in as many hexadecimal digits as its type has.
template <class Word>
XMLElement hexElement(std::string_view name, Word value) {
  return {name, formatted("%0*" PRIx64, static_cast<int>(2 * sizeof(Word)), std::uint64_t{value})};
}

/// The low bits of the hexadecimal text of `element`; nothing if it has none or is not called `name`.
template <class Word>
std::optional<Word> scanElement(const XMLElement& element, std::string_view name) {
  if (element.name != name) return std::nullopt;
  if constexpr (sizeof(Word) > sizeof(std::uint32_t)) {
    return scanHex64(element.text);
  } else {
    return scanHex32(element.text);
  }
}

/// Likewise for an element that has another name when it holds a descriptor's current value.
template <class Word>
std::optional<Word> scanElement(const XMLElement& element, std::string_view name, std::string_view currentName) {
  return scanElement<Word>(element, element.name == currentName ? currentName : name);
}

/// The last of the children called `name` that scans, or else `fallback`.
template <class Word>
Word scanChild(const XMLElement& element, std::string_view name, Word fallback) {
  for (const XMLElement& child : element.children) fallback = scanElement<Word>(child, name).value_or(fallback);
  return fallback;
}

/// A heading and, one level deeper, its lines.
inline std::string debugText(std::string_view indentation, std::string_view heading,
                             std::initializer_list<std::string> lines = {}) {
  std::string text = std::string(indentation).append(heading).append(":\n");
  for (const std::string& line : lines) text.append(indented(indentation)).append(line).append("\n");
  return text;
}

/// The class and address of `object`, then `details`, in angle brackets.
inline std::string describe(const AVB17221AEMObject& object, const std::string& details) {
  return formatted("<%s(%p)%s>", className(typeid(object)).c_str(), static_cast<const void*>(&object), details.c_str());
}

}  // namespace kelvane::detail
