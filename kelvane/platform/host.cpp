#include "kelvane/platform/internal/host.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "kelvane/platform/link/linux_interfaces.h"

namespace kelvane::host {
namespace {

constexpr std::uint64_t kLocallyAdministered = 0x020000000000;

utsname systemNames() {
  utsname names{};
  uname(&names);
  return names;
}

OptionalString firstLineOf(const char* path) {
  std::string line;
  std::getline(std::ifstream(path), line);
  line.resize(std::min(line.find('\0'), line.find_last_not_of(' ') + 1));
  return line.empty() ? OptionalString() : line;
}

std::uint64_t chooseMACAddress() {
  std::optional<std::uint64_t> local;
  for (const auto& interface : driver::linuxInterfaces().value_or(std::vector<driver::LinuxInterface>())) {
    if (interface.macAddress == 0) continue;
    if ((interface.macAddress & kLocallyAdministered) == 0) return interface.macAddress;
    if (!local) local = interface.macAddress;
  }
  if (local) return *local;

  constexpr std::uint64_t kBelowFirstByte = 0xFFFFFFFFFF;
  std::random_device source;
  return kLocallyAdministered | std::uniform_int_distribution<std::uint64_t>(0, kBelowFirstByte)(source);
}

}  // namespace

std::string name() { return systemNames().nodename; }

std::string operatingSystemVersion() {
  const utsname names = systemNames();
  return formatted("%s %s", names.sysname, names.release);
}

OptionalString model() {
  const OptionalString product = firstLineOf("/sys/class/dmi/id/product_name");
  return product ? product : firstLineOf("/sys/firmware/devicetree/base/model");
}

std::int32_t processID() { return getpid(); }

std::uint64_t macAddress() {
  static const std::uint64_t address = chooseMACAddress();
  return address;
}

}  // namespace kelvane::host
