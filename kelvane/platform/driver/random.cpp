#include "kelvane/platform/driver/random.h"

#include <random>

namespace kelvane::driver {

// Asked for a few times a second at most. A seeded generator would give forked processes the same numbers.
std::uint64_t randomBelow(std::uint64_t limit) {
  std::random_device device;
  return std::uniform_int_distribution<std::uint64_t>(0, limit - 1)(device);
}

Duration randomDuration(Duration shortest, Duration longest) {
  return shortest + Duration(randomBelow(static_cast<std::uint64_t>((longest - shortest).count())));
}

}  // namespace kelvane::driver
