#include "kelvane/platform/network_configuration.h"

#include <mutex>

#include "kelvane/platform/driver/driver.h"

namespace kelvane {
namespace {

using driver::Driver;

constinit std::mutex faultsMutex;
constinit NetworkConfigurationFaults currentFaults;

NetworkConfigurationFaults faults() {
  const std::lock_guard lock(faultsMutex);
  return currentFaults;
}

}  // namespace

void setNetworkConfigurationFaults(NetworkConfigurationFaults faults) {
  const std::lock_guard lock(faultsMutex);
  currentFaults = faults;
}

std::expected<Authorization, std::uint32_t> Authorization::create() {
  if (const auto status = faults().authorizationStatus) return std::unexpected(*status);
  return Authorization();
}

std::optional<NetworkPreferences> NetworkPreferences::open(std::string_view /*clientName*/,
                                                           std::optional<Authorization> /*authorization*/) {
  if (faults().open) return std::nullopt;
  return NetworkPreferences();
}

std::optional<NetworkService> NetworkPreferences::serviceForInterface(std::string_view interfaceName) const {
  const auto adapter = Driver::shared().adapterNamed(interfaceName);
  if (!adapter) return std::nullopt;
  const driver::AdapterDescription& description = adapter->description();
  NetworkService service{.interfaceName = description.name};
  if (!description.displayName.empty()) service.localizedDisplayName = description.displayName;
  if (description.avCapable) service.avCapability = adapter->isAVEnabled();
  return service;
}

bool NetworkPreferences::setAVCapability(std::string_view interfaceName, bool enabled) {
  const auto adapter = Driver::shared().adapterNamed(interfaceName);
  if (faults().set || !adapter || !adapter->description().avCapable) return false;
  if (enabled && adapter->checkAccess() != KSReturn::Success) return false;
  set_[adapter->name()] = enabled;
  return true;
}

bool NetworkPreferences::commitChanges() {
  if (faults().commit) return false;
  for (const auto& [name, enabled] : std::exchange(set_, {})) committed_[name] = enabled;
  return true;
}

bool NetworkPreferences::applyChanges() {
  if (faults().apply) return false;
  for (const auto& [name, enabled] : std::exchange(committed_, {})) Driver::shared().setAVEnabled(name, enabled);
  return true;
}

}  // namespace kelvane
