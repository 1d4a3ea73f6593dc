/*
 * Turns hexadecimal text into bytes, one group at a time, and throws on a group that is not whole
 * pairs of digits.
 */
#include "tests/support/hex.h"

#include <sstream>
#include <stdexcept>
#include <string>

namespace kelvane::test {

Bytes hex(std::string_view text) {
  Bytes bytes;
  std::istringstream groups{std::string(text)};
  for (std::string group; groups >> group;) {
    const auto star = group.find('*');
    // Without a star, `find` gives npos and `substr` takes the whole group.
    const std::string digits = group.substr(0, star);
    if (digits.size() % 2 != 0 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      throw std::invalid_argument("not bytes: " + group);
    }
    // "0102*3" gives six bytes, and a count of 0 gives none.
    for (int times = star == std::string::npos ? 1 : std::stoi(group.substr(star + 1)); times > 0; --times) {
      for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
      }
    }
  }
  return bytes;
}

}  // namespace kelvane::test
