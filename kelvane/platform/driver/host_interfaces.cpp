#include "kelvane/platform/driver/host_interfaces.h"

#include <algorithm>
#include <map>

#include "kelvane/platform/driver/driver.h"
#include "kelvane/platform/link/linux_interfaces.h"
#include "kelvane/platform/link/packet_link.h"

namespace kelvane::driver {
namespace {

using AdaptersByIndex = std::map<int, std::shared_ptr<Adapter>>;

// An interface that has been renamed counts as gone, and arrives again.
void removeDeparted(Driver& driver, AdaptersByIndex& adapters, const std::vector<LinuxInterface>& present) {
  std::erase_if(adapters, [&](const auto& entry) {
    const auto interface = std::ranges::find(present, entry.first, &LinuxInterface::index);
    const bool gone = interface == present.end() || interface->name != entry.second->name();
    if (gone) driver.removeAdapter(*entry.second);
    return gone;
  });
}

void addOrUpdate(Driver& driver, AdaptersByIndex& adapters, const LinuxInterface& interface) {
  const std::uint64_t linkSpeed = linuxLinkSpeed(interface.name);
  if (const auto known = adapters.find(interface.index); known != adapters.end()) {
    known->second->update(interface.macAddress, linkSpeed);
    return;
  }
  AdapterDescription description{.name = interface.name,
                                 .macAddress = interface.macAddress,
                                 .linkSpeed = linkSpeed,
                                 .wiFi = isLinuxWiFi(interface.name)};
  const auto adapter = Adapter::create(std::move(description), makePacketLink(interface.index, interface.name));
  if (driver.addAdapter(adapter)) adapters[interface.index] = adapter;
}

}  // namespace

void followHostInterfaces(Driver& driver) {
  watchLinuxInterfaces([&driver, adapters = AdaptersByIndex()]() mutable {
    const auto present = linuxInterfaces();
    if (!present) return;
    removeDeparted(driver, adapters, *present);
    for (const LinuxInterface& interface : *present) addOrUpdate(driver, adapters, interface);
  });
}

}  // namespace kelvane::driver
