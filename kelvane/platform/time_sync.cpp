#include "kelvane/platform/time_sync.h"

#include <cstdlib>
#include <mutex>

#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/driver/driver.h"
#include "kelvane/platform/driver/identifiers.h"
#include "kelvane/platform/driver/ptp4l.h"
#include "kelvane/platform/internal/immortal.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using driver::Driver;

constexpr auto kPollInterval = 500ms;
constexpr int kMissesUntilFreeRunning = 4;
constexpr std::uint64_t kMonotonicClockIdentifier = 0x4D4F4E4F544F4E45;  // "MONOTONE"

driver::Services attachPort(const std::shared_ptr<driver::Adapter>& adapter) {
  const auto port = driver::Service::create(driver::Service::Classes{abi::kEthernetPortClass, abi::kTimeSyncPortClass});
  port->setProperty(abi::kInterfaceNameKey, adapter->name());
  port->publish(adapter->adapterService());
  return {port};
}

constexpr driver::Attachment kPortAttachment{.attach = attachPort, .usesLink = false};

driver::IdentifierPool& clockIDs() {
  static const Immortal<driver::IdentifierPool> pool("clock");
  return *pool;
}

CNgPTPDomain& systemDomain() { return CNgPTPManager::sharedgPTPManager().systemDomain(); }

GPTPState freeRunningState() {
  return {.clockIdentity = driver::hostIdentity(), .grandmasterIdentity = driver::hostIdentity()};
}

GPTPPortState portIn(const GPTPState& state, std::string_view interfaceName) {
  const auto port = state.ports.find(interfaceName);
  return port == state.ports.end() ? GPTPPortState() : port->second;
}

std::string initialSocketPath() {
  if (Driver::isHostHidden()) return {};
  const char* path = secure_getenv("KELVANE_PTP4L_SOCKET");
  return std::string(path ? path : CNgPTPManager::kDefaultManagementSocketPath);
}

}  // namespace

struct CNgPTPDomain::Implementation {
  struct Client {
    const CNClockClient* identity;
    std::weak_ptr<CNClockClient> reference;
  };

  explicit Implementation(CNgPTPDomain& owner) : domain(owner) {}

  // Applies `change` to the state and tells the clients what came of it.
  void update(const std::function<void(GPTPState&)>& change) {
    const std::lock_guard lock(mutex);
    const GPTPState old = state;
    change(state);
    if (state.grandmasterIdentity != old.grandmasterIdentity) {
      tell([this](CNClockClient& client) { client.didEndClockGrandmasterChangeForClock(domain); });
    }
    auto ports = state.ports;
    ports.insert(old.ports.begin(), old.ports.end());
    for (const auto& [name, port] : ports) {
      const bool capable = portIn(state, name).asCapable;
      if (capable == portIn(old, name).asCapable) continue;
      tell([this, capable](CNClockClient& client) { client.didChangeASCapable(capable, domain); });
    }
  }

  void tell(std::function<void(CNClockClient&)> message) {
    callbackQueue.async([this, message = std::move(message)] {
      std::unique_lock lock(mutex);
      const auto listeners = clients;
      lock.unlock();
      for (const Client& listener : listeners) {
        if (const auto client = listener.reference.lock()) message(*client);
      }
    });
  }

  void setSocketPath(std::string path) {
    pollQueue.sync([&] {
      socketPath = std::move(path);
      poll();
    });
  }

  void follow() {
    pollQueue.sync([this] {
      if (followers++ == 0) poll();
    });
  }

  KSReturn unfollow() {
    return pollQueue.sync([this] {
      if (followers == 0) return KSReturn::NotFound;
      if (--followers == 0) pollTimer.cancel();
      return KSReturn::Success;
    });
  }

  // A ptp4l that is slow or being restarted does not change the grandmaster at once.
  void poll() {
    if (const auto answer = driver::queryPtp4l(socketPath)) {
      missesLeft = kMissesUntilFreeRunning;
      domain.setState(*answer);
    } else if (missesLeft > 0) {
      if (--missesLeft == 0) domain.setState(freeRunningState());
    }
    if (followers > 0 && (!socketPath.empty() || missesLeft > 0)) {
      pollTimer.start(pollQueue, kPollInterval, [this] { poll(); });
    }
  }

  CNgPTPDomain& domain;
  const Queue callbackQueue{"kelvane.timesync.callbacks"};

  std::mutex mutex;  // Guards the next two.
  GPTPState state = freeRunningState();
  std::vector<Client> clients;

