#include "kelvane/interface/hardware_interface.h"

#include <utility>

#include "kelvane/platform/abi/network.h"

namespace kelvane {
namespace {

// The interface's own address, or else its controller's; and the interface's entry.
std::optional<std::pair<AVBMACAddress, ServiceHandle>> findMACAddress(std::string_view name,
                                                                      std::string_view interfaceClass) {
  ServiceHandle service = findService(abi::interfaceMatching(name, interfaceClass));
  Plist address = service.property(abi::kMACAddressKey);
  if (!address.isData()) address = service.parent().property(abi::kMACAddressKey);

  const Bytes* bytes = address.data();
  if (!bytes || bytes->size() != AVBMACAddress::kSize) return std::nullopt;
  return std::pair(AVBMACAddress(ByteView(*bytes).first<AVBMACAddress::kSize>()), std::move(service));
}

std::optional<AVBMACAddress> macAddressOf(std::string_view name, std::string_view interfaceClass) {
  const auto found = findMACAddress(name, interfaceClass);
  return found ? std::optional(found->first) : std::nullopt;
}

std::vector<std::string> namesOf(std::string_view interfaceClass) {
  std::vector<std::string> names;
  for (const ServiceHandle& service : findServices(matching(interfaceClass))) {
    if (auto name = service.property(abi::kInterfaceNameKey).optionalString()) names.push_back(std::move(*name));
  }
  return names;
}

std::vector<std::string> onlyCapable(std::vector<std::string> names) {
  std::erase_if(names, [](const std::string& name) { return !AVBInterface::isAVBCapableInterfaceNamed(name); });
  return names;
}

}  // namespace

bool AVBHardwareInterface::startUp() {
  if (!AVBInterface::startUp()) return false;
  controller_ = findService(abi::interfaceMatching(interfaceName(), interfaceClass_)).parent();
  controllerInterest_ =
      Notification::onInterest(controller_, notificationQueue(), weakly([this](ServiceMessage message) {
                                 if (message == ServiceMessage::Terminated) controllerTerminated();
                               }));
  return true;
}

void AVBHardwareInterface::shutDown() {
  controllerInterest_ = {};
  AVBInterface::shutDown();
}

void AVBHardwareInterface::controllerTerminated() {
  if (const auto delegate = interfaceDelegate()) delegate->didTerminateControllerForInterface(sharedSelf(this));
}

std::uint64_t AVBHardwareInterface::linkSpeed() const {
  return controller_.property(abi::kLinkSpeedKey).numberOr<std::uint64_t>();
}

// Its services come back with an interface of the same name, as they do when the driver publishes them again.
bool AVBHardwareInterface::isGone() const {
  return controller_ && controller_.isTerminated() &&
         !findService(abi::interfaceMatching(interfaceName(), interfaceClass_));
}

std::optional<AVBInterface::FoundAddress> AVBHardwareInterface::lookUpMACAddress() const {
  auto found = findMACAddress(interfaceName(), interfaceClass_);
  return found ? std::optional(FoundAddress{found->first, std::move(found->second)}) : std::nullopt;
}

AVBEthernetInterface::AVBEthernetInterface(Key key, std::string interfaceName)
    : AVBHardwareInterface(key, std::move(interfaceName), abi::kEthernetInterfaceClass) {}

Plist AVBEthernetInterface::ksregMatchingDictionaryForInterfaceName(std::string_view name) {
  return abi::interfaceMatching(name, abi::kEthernetInterfaceClass);
}

Plist AVBEthernetInterface::ksregMatchingDictionaryForNetworkController() {
  return matching(abi::kEthernetControllerClass);
}

Plist AVBEthernetInterface::ksregMatchingDictionaryForAnyInterface() {
  Plist dictionary = matching(abi::kEthernetInterfaceClass);
  dictionary.set(kPropertyExistsMatchKey, abi::kInterfaceNameKey);
  return dictionary;
}

std::optional<AVBMACAddress> AVBEthernetInterface::macAddressForInterfaceNamed(std::string_view name) {
  return macAddressOf(name, abi::kEthernetInterfaceClass);
}

std::vector<std::string> AVBEthernetInterface::supportedInterfaces() { return onlyCapable(allInterfaces()); }

std::vector<std::string> AVBEthernetInterface::allInterfaces() { return namesOf(abi::kEthernetInterfaceClass); }

AVBWiFiInterface::AVBWiFiInterface(Key key, std::string interfaceName)
    : AVBHardwareInterface(key, std::move(interfaceName), abi::kWiFiInterfaceClass) {}

Plist AVBWiFiInterface::ksregMatchingDictionaryForInterfaceName(std::string_view name) {
  return abi::interfaceMatching(name, abi::kWiFiInterfaceClass);
}

Plist AVBWiFiInterface::ksregMatchingDictionaryForNetworkController() { return matching(abi::kWiFiControllerClass); }

std::optional<AVBMACAddress> AVBWiFiInterface::macAddressForInterfaceNamed(std::string_view name) {
  return macAddressOf(name, abi::kWiFiInterfaceClass);
}

std::vector<std::string> AVBWiFiInterface::supportedInterfaces() { return onlyCapable(allInterfaces()); }

std::vector<std::string> AVBWiFiInterface::allInterfaces() { return namesOf(abi::kWiFiInterfaceClass); }

}  // namespace kelvane
