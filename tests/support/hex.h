#pragma once

#include <string_view>

#include "kelvane/platform/bytes.h"

namespace kelvane::test {

/// Bytes written by hand: pairs of hexadecimal digits, grouped by white space at will. "00*64" repeats a group.
Bytes hex(std::string_view text);

}  // namespace kelvane::test
