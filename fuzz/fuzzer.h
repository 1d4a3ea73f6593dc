#pragma once

#include <algorithm>
#include <cstdint>
#include <source_location>
#include <vector>

#include "kelvane/platform/bytes.h"

// What the fuzz targets share. An input is a list of steps, which the mutator inserts, removes, repeats and damages one
// at a time. In a file each step is its kind, a 16-bit length and its bytes.

namespace kelvane::fuzz {

struct Step {
  /// `kind` is one of the target's own enumeration. Regression inputs depend on its numbers, so add to its end only.
  template <class Kind>
  Step(Kind kind, Bytes bytes) : kind(static_cast<std::uint8_t>(kind)), bytes(std::move(bytes)) {}

  std::uint8_t kind;
  Bytes bytes;
};

using Input = std::vector<Step>;

bool has(const Input& input, auto kind) {
  return std::ranges::count(input, static_cast<std::uint8_t>(kind), &Step::kind) > 0;
}

// Each target defines these two.

/// Valid inputs to start from. The mutator also takes from them the steps that it inserts.
std::vector<Input> seeds();

/// Carries the steps out from a fresh state, passing over those of an unknown kind.
void run(const Input& input);

/// Ends the process, as a finding, unless `holds`.
void check(bool holds, const char* what, std::source_location where = std::source_location::current());

/// Big-endian numbers, each as wide as its type, and then `rest`.
template <WireScalar... Numbers>
Bytes packed(ByteView rest, Numbers... numbers) {
  Bytes bytes((sizeof numbers + ... + rest.size()));
  ByteWriter writer(bytes);
  (writer.write(numbers), ...);
  writer.bytes(rest);
  return bytes;
}

/// Overwrites `bytes` from `offset` on, and lengthens them if need be.
void patch(Bytes& bytes, std::size_t offset, ByteView replacement);

}  // namespace kelvane::fuzz
