#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kelvane/interface/mrp.h"

namespace kelvane {

using AVBMSRPListenerDeclaration = abi::mrp::ListenerDeclaration;

/// Hears, on the service's callback queue, which streams the peers on a link want. Override the forms with the
/// interface or those without.
class AVBMSRPListenerClient {
 public:
  virtual ~AVBMSRPListenerClient() = default;

  /// A declaration is new or has changed.
  virtual void didRegisterListenerStreamID(std::uint64_t streamID, AVBMSRPListenerDeclaration event,
                                           const std::shared_ptr<AVBInterface>& /*interface*/) {
    didRegisterListenerStreamID(streamID, event);
  }
  virtual void didDeregisterListenerStreamID(std::uint64_t streamID,
                                             const std::shared_ptr<AVBInterface>& /*interface*/) {
    didDeregisterListenerStreamID(streamID);
  }

  virtual void didRegisterListenerStreamID(std::uint64_t /*streamID*/, AVBMSRPListenerDeclaration /*event*/) {}
  virtual void didDeregisterListenerStreamID(std::uint64_t /*streamID*/) {}
};

/// Asks for streams on an interface, and reports the listener declarations of its peers.
class AVBMSRPListener final : public MRPWithClients<AVBMSRPListenerClient> {
 public:
  /// Null if the service cannot be opened. Both throw `std::invalid_argument` without a name.
  static std::shared_ptr<AVBMSRPListener> create(const std::shared_ptr<AVBInterface>& interface);
  static std::shared_ptr<AVBMSRPListener> create(std::string interfaceName);

  AVBMSRPListener(Key key, const std::shared_ptr<AVBInterface>& interface) : MRPWithClients(key, interface) {}
  AVBMSRPListener(Key key, std::string interfaceName) : MRPWithClients(key, std::move(interfaceName)) {}

  /// Declares Ready while a peer advertises the stream, and Asking Failed otherwise.
  bool registerStreamID(std::uint64_t streamID) { return declare({streamID}); }
  /// False unless this object has registered it.
  bool deregisterStreamID(std::uint64_t streamID) { return withdraw(streamID); }

  static std::string_view KSClassName() { return abi::mrp::kListenerClass; }
  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view name);
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

 private:
  Plist matchingDictionary() const override { return ksregMatchingDictionaryForInterfaceName(interfaceName()); }
  const char* protocolName() const override { return "MSRPListener"; }
  void didRegister(const CallbackWords& words) override;
  void didDeregister(const CallbackWords& words) override;
  void serviceTerminated() override;
};

}  // namespace kelvane
