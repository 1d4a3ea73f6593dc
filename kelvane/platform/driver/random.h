#pragma once

#include <cstdint>

#include "kelvane/platform/clock.h"

// Chance for the protocols' timers and choices. It differs between processes, but is not fit for secrets.

namespace kelvane::driver {

/// A number from 0 up to, but not including, `limit`.
std::uint64_t randomBelow(std::uint64_t limit);

/// A duration from `shortest` up to, but not including, `longest`.
Duration randomDuration(Duration shortest, Duration longest);

}  // namespace kelvane::driver
