/*
 * Gives clients, managers and ports access to the one gPTP domain, whose values live in a service
 * of the driver. Reads and writes of state go through the service's properties, requests go
 * through a connection to it, and changes come back as events that are relayed to the registered
 * clients. The service is found on first use, which also opens the connection and registers for
 * events, so code that uses the connection must ask for the service first. Ports read the domain's
 * state and pick out their own interface.
 */
#include "kelvane/platform/time_sync.h"

#include <mutex>

#include "kelvane/platform/abi/internal/time_sync.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/log.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

using abi::time_sync::portIn;
using abi::time_sync::Selector;

constexpr std::uint64_t kMonotonicClockIdentifier = 0x4D4F4E4F544F4E45;  // "MONOTONE"

// The managers and ports all reach the domain through here; CNClockManager holds no state of its
// own.
CNgPTPDomain& systemDomain() { return CNgPTPManager::sharedgPTPManager().systemDomain(); }

}  // namespace

// The driver's time-synchronisation service does the work; this side relays its events to the clients.
struct CNgPTPDomain::Implementation {
  struct Client {
    // Only compared, never followed: it still identifies the client once `reference` has expired.
    const CNClockClient* identity;
    std::weak_ptr<CNClockClient> reference;
  };

  explicit Implementation(CNgPTPDomain& owner) : domain(owner) {}

  // Finds the service on first use, so that a domain made early does not start the driver before it is configured.
  const ServiceHandle& service() {
    // Threads that arrive during the first call wait here until the handle and the connection are
    // set. Later calls only return the handle, even if no service was found.
    std::call_once(found, [this] {
      handle = findService(matching(abi::time_sync::kServiceClass));
      if (auto opened = Connection::open(handle)) connection = std::move(*opened);
      // Tried even if the connection could not be opened. A failure is logged and not returned, so
      // properties and calls are still attempted without events. The callback may keep `this`
      // because the implementation is never destroyed.
      const KSReturn registered = connection.callAsync(Selector::RegisterCallback, callbackQueue,
                                                       [this](KSReturn /*result*/, Scalars event) { relay(event); });
      if (registered != KSReturn::Success) {
        logError("The gPTP domain's clients will hear of no change: 0x%08x", std::to_underlying(registered));
      }
    });
    return handle;
  }

  KSReturn call(Selector selector, Scalars inputs = {}) {
    // Sets up `connection`, which must not be used before.
    service();
    return connection.call(selector, inputs);
  }

  void relay(Scalars event) {
    using abi::time_sync::Event;
    if (event.empty()) return;
    std::unique_lock lock(mutex);
    // Clients are called from a copy, with the mutex released, so that they can add or remove
    // clients from within a callback without a deadlock. A client removed meanwhile may therefore
    // still hear of this event if it is alive.
    const auto listeners = clients;
    lock.unlock();
    for (const Client& listener : listeners) {
      // Keeps the client alive while it is being called. If this turns out to be the last
      // reference, its destructor runs here and can call removeClient, as the mutex is free.
      const auto client = listener.reference.lock();
      if (!client) continue;
      if (Event{event[0]} == Event::GrandmasterChanged) client->didEndClockGrandmasterChangeForClock(domain);
      // This event carries the new value as a second number, 0 for false; with any other count it
      // is ignored.
      if (Event{event[0]} == Event::ASCapableChanged && event.size() == 2) {
        client->didChangeASCapable(event[1] != 0, domain);
      }
    }
  }

  CNgPTPDomain& domain;
  const Queue callbackQueue{"kelvane.timesync.callbacks"};

  std::once_flag found;  // Guards the next two, which are fixed once found.
  ServiceHandle handle;
  Connection connection;

  std::mutex mutex;  // Guards the clients.
  std::vector<Client> clients;
};

// The domain

CNgPTPDomain::CNgPTPDomain() : implementation_(*new Implementation(*this)) {}

GPTPState CNgPTPDomain::state() const {
  // Read anew on each call, so two calls, such as clockIdentity and then grandmasterIdentity, may
  // see different states. Code that needs matching values should take one state and use that, as
  // gptpPath does.
  return abi::time_sync::stateOf(implementation_.service().property(abi::time_sync::kStateKey));
}

std::uint64_t CNgPTPDomain::clockIdentity() const { return state().clockIdentity; }

std::uint64_t CNgPTPDomain::grandmasterIdentity() const { return state().grandmasterIdentity; }

std::vector<std::uint64_t> CNgPTPDomain::gptpPath() const {
  const GPTPState now = state();
  if (!now.path.empty()) return now.path;
  // A host that is its own grandmaster appears once: identities 7 and 7 give {7}, while
  // grandmaster 5 and clock 7 give {5, 7}.
  if (now.grandmasterIdentity == now.clockIdentity) return {now.clockIdentity};
  return {now.grandmasterIdentity, now.clockIdentity};
}

void CNgPTPDomain::setState(const GPTPState& state) {
  implementation_.service().setProperty(abi::time_sync::kStateKey, abi::time_sync::plistOf(state));
}

void CNgPTPDomain::setGrandmasterIdentity(std::uint64_t identity) {
  implementation_.service().setProperty(abi::time_sync::kGrandmasterIdentityKey, identity);
}

void CNgPTPDomain::setPortState(std::string_view interfaceName, GPTPPortState port) {
  Plist ports;
  ports.set(interfaceName, abi::time_sync::plistOf(port));
  implementation_.service().setProperty(abi::time_sync::kPortsKey, ports);
}

