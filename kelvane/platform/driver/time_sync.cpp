/*
 * Serves one gPTP state at the root of the service tree and keeps it current by querying ptp4l
 * over its management socket. While at least one follower is counted, a timer on pollQueue_
 * repeats poll(), whose answer goes through update(), which compares old and new state and posts
 * events to the listeners. Property writes reach the same update() from the caller's thread.
 * poll() takes mutex_ while on the queue, so code that holds mutex_ must not wait for the queue.
 */
#include "kelvane/platform/driver/time_sync.h"

#include <cstdlib>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "kelvane/platform/abi/internal/time_sync.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/driver/driver.h"
#include "kelvane/platform/driver/identifiers.h"
#include "kelvane/platform/driver/ptp4l.h"
#include "kelvane/platform/driver/service_tree.h"

namespace kelvane::driver {
namespace {

using namespace std::chrono_literals;
using abi::time_sync::Event;
using abi::time_sync::portIn;
using abi::time_sync::Selector;

// Once an answer has come, four misses in a row at this interval make the host free-running, which
// takes about 2 s plus the time the queries need.
constexpr auto kPollInterval = 500ms;
constexpr int kMissesUntilFreeRunning = 4;

Services attachPort(const std::shared_ptr<Adapter>& adapter) {
  const auto port = Service::create(Service::Classes{abi::kEthernetPortClass, abi::kTimeSyncPortClass});
  port->setProperty(abi::kInterfaceNameKey, adapter->name());
  port->publish(adapter->adapterService());
  return {port};
}

constexpr Attachment kPortAttachment{.attach = attachPort, .usesLink = false};

GPTPState freeRunningState() { return {.clockIdentity = hostIdentity(), .grandmasterIdentity = hostIdentity()}; }

// A process that lives on an in-memory network looks nowhere at first.
std::string initialSocketPath() {
  if (Driver::isHostHidden()) return {};
  // secure_getenv yields null in a process with raised privileges, such as a setuid one, so there
  // the default path applies whatever the environment says.
  const char* path = secure_getenv("KELVANE_PTP4L_SOCKET");
  return std::string(path ? path : CNgPTPManager::kDefaultManagementSocketPath);
}

Driver::Request portRequest(Scalars name) { return {&kPortAttachment, abi::time_sync::nameOfScalars(name)}; }

// The host's view of gPTP, with the ports that clients have asked for and the dynamic clock identities.
class TimeSync final : public Service {
 public:
  explicit TimeSync(Key key) : Service(key, {abi::time_sync::kServiceClass}) {}

  std::shared_ptr<UserClient> newUserClient() override { return std::make_shared<Client>(sharedSelf(this)); }

  KSReturn requestProperty(std::string_view key, const Plist& value) override {
    namespace keys = abi::time_sync;
    if (key == keys::kStateKey && value.isDictionary()) {
      // A whole state replaces the old one, ports included, whereas the ports branch below merges
      // and leaves unnamed ports alone. Either lasts only until the next answer from ptp4l, which
      // overwrites everything.
      update([&](GPTPState& state) { state = keys::stateOf(value); });
    } else if (key == keys::kGrandmasterIdentityKey && value.isNumber()) {
      update([&](GPTPState& state) {
        state.grandmasterIdentity = value.numberOr<std::uint64_t>();
        state.path.clear();
      });
    } else if (key == keys::kPortsKey && value.isDictionary()) {
      update([&](GPTPState& state) {
        for (const auto& [name, port] : *value.dictionary()) state.ports[name] = keys::portStateOf(port);
      });
    } else if (key == keys::kManagementSocketPathKey && value.isString()) {
      setSocketPath(*value.string());
    } else {
      return KSReturn::Unsupported;
    }
    return KSReturn::Success;
  }

 private:
  class Client final : public UserClient {
   public:
    explicit Client(std::shared_ptr<TimeSync> service) : service_(std::move(service)) {}

    KSReturn call(std::uint32_t selector, Scalars inputs, MutableScalars outputs) override {
      // The one selector with an output goes first, because the check below refuses every other
      // call that brings outputs.
      if (inputs.empty() && outputs.size() == 1 && Selector{selector} == Selector::NextDynamicClockID) {
        const auto clockID = service_->clockIDs_.allocate();
        if (!clockID) return KSReturn::NoResources;
        outputs[0] = *clockID;
        return KSReturn::Success;
      }
      if (!outputs.empty()) return KSReturn::BadArgument;
      switch (Selector{selector}) {
        case Selector::Follow:
          service_->follow();
          return KSReturn::Success;
        case Selector::Unfollow:
          return service_->unfollow();
        case Selector::AddLinkLayerPort:
          service_->follow();
          return Driver::shared().addRequest(portRequest(inputs));
        case Selector::RemoveLinkLayerPort: {
          // The follower is given up only once the request is gone, so a failed removal leaves the
          // count as it was.
          const KSReturn result = Driver::shared().removeRequest(portRequest(inputs));
          return result == KSReturn::Success ? service_->unfollow() : result;
        }
        case Selector::ReleaseDynamicClockID:
          return inputs.size() == 1 ? service_->clockIDs_.release(inputs[0]) : KSReturn::BadArgument;
        default:
          return KSReturn::BadArgument;
      }
    }

