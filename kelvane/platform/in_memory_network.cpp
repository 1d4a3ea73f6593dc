#include "kelvane/platform/in_memory_network.h"

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

#include "kelvane/platform/driver/driver.h"
#include "kelvane/platform/link/segment.h"

namespace kelvane {
namespace {

using driver::Driver;

constexpr driver::MAC kLocalAddresses = 0x020000000000;

// Shared by the networks that exist side by side, so that their addresses differ too.
std::atomic<unsigned> networkCount = 0;
std::atomic<driver::MAC> addressesGiven = 0;

void collectServices(const ServiceHandle& service, std::string_view className, std::vector<ServiceHandle>& found) {
  if (service.conformsTo(className)) found.push_back(service);
  for (const ServiceHandle& child : service.children()) collectServices(child, className, found);
}

}  // namespace

struct InMemoryNetwork::State {
  struct Station {
    std::shared_ptr<driver::Adapter> adapter;
    std::shared_ptr<driver::SegmentLink> link;
  };

  std::optional<Station> stationNamed(std::string_view name) {
    const std::lock_guard lock(mutex);
    const auto entry = stations.find(name);
    return entry == stations.end() ? std::nullopt : std::optional(entry->second);
  }

  const std::shared_ptr<driver::Segment> segment = std::make_shared<driver::Segment>();
  std::mutex mutex;  // Guards the stations.
  std::map<std::string, Station, std::less<>> stations;
};

InMemoryNetwork::InMemoryNetwork() : state_(std::make_unique<State>()) {
  Driver::hideHost();
  if (networkCount++ == 0) addressesGiven = 0;
}

InMemoryNetwork::~InMemoryNetwork() {
  for (const auto& [name, station] : state_->stations) Driver::shared().removeAdapter(*station.adapter);
  setConditions({});
  --networkCount;
}

std::uint64_t InMemoryNetwork::addInterface(Interface interface) {
  if (interface.name.empty()) throw std::invalid_argument("interface name must be specified");
  const driver::MAC address = interface.macAddress != 0 ? interface.macAddress : kLocalAddresses + ++addressesGiven;
  const auto link = state_->segment->makeLink(address);
  const auto adapter = driver::Adapter::create({.name = interface.name,
                                                .macAddress = address,
                                                .linkSpeed = interface.linkSpeed,
                                                .wiFi = interface.kind == Kind::WiFi,
                                                .avCapable = interface.avCapable,
                                                .avEnabled = interface.avEnabled,
                                                .displayName = std::move(interface.displayName),
                                                .controlRingSize = interface.controlRingSize},
                                               link);
  if (!Driver::shared().addAdapter(adapter)) {
    throw std::invalid_argument("there is already an interface named " + interface.name);
  }
  const std::lock_guard lock(state_->mutex);
  state_->stations[interface.name] = {adapter, link};
  return address;
}

void InMemoryNetwork::removeInterface(std::string_view name) {
  std::unique_lock lock(state_->mutex);
  const auto entry = state_->stations.extract(std::string(name));
  lock.unlock();
  if (entry) Driver::shared().removeAdapter(*entry.mapped().adapter);
}

void InMemoryNetwork::setConnected(std::string_view name, bool connected) {
  if (const auto station = state_->stationNamed(name)) station->link->setConnected(connected);
}

void InMemoryNetwork::setLinkSpeed(std::string_view name, std::uint64_t linkSpeed) {
  if (const auto station = state_->stationNamed(name)) {
    station->adapter->update(station->adapter->macAddress(), linkSpeed);
  }
}

void InMemoryNetwork::setConditions(Conditions conditions) { state_->segment->setConditions(std::move(conditions)); }

std::unique_ptr<InMemoryNetwork::Tap> InMemoryNetwork::addTap(Tap::Handler handler) {
  return state_->segment->makeTap(std::move(handler));
}

bool InMemoryNetwork::terminateService(std::string_view interfaceName, std::string_view className) {
  std::vector<ServiceHandle> found;
  if (const auto station = state_->stationNamed(interfaceName)) {
    collectServices(ServiceHandle(sharedSelf(&station->adapter->controllerService())), className, found);
  }
  for (const ServiceHandle& service : found) Driver::shared().terminate(*service.service());
  return !found.empty();
}

void InMemoryNetwork::republishServices(std::string_view interfaceName) {
  if (state_->stationNamed(interfaceName)) Driver::shared().republish(interfaceName);
}

}  // namespace kelvane
