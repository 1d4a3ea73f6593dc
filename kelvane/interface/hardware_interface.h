#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/interface/interface.h"
#include "kelvane/platform/registry.h"

namespace kelvane {

/// An interface with a network controller, whose speed it reads and whose termination it reports to the delegate.
/// One made for a name that the registry does not know has no controller, and never gets one.
class AVBHardwareInterface : public AVBInterface {
 public:
  std::uint64_t linkSpeed() const override;

 protected:
  /// `interfaceClass` is the registry class of this kind of interface, and a constant.
  AVBHardwareInterface(Key key, std::string interfaceName, std::string_view interfaceClass)
      : AVBInterface(key, std::move(interfaceName)), interfaceClass_(interfaceClass) {}

  bool startUp() override;
  void shutDown() override;
  std::optional<FoundAddress> lookUpMACAddress() const override;
  /// Once its controller has been terminated, until an interface of the same name takes its place.
  bool isGone() const override;

 private:
  void controllerTerminated();

  const std::string_view interfaceClass_;

  // Written only while starting up and shutting down.
  ServiceHandle controller_;
  Notification controllerInterest_;
};

/// An Ethernet interface. To the registry a Wi-Fi interface is a kind of one, so the lookups here find those too.
class AVBEthernetInterface : public AVBHardwareInterface {
 public:
  /// Throws `std::invalid_argument` if the name is empty.
  template <std::derived_from<AVBEthernetInterface> T = AVBEthernetInterface, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  AVBEthernetInterface(Key key, std::string interfaceName);

  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view name);
  static Plist ksregMatchingDictionaryForNetworkController();
  static Plist ksregMatchingDictionaryForAnyInterface();

  /// The interface's own address, or else its controller's.
  static std::optional<AVBMACAddress> macAddressForInterfaceNamed(std::string_view name);

  /// The names of the interfaces that are AV capable, and of all.
  static std::vector<std::string> supportedInterfaces();
  static std::vector<std::string> allInterfaces();
};

/// An IEEE 802.11 interface. Its operations are those of `AVBEthernetInterface`.
class AVBWiFiInterface : public AVBHardwareInterface {
 public:
  template <std::derived_from<AVBWiFiInterface> T = AVBWiFiInterface, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  AVBWiFiInterface(Key key, std::string interfaceName);

  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view name);
  static Plist ksregMatchingDictionaryForNetworkController();
  static std::optional<AVBMACAddress> macAddressForInterfaceNamed(std::string_view name);
  static std::vector<std::string> supportedInterfaces();
  static std::vector<std::string> allInterfaces();
};

}  // namespace kelvane
