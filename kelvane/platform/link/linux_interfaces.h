#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kelvane/platform/link/frame.h"

// What Linux says of its network interfaces. None of it needs a privilege or sends a frame.

namespace kelvane::driver {

struct LinuxInterface {
  int index = 0;
  std::string name;
  MAC macAddress = 0;
};

/// The Ethernet and Wi-Fi interfaces, by rising index. Nothing if they cannot be listed.
std::optional<std::vector<LinuxInterface>> linuxInterfaces();

/// Bits per second; 0 when unknown.
std::uint64_t linuxLinkSpeed(const std::string& name);

bool isLinuxWiFi(const std::string& name);

/// Calls `changed` once before it returns and then, on a thread of its own for the life of the process, whenever an
/// interface has come, gone or changed.
void watchLinuxInterfaces(std::function<void()> changed);

}  // namespace kelvane::driver
