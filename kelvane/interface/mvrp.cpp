/*
 * Passes the service's VLAN register and deregister callbacks on to the clients, and reports the
 * service's end to the interface that owns this object.
 */
#include "kelvane/interface/mvrp.h"

#include "kelvane/interface/interface.h"
#include "kelvane/platform/abi/network.h"

namespace kelvane {

using namespace abi::mrp;

std::shared_ptr<AVBMVRP> AVBMVRP::create(const std::shared_ptr<AVBInterface>& interface) {
  return make<AVBMVRP>(interface);
}

std::shared_ptr<AVBMVRP> AVBMVRP::create(std::string interfaceName) { return make<AVBMVRP>(std::move(interfaceName)); }

Plist AVBMVRP::ksregMatchingDictionaryForInterfaceName(std::string_view name) {
  return abi::interfaceServiceMatching(KSClassName(), name);
}

std::string AVBMVRP::diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent) {
  return describeMRPAttributes({service, indent}, {{"VLAN ID", kVLANIDKey, DiagnosticText::decimal<std::uint16_t>}});
}

void AVBMVRP::didRegister(const CallbackWords& words) {
  // A callback that fails the word count check is dropped before its VLAN ID is read, so no client
  // hears of it.
  if (!words.has(kVLANWordCount)) return;
  for (const auto& client : clients()) client->didRegisterVLANID(words.get<std::uint16_t>(kVLANIDWord));
}

void AVBMVRP::didDeregister(const CallbackWords& words) {
  if (!words.has(kVLANWordCount)) return;
  for (const auto& client : clients()) client->didDeregisterVLANID(words.get<std::uint16_t>(kVLANIDWord));
}

void AVBMVRP::serviceTerminated() {
  // Without an interface object there is no owner to tell, and this does nothing.
  if (const auto owner = interface()) owner->mvrpTerminated(sharedSelf(this));
}

}  // namespace kelvane
