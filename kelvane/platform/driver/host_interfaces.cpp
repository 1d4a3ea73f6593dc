#include "kelvane/platform/driver/host_interfaces.h"

#include <algorithm>
#include <map>
#include <set>

#include "kelvane/platform/driver/driver.h"
#include "kelvane/platform/link/linux_interfaces.h"
#include "kelvane/platform/link/packet_link.h"

namespace kelvane::driver {
namespace {

// Keeps the driver's adapters in step with Linux. One thread at a time calls it.
class HostInterfaces {
 public:
  explicit HostInterfaces(Driver& driver) : driver_(driver) {}

  void lookAgain() {
    const auto present = linuxInterfaces();
    if (!present) return;
    removeDeparted(*present);
    for (const LinuxInterface& interface : *present) addOrUpdate(interface);
  }

 private:
  // An interface that has been renamed counts as gone, and arrives again.
  void removeDeparted(const std::vector<LinuxInterface>& present) {
    std::erase_if(adapters_, [&](const auto& entry) {
      const auto& [index, adapter] = entry;
      const auto interface = std::ranges::find(present, index, &LinuxInterface::index);
      if (interface != present.end() && interface->name == adapter->name()) return false;
      driver_.removeAdapter(*adapter);
      if (adapter->isAVEnabled()) departedInAVMode_.insert(adapter->name());
      return true;
    });
  }

  void addOrUpdate(const LinuxInterface& interface) {
    const std::uint64_t linkSpeed = linuxLinkSpeed(interface.name);
    if (const auto known = adapters_.find(interface.index); known != adapters_.end()) {
      known->second->update(interface.macAddress, linkSpeed);
      return;
    }
    AdapterDescription description{.name = interface.name,
                                   .macAddress = interface.macAddress,
                                   .linkSpeed = linkSpeed,
                                   .wiFi = isLinuxWiFi(interface.name),
                                   .avEnabled = departedInAVMode_.erase(interface.name) > 0};
    const auto adapter = Adapter::create(std::move(description), makePacketLink(interface.index, interface.name));
    if (driver_.addAdapter(adapter)) adapters_[interface.index] = adapter;
  }

  Driver& driver_;
  std::map<int, std::shared_ptr<Adapter>> adapters_;  // By interface index.

  // These come back with AV mode on. Clients look at it on arrival, so switching it on again would be too late.
  std::set<std::string> departedInAVMode_;
};

}  // namespace

void followHostInterfaces(Driver& driver) {
  watchLinuxInterfaces([interfaces = HostInterfaces(driver)]() mutable { interfaces.lookAgain(); });
}

}  // namespace kelvane::driver
