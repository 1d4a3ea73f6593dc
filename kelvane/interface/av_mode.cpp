// What `AVBInterface` reads from the network configuration, and changes in it.

#include <optional>

#include "kelvane/interface/interface.h"
#include "kelvane/platform/log.h"
#include "kelvane/platform/network_configuration.h"

namespace kelvane {
namespace {

constexpr std::string_view kClientName = "varnuco.Kelvane";
constexpr std::string_view kDisplayNameClientName = "varnuco.Kelvane.AVBInterface";

// Absent unless the interface is AV capable.
std::optional<bool> avCapabilityOf(const std::optional<NetworkPreferences>& preferences, std::string_view name) {
  const auto service = preferences ? preferences->serviceForInterface(name) : std::nullopt;
  return service ? service->avCapability : std::nullopt;
}

std::optional<Authorization> authorize() {
  const auto authorization = Authorization::create();
  if (authorization) return *authorization;
  logDefault("Creating the authorisation failed: status = %u\n", authorization.error());
  return std::nullopt;
}

bool reportStep(const char* step, bool succeeded) {
  logConsole("%s returned %s\n", step, succeeded ? "YES" : "NO");
  return succeeded;
}

bool switchAVMode(std::string_view name, bool enabled) {
  auto preferences = NetworkPreferences::open(kClientName, authorize());
  if (!preferences || !avCapabilityOf(preferences, name).has_value()) return false;

  const char* attempt = enabled ? "attempting to enable AV mode" : "attempting to disable AV mode";
  const bool set = reportStep(attempt, preferences->setAVCapability(name, enabled));
  const bool committed = reportStep("commit changes", preferences->commitChanges());
  const bool applied = reportStep("apply changes", preferences->applyChanges());
  return set && committed && applied;
}

}  // namespace

bool AVBInterface::isAVBCapableInterfaceNamed(std::string_view name) {
  return avCapabilityOf(NetworkPreferences::open(kClientName), name).has_value();
}

bool AVBInterface::isAVBEnabledOnInterfaceNamed(std::string_view name) {
  return avCapabilityOf(NetworkPreferences::open(kClientName), name).value_or(false);
}

bool AVBInterface::enableAVBOnInterfaceNamed(std::string_view name) { return switchAVMode(name, true); }

bool AVBInterface::disableAVBOnInterfaceNamed(std::string_view name) { return switchAVMode(name, false); }

std::string AVBInterface::localizedDisplayNameForInterfaceNamed(std::string_view name) {
  const auto preferences = NetworkPreferences::open(kDisplayNameClientName);
  const auto service = preferences ? preferences->serviceForInterface(name) : std::nullopt;
  return service && service->localizedDisplayName ? *service->localizedDisplayName : std::string(name);
}

}  // namespace kelvane