    KSReturn callAsync(std::uint32_t selector, AsyncReference events) override {
      if (Selector{selector} != Selector::RegisterCallback) return KSReturn::Unsupported;
      const std::lock_guard lock(service_->mutex_);
      service_->listeners_.emplace_back(this, std::move(events));
      return KSReturn::Success;
    }

    // One client may have registered several callbacks, and all of them go here. listeners_ tells
    // them apart by the client's address alone.
    void close() override {
      const std::lock_guard lock(service_->mutex_);
      std::erase_if(service_->listeners_, [this](const auto& listener) { return listener.first == this; });
    }

   private:
    const std::shared_ptr<TimeSync> service_;
  };

  Plist computedProperty(std::string_view key) const override {
    if (key != abi::time_sync::kStateKey) return {};
    const std::lock_guard lock(mutex_);
    return abi::time_sync::plistOf(state_);
  }

  // Applies `change` to the state and tells the listeners what came of it.
  void update(const std::function<void(GPTPState&)>& change) {
    // The lock spans the change and the events, so events are posted in the order of the changes.
    // `change` must not call anything that takes mutex_, which is not recursive.
    const std::lock_guard lock(mutex_);
    const GPTPState old = state_;
    change(state_);
    if (state_.grandmasterIdentity != old.grandmasterIdentity) tell({std::to_underlying(Event::GrandmasterChanged)});
    // The union of old and new names, so that a port missing from the new state is compared too.
    // With old ports {a, b} and new ports {b, c}, all three are checked. The event carries the
    // flag but not the port's name.
    auto ports = state_.ports;
    ports.insert(old.ports.begin(), old.ports.end());
    for (const auto& [name, port] : ports) {
      const bool capable = portIn(state_, name).asCapable;
      if (capable != portIn(old, name).asCapable) tell({std::to_underlying(Event::ASCapableChanged), capable});
    }
  }

  void tell(std::initializer_list<std::uint64_t> event) const {
    for (const auto& [client, events] : listeners_) events.post(event);
  }

  void setSocketPath(std::string path) {
    pollQueue_.sync([&] {
      socketPath_ = std::move(path);
      poll();
    });
  }

  void follow() {
    pollQueue_.sync([this] {
      if (followers_++ == 0) poll();
    });
  }

  KSReturn unfollow() {
    return pollQueue_.sync([this] {
      if (followers_ == 0) return KSReturn::NotFound;
      if (--followers_ == 0) pollTimer_.cancel();
      return KSReturn::Success;
    });
  }

  // A ptp4l that is slow or being restarted does not change the grandmaster at once.
  void poll() {
    if (const auto answer = queryPtp4l(socketPath_)) {
      missesLeft_ = kMissesUntilFreeRunning;
      update([&](GPTPState& state) { state = *answer; });
    } else if (missesLeft_ > 0) {
      // missesLeft_ goes from 4 to 0 over four silent polls, and only the step to 0 resets the
      // state. At 0 further misses change nothing, so a state set by property before any answer
      // stays.
      if (--missesLeft_ == 0) update([](GPTPState& state) { state = freeRunningState(); });
    }
    // With an empty path polling goes on only until the misses run out, so that the state can
    // still fall back to free-running. setSocketPath() polls by itself, which starts the timer
    // again if there are followers.
    if (followers_ > 0 && (!socketPath_.empty() || missesLeft_ > 0)) {
      pollTimer_.start(pollQueue_, kPollInterval, [this] { poll(); });
    }
  }

  IdentifierPool clockIDs_{"clock"};

  mutable std::mutex mutex_;  // Guards the next two.
  GPTPState state_ = freeRunningState();
  // The pointer only identifies the owner for close() and is never followed.
  std::vector<std::pair<const Client*, AsyncReference>> listeners_;

  const Queue pollQueue_{"kelvane.timesync.poll"};  // Guards the rest.
  std::string socketPath_;
  std::size_t followers_ = 0;
  int missesLeft_ = 0;
  Timer pollTimer_;
};

}  // namespace

void publishTimeSync() {
  const auto service = Service::create<TimeSync>();
  service->publish(ServiceTree::shared().root());
  service->requestProperty(abi::time_sync::kManagementSocketPathKey, initialSocketPath());
}

}  // namespace kelvane::driver
