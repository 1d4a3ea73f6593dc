#pragma once

#include <cstdint>
#include <string>

#include "kelvane/platform/text.h"

// Facts about the machine and the process.

namespace kelvane::host {

std::string name();

/// Such as "Linux 6.1.0".
std::string operatingSystemVersion();

/// The product name from the firmware or the device tree, if there is one. The registry's platform device has it too.
OptionalString model();

std::int32_t processID();

/// The address from which identifiers are derived, as a 48-bit number: that of the first Ethernet interface, a
/// maker's address being preferred to a local one, or a random local one if there is none. It never changes.
std::uint64_t macAddress();

}  // namespace kelvane::host