  const Queue pollQueue{"kelvane.timesync.poll"};  // Guards the rest.
  std::string socketPath;
  std::size_t followers = 0;
  int missesLeft = 0;
  Timer pollTimer;
};

// The domain

CNgPTPDomain::CNgPTPDomain() : implementation_(*new Implementation(*this)) {
  implementation_.setSocketPath(initialSocketPath());
}

GPTPState CNgPTPDomain::state() const {
  const std::lock_guard lock(implementation_.mutex);
  return implementation_.state;
}

std::uint64_t CNgPTPDomain::clockIdentity() const { return state().clockIdentity; }

std::uint64_t CNgPTPDomain::grandmasterIdentity() const { return state().grandmasterIdentity; }

std::vector<std::uint64_t> CNgPTPDomain::gptpPath() const {
  const GPTPState now = state();
  if (!now.path.empty()) return now.path;
  if (now.grandmasterIdentity == now.clockIdentity) return {now.clockIdentity};
  return {now.grandmasterIdentity, now.clockIdentity};
}

void CNgPTPDomain::setState(GPTPState state) {
  implementation_.update([&](GPTPState& current) { current = std::move(state); });
}

void CNgPTPDomain::setGrandmasterIdentity(std::uint64_t identity) {
  implementation_.update([&](GPTPState& current) {
    current.grandmasterIdentity = identity;
    current.path.clear();
  });
}

void CNgPTPDomain::setPortState(std::string_view interfaceName, GPTPPortState port) {
  implementation_.update([&](GPTPState& current) { current.ports[std::string(interfaceName)] = port; });
}

void CNgPTPDomain::addClient(std::weak_ptr<CNClockClient> client) {
  const auto owner = client.lock();
  if (!owner) return;
  const std::lock_guard lock(implementation_.mutex);
  std::erase_if(implementation_.clients,
                [&](const auto& other) { return other.identity == owner.get() || other.reference.expired(); });
  implementation_.clients.push_back({owner.get(), std::move(client)});
}

void CNgPTPDomain::removeClient(const CNClockClient* client) {
  const std::lock_guard lock(implementation_.mutex);
  std::erase_if(implementation_.clients, [&](const auto& other) { return other.identity == client; });
}

Result<> CNgPTPDomain::addLinkLayerPortOnInterfaceNamed(std::string_view interfaceName) {
  implementation_.follow();
  return toResult(Driver::shared().addRequest({&kPortAttachment, std::string(interfaceName)}));
}

Result<> CNgPTPDomain::removeLinkLayerPortFromInterfaceNamed(std::string_view interfaceName) {
  const KSReturn result = Driver::shared().removeRequest({&kPortAttachment, std::string(interfaceName)});
  return toResult(result == KSReturn::Success ? implementation_.unfollow() : result);
}

// The managers

CNgPTPManager& CNgPTPManager::sharedgPTPManager() {
  static CNgPTPManager manager;
  return manager;
}

void CNgPTPManager::setManagementSocketPath(std::string path) {
  domain_.implementation_.setSocketPath(std::move(path));
}

CNClockManager& CNClockManager::sharedClockManager() {
  static CNClockManager manager;
  return manager;
}

Result<> CNClockManager::addgPTPServices() {
  systemDomain().implementation_.follow();
  return {};
}

Result<> CNClockManager::removegPTPServices() { return toResult(systemDomain().implementation_.unfollow()); }

Result<std::uint64_t> CNClockManager::nextAvailableDynamicClockID() {
  if (const auto clockID = clockIDs().allocate()) return *clockID;
  return failure(KSReturn::NoResources);
}

Result<> CNClockManager::releaseDynamicClockID(std::uint64_t clockID) { return toResult(clockIDs().release(clockID)); }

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
  if (!service_) return false;
  initialState_ = portIn(systemDomain().state(), interfaceName_);
  interest_ = Notification::onInterest(service_, Queue("kelvane.timesync.port." + interfaceName_),
                                       weakly([this](ServiceMessage message) {
                                         if (message == ServiceMessage::Terminated) serviceTerminated();
                                       }));
  return true;
}

void CNgPTPEthernetPort::startAutomaticPropertyUpdates() { updatesAutomatically_ = true; }

GPTPPortState CNgPTPEthernetPort::state() const {
  return updatesAutomatically_ ? portIn(systemDomain().state(), interfaceName_) : initialState_;
}

}  // namespace kelvane
