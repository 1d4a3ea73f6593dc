/*
 * Formats numbers for debug text, caps the entry counts of lists that outgrow their room, and
 * instantiates the common value rows.
 */
#include "kelvane/model/core/fields.h"

#include "kelvane/platform/log.h"

namespace kelvane::field {

// `width` counts bytes, two digits each. Digits fill from the right, so 0x1f at width 2 gives
// "001f"; higher bits are dropped.
std::string hexDigits(std::uint64_t value, std::size_t width) {
  std::string digits(2 * width, '0');
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit, value >>= 4) {
    *digit = "0123456789abcdef"[value & 0xf];
  }
  return digits;
}

std::string showNumber(std::uint64_t value, std::size_t width, Style style) {
  if (style == Style::Decimal) return std::to_string(value);
  if (style == Style::Nanoseconds) return std::to_string(value) + "ns";
  if (style == Style::PaddedDecimal) return formatted("0x%08" PRIu64, value);
  return "0x" + hexDigits(value, width);
}

std::size_t truncatedCount(std::size_t count, std::size_t limit, TooMany words, std::uint16_t descriptorIndex) {
  if (count <= limit) return count;
  // String views need not end in a null, which `%s` requires, hence the copies.
  logDefault("%s Descriptor 0x%04hx has too many %s (%zu > %zu) truncating", std::string(words.descriptor).c_str(),
             descriptorIndex, std::string(words.entries).c_str(), count, limit);
  return limit;
}

// Pairs with the header's `extern template` lines; a type listed only there can fail to link.
template class Value<std::uint8_t>;
template class Value<std::uint16_t>;
template class Value<std::uint32_t>;
template class Value<std::uint64_t>;
template class Value<DescriptorType>;
template class Value<OptionalString>;

}  // namespace kelvane::field