void CNgPTPDomain::addClient(std::weak_ptr<CNClockClient> client) {
  // Holds the client until it is listed, so its address cannot pass to another object meanwhile.
  // One that has already expired is ignored.
  const auto owner = client.lock();
  if (!owner) return;
  // Registers for events, without which the client would hear nothing. Done before the mutex is
  // taken, so that it is not held while the driver is called.
  implementation_.service();
  const std::lock_guard lock(implementation_.mutex);
  // Adding a client twice leaves one entry, so it hears each event once. Expired entries go as
  // well, which keeps the list from growing with dead clients.
  std::erase_if(implementation_.clients,
                [&](const auto& other) { return other.identity == owner.get() || other.reference.expired(); });
  implementation_.clients.push_back({owner.get(), std::move(client)});
}

void CNgPTPDomain::removeClient(const CNClockClient* client) {
  const std::lock_guard lock(implementation_.mutex);
  // Matches by address alone, since a client that is being destroyed can no longer be locked
  // through its weak reference.
  std::erase_if(implementation_.clients, [&](const auto& other) { return other.identity == client; });
}

Result<> CNgPTPDomain::addLinkLayerPortOnInterfaceNamed(std::string_view interfaceName) {
  return toResult(implementation_.call(Selector::AddLinkLayerPort, abi::time_sync::scalarsOfName(interfaceName)));
}

Result<> CNgPTPDomain::removeLinkLayerPortFromInterfaceNamed(std::string_view interfaceName) {
  return toResult(implementation_.call(Selector::RemoveLinkLayerPort, abi::time_sync::scalarsOfName(interfaceName)));
}

// The managers

CNgPTPManager& CNgPTPManager::sharedgPTPManager() {
  static CNgPTPManager manager;
  return manager;
}

void CNgPTPManager::setManagementSocketPath(std::string path) {
  domain_.implementation_.service().setProperty(abi::time_sync::kManagementSocketPathKey, std::move(path));
}

CNClockManager& CNClockManager::sharedClockManager() {
  static CNClockManager manager;
  return manager;
}

Result<> CNClockManager::addgPTPServices() { return toResult(systemDomain().implementation_.call(Selector::Follow)); }

Result<> CNClockManager::removegPTPServices() {
  return toResult(systemDomain().implementation_.call(Selector::Unfollow));
}

Result<std::uint64_t> CNClockManager::nextAvailableDynamicClockID() {
  // `query` goes straight to the connection, so the set-up that `call` does has to be done here.
  systemDomain().implementation_.service();
  return systemDomain().implementation_.connection.query(Selector::NextDynamicClockID);
}

Result<> CNClockManager::releaseDynamicClockID(std::uint64_t clockID) {
  // Passes the parameter itself as a list of one number.
  return toResult(systemDomain().implementation_.call(Selector::ReleaseDynamicClockID, {&clockID, 1}));
}

std::uint64_t CNClockManager::monotonicClockIdentifier() const { return kMonotonicClockIdentifier; }

// Ports

CNgPTPEthernetPort::CNgPTPEthernetPort(Key key, std::string interfaceName)
    : Managed(key), interfaceName_(std::move(interfaceName)) {}

std::shared_ptr<CNgPTPEthernetPort> CNgPTPEthernetPort::create(std::string interfaceName) {
  return make<CNgPTPEthernetPort>(std::move(interfaceName));
}

Plist CNgPTPEthernetPort::ksregMatchingDictionaryForInterfaceName(std::string_view interfaceName) {
  return abi::adapterServiceMatching(abi::kEthernetPortClass, interfaceName);
}

std::string CNgPTPEthernetPort::diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent) {
  const std::string margin(indent);
  std::string text = formatted("%s+%s\n", margin.c_str(), service.className().c_str());
  // A service without an interface name is described by its class alone.
  if (const auto name = service.property(abi::kInterfaceNameKey).optionalString()) {
    const GPTPPortState port = portIn(systemDomain().state(), *name);
    appendFormat(text, "%s    Port Number: %u\n", margin.c_str(), port.portNumber);
    appendFormat(text, "%s    AS Capable: %s\n", margin.c_str(), port.asCapable ? "YES" : "NO");
    appendFormat(text, "%s    Propagation Delay: %u\n", margin.c_str(), port.propagationDelay);
  }
  return text;
}

bool CNgPTPEthernetPort::startUp() {
  service_ = findService(ksregMatchingDictionaryForInterfaceName(interfaceName_));
  // Leaves the port without state or notification when its interface has no such service.
  if (!service_) return false;
  // The snapshot that the getters return until automatic updates are started.
  initialState_ = portIn(systemDomain().state(), interfaceName_);
  interest_ = Notification::onInterest(service_, Queue("kelvane.timesync.port." + interfaceName_),
                                       weakly([this](ServiceMessage message) {
                                         if (message == ServiceMessage::Terminated) serviceTerminated();
                                       }));
  return true;
}

void CNgPTPEthernetPort::startAutomaticPropertyUpdates() { updatesAutomatically_ = true; }

GPTPPortState CNgPTPEthernetPort::state() const {
  // Each getter comes through here, so with automatic updates two getters in a row may reflect
  // different states.
  return updatesAutomatically_ ? portIn(systemDomain().state(), interfaceName_) : initialState_;
}

}  // namespace kelvane
