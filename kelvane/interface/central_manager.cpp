#include "kelvane/interface/central_manager.h"

#include <tuple>

#include "kelvane/interface/hardware_interface.h"
#include "kelvane/interface/nub.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/eui64.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

std::uint64_t takeID(Result<std::uint64_t> (AVBNub::*request)() const) {
  const auto nub = AVBNub::sharedNub();
  return nub ? (*nub.*request)().value_or(AVBNullEUI64) : AVBNullEUI64;
}

std::shared_ptr<AVBInterface> makeInterface(const ServiceHandle& service, const std::string& name) {
  if (service.conformsTo(abi::kWiFiInterfaceClass)) return AVBWiFiInterface::create(name);
  return AVBEthernetInterface::create(name);
}

}  // namespace

bool AVBCentralManager::startUp() {
  queue_ = Queue("varnuco.Kelvane." + className(typeid(*this)) + ".interface");
  arrivals_ =
      Notification::onMatched(AVBEthernetInterface::ksregMatchingDictionaryForAnyInterface(), *queue_,
                              weakly([this](const ServiceHandle& service) { didMatchNetworkInterface(service); }));
  return true;
}

void AVBCentralManager::shutDown() {
  arrivals_ = {};
  if (!queue_) return;  // A subclass gave up before this class had started.
  queue_->sync([this] {
    for (const auto& [name, entry] : interfaces_) didRemoveInterface(entry.interface);
    interfaces_.clear();
  });
}

void AVBCentralManager::startInterfaceMatching() {
  for (const ServiceHandle& service : arrivals_.drain()) didMatchNetworkInterface(service);
}

std::shared_ptr<AVBInterface> AVBCentralManager::interfaceWithName(std::string_view name) const {
  return interfaceQueue().sync([&] {
    const auto entry = interfaces_.find(name);
    return entry == interfaces_.end() ? nullptr : entry->second.interface;
  });
}

void AVBCentralManager::didMatchNetworkInterface(const ServiceHandle& service) {
  if (service.conformsTo(abi::kEthernetInterfaceClass))
    interfaceQueue().async(weakly([this, service] { admit(service); }));
}

void AVBCentralManager::didTerminateInterface(const std::shared_ptr<AVBInterface>& interface) {
  if (interface) interfaceQueue().async(weakly([this, interface] { remove(interface); }));
}

void AVBCentralManager::admit(const ServiceHandle& service) {
  const std::string name = service.property(abi::kInterfaceNameKey).optionalString().value_or("");
  if (name.empty() || interfaces_.contains(name)) return;
  if (streamingEnabledInterfacesOnly() && !AVBInterface::isAVBEnabledOnInterfaceNamed(name)) return;

  const auto interface = makeInterface(service, name);
  interface->setInterfaceDelegate(weakSelf(this));
  if (service.isTerminated()) return;  // Too early for the delegate to hear of it.
  interfaces_[name] = {interface, service};
  didAddInterface(interface);
}

void AVBCentralManager::remove(const std::shared_ptr<AVBInterface>& interface) {
  const auto entry = interfaces_.find(interface->interfaceName());
  if (entry == interfaces_.end() || entry->second.interface != interface) return;
  const ServiceHandle departed = entry->second.service;
  didRemoveInterface(interface);
  interfaces_.erase(entry);

  // A successor that arrived in the meantime was passed over while the name was still taken.
  const ServiceHandle successor = findService(abi::interfaceMatching(interface->interfaceName()));
  if (successor != departed) admit(successor);
}

std::uint64_t AVBCentralManager::nextAvailableDynamicEntityID() {
  return takeID(&AVBNub::nextAvailableDynamicEntityID);
}

std::uint64_t AVBCentralManager::nextAvailableDynamicEntityModelID() {
  return takeID(&AVBNub::nextAvailableDynamicEntityModelID);
}

void AVBCentralManager::releaseDynamicEntityID(std::uint64_t entityID) {
  if (const auto nub = AVBNub::sharedNub()) std::ignore = nub->releaseDynamicEntityID(entityID);
}

void AVBCentralManager::releaseDynamicEntityModelID(std::uint64_t entityModelID) {
  if (const auto nub = AVBNub::sharedNub()) std::ignore = nub->releaseDynamicEntityModelID(entityModelID);
}

}  // namespace kelvane
