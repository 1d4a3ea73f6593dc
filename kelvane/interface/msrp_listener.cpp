/*
 * Lets many sinks share one declaration per stream, and tells clients what the peers' listeners
 * declare. Registrations run on `sinksQueue_`, where `sinks_` decides whether the driver needs to
 * be called. Events come in on the callback queue and go to a snapshot of the clients, without
 * touching `sinks_`.
 */
#include "kelvane/interface/msrp_listener.h"

#include "kelvane/interface/interface.h"
#include "kelvane/platform/abi/network.h"

namespace kelvane {

using namespace abi::mrp;

std::shared_ptr<AVBMSRPListener> AVBMSRPListener::create(const std::shared_ptr<AVBInterface>& interface) {
  return make<AVBMSRPListener>(interface);
}

std::shared_ptr<AVBMSRPListener> AVBMSRPListener::create(std::string interfaceName) {
  return make<AVBMSRPListener>(std::move(interfaceName));
}

bool AVBMSRPListener::registerStreamID(std::uint64_t streamID, AVBMSRPSink sink) {
  return sinksQueue_.sync([&] {
    // Declaring has the talker reported again, which would never end for a client that registers whatever it hears of.
    const auto found = sinks_.find(streamID);
    if (found != sinks_.end() && found->second.contains(sink)) return !service().isTerminated();
    // The driver comes first, so a refused declaration leaves no empty set behind in `sinks_`. A
    // further sink of a known stream declares it again, which changes nothing in what is declared.
    if (!declare({streamID})) return false;
    sinks_[streamID].insert(sink);
    return true;
  });
}

bool AVBMSRPListener::deregisterStreamID(std::uint64_t streamID, AVBMSRPSink sink) {
  return sinksQueue_.sync([&] {
    // With sinks A and B on a stream, removing A returns true without a call to the driver, and
    // removing B erases the entry and withdraws the stream. An unknown stream gets an empty set
    // here that is erased again below, and the result is then the driver's answer. `sinks` dangles
    // after that erasure.
    std::set<AVBMSRPSink>& sinks = sinks_[streamID];
    const bool wasRegistered = sinks.erase(sink) > 0;
    if (!sinks.empty()) return wasRegistered;
    sinks_.erase(streamID);
    return withdraw(streamID);
  });
}

Plist AVBMSRPListener::ksregMatchingDictionaryForInterfaceName(std::string_view name) {
  return abi::interfaceServiceMatching(KSClassName(), name);
}

std::string AVBMSRPListener::diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent) {
  static constexpr const char* kDeclarations[] = {"Ignore", "Asking Failed", "Ready", "Ready Failed"};
  const auto declaration = [](const Plist& value) { return DiagnosticText::named(value, kDeclarations); };
  return describeMRPAttributes({service, indent}, {{"Stream ID", kStreamIDKey, DiagnosticText::hex64},
                                                   {"Four Pack", kFourPackKey, declaration}});
}

void AVBMSRPListener::didRegister(const CallbackWords& words) {
  // The declaration type is read as well as the stream ID, so more words are required than for a
  // deregistration.
  if (!words.has(kListenerWordCount)) return;
  const auto event = words.get<AVBMSRPListenerDeclaration>(kDeclarationTypeWord);
  // Calls the form with the interface, whose default forwards to the one without, so a client may
  // override either.
  for (const auto& client : clients())
    client->didRegisterListenerStreamID(words.getWide(kStreamIDWord), event, interface());
}

void AVBMSRPListener::didDeregister(const CallbackWords& words) {
  if (!words.has(kStreamIDWordCount)) return;
  for (const auto& client : clients()) client->didDeregisterListenerStreamID(words.getWide(kStreamIDWord), interface());
}

void AVBMSRPListener::serviceTerminated() {
  if (const auto owner = interface()) owner->msrpListenerTerminated(sharedSelf(this));
}

}  // namespace kelvane
