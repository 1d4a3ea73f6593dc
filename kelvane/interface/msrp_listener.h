#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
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

/// One of those who listen on an interface: any object's address, and which of that object's sinks is meant.
struct AVBMSRPSink {
  const void* owner = nullptr;
  std::uint16_t uniqueID = 0;

  auto operator<=>(const AVBMSRPSink&) const = default;
};

/// Asks for streams on an interface, and reports the listener declarations of its peers.
class AVBMSRPListener final : public MRPWithClients<AVBMSRPListenerClient> {
 public:
  /// Null if the service cannot be opened. Both throw `std::invalid_argument` without a name.
  static std::shared_ptr<AVBMSRPListener> create(const std::shared_ptr<AVBInterface>& interface);
  static std::shared_ptr<AVBMSRPListener> create(std::string interfaceName);

  AVBMSRPListener(Key key, const std::shared_ptr<AVBInterface>& interface) : MRPWithClients(key, interface) {}
  AVBMSRPListener(Key key, std::string interfaceName) : MRPWithClients(key, std::move(interfaceName)) {}

  /// Declares Ready while a peer advertises the stream, and Asking Failed otherwise. All the sinks of a stream share
  /// one declaration, which lasts until the last of them has deregistered.
  bool registerStreamID(std::uint64_t streamID, AVBMSRPSink sink = {});
  /// False unless `sink` has registered it with this object.
  bool deregisterStreamID(std::uint64_t streamID, AVBMSRPSink sink = {});

  static std::string_view KSClassName() { return abi::mrp::kListenerClass; }
  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view name);
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

 private:
  Plist matchingDictionary() const override { return ksregMatchingDictionaryForInterfaceName(interfaceName()); }
  const char* protocolName() const override { return "MSRPListener"; }
  void didRegister(const CallbackWords& words) override;
  void didDeregister(const CallbackWords& words) override;
  void serviceTerminated() override;

  // Guards `sinks_`, and keeps the calls to the driver in the order of its changes.
  const Queue sinksQueue_{"kelvane.msrp.sinks"};
  std::map<std::uint64_t, std::set<AVBMSRPSink>> sinks_;  // By stream ID.
};

}  // namespace kelvane
