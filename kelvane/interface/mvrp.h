#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kelvane/interface/mrp.h"

namespace kelvane {

/// Hears, on the service's callback queue, which VLANs the peers on a link ask for.
class AVBMVRPClient {
 public:
  virtual ~AVBMVRPClient() = default;

  virtual void didRegisterVLANID(std::uint16_t vlanID) = 0;
  virtual void didDeregisterVLANID(std::uint16_t vlanID) = 0;
};

/// An interface's VLAN membership. The VLANs of its MSRP talkers and listeners are joined without it.
class AVBMVRP final : public MRPWithClients<AVBMVRPClient> {
 public:
  /// Null if the service cannot be opened. Both throw `std::invalid_argument` without a name.
  static std::shared_ptr<AVBMVRP> create(const std::shared_ptr<AVBInterface>& interface);
  static std::shared_ptr<AVBMVRP> create(std::string interfaceName);

  AVBMVRP(Key key, const std::shared_ptr<AVBInterface>& interface) : MRPWithClients(key, interface) {}
  AVBMVRP(Key key, std::string interfaceName) : MRPWithClients(key, std::move(interfaceName)) {}

  /// False unless `vlanID` is from 1 to 4094.
  bool registerVLANID(std::uint16_t vlanID) { return declare({vlanID}); }
  /// False unless this object has registered it.
  bool deregisterVLANID(std::uint16_t vlanID) { return withdraw(vlanID); }

  static std::string_view KSClassName() { return abi::mrp::kMVRPClass; }
  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view name);
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

 private:
  Plist matchingDictionary() const override { return ksregMatchingDictionaryForInterfaceName(interfaceName()); }
  const char* protocolName() const override { return "MVRP"; }
  void didRegister(const CallbackWords& words) override;
  void didDeregister(const CallbackWords& words) override;
  void serviceTerminated() override;
};

}  // namespace kelvane
