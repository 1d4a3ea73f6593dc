/*
 * Connects the public handles, notifications and connections to the driver's service tree. Lookups
 * and matching watches reach the tree through `startedTree`, so that the driver is there before it
 * is searched. A notification holds one watch and removes it from the tree when it is destroyed or
 * assigned to. A connection keeps its service, client and channels in a `State`; its calls pass
 * `usability` first, then `Faults`, and only then reach the client.
 */
#include "kelvane/platform/registry.h"

#include <atomic>
#include <mutex>

#include "kelvane/platform/driver/driver.h"
#include "kelvane/platform/driver/event_channel.h"
#include "kelvane/platform/driver/faults.h"
#include "kelvane/platform/driver/service_tree.h"

namespace kelvane {
namespace {

using driver::Faults;
using driver::ServiceTree;
using driver::Watch;

// Incremented before use, so the first connection gets 1 and 0 is left to mean "not open".
std::atomic<std::uint32_t> lastConnectionNumber = 0;

// The driver starts when somebody first looks for a service.
ServiceTree& startedTree() {
  driver::Driver::shared();
  return ServiceTree::shared();
}

std::shared_ptr<Watch> watchMatching(Watch::Kind kind, Plist matching, Queue queue,
                                     Notification::ServiceCallback callback) {
  // `make_shared` cannot take designated initializers, hence the plain `new`. The kind already
  // tells which event is meant, so the wrapper drops the message.
  std::shared_ptr<Watch> watch(new Watch{
      .kind = kind,
      .queue = std::move(queue),
      .matching = std::move(matching),
      .callback = [callback = std::move(callback)](const ServiceHandle& service, ServiceMessage) { callback(service); },
  });
  startedTree().addWatch(watch);
  return watch;
}

}  // namespace

Plist matching(std::string_view className, Plist properties, Plist parent) {
  Plist dictionary = Plist::Dictionary{};
  // Only the class is tested here, being a string and not a null `Plist`. Null properties or a
  // null parent go to `set` as they are, so leaving them out is up to `set`.
  if (!className.empty()) dictionary.set(kProviderClassKey, className);
  dictionary.set(kPropertyMatchKey, std::move(properties));
  dictionary.set(kParentMatchKey, std::move(parent));
  return dictionary;
}

// Services

std::uint32_t ServiceHandle::number() const { return service_ ? service_->number() : 0; }

std::string ServiceHandle::className() const { return service_ ? std::string(service_->className()) : std::string(); }

bool ServiceHandle::conformsTo(std::string_view className) const { return service_ && service_->conformsTo(className); }

// An empty handle counts as terminated, which lets `setProperty` and `Connection::open` rely on
// this one test before they dereference the service.
bool ServiceHandle::isTerminated() const { return !service_ || service_->isTerminated(); }

Plist ServiceHandle::property(std::string_view key) const { return service_ ? service_->property(key) : Plist(); }

KSReturn ServiceHandle::setProperty(std::string_view key, const Plist& value) const {
  return isTerminated() ? KSReturn::ServiceGone : service_->requestProperty(key, value);
}

ServiceHandle ServiceHandle::parent() const {
  const auto parent = service_ ? service_->parent() : nullptr;
  // The root is not handed out, so a walk upwards ends with an empty handle just below it.
  return parent.get() == &ServiceTree::shared().root() ? ServiceHandle() : ServiceHandle(parent);
}

std::vector<ServiceHandle> ServiceHandle::children() const {
  if (!service_) return {};
  const auto children = service_->children();
  return {children.begin(), children.end()};
}

std::vector<ServiceHandle> findServices(const Plist& matching) { return startedTree().find(matching); }

ServiceHandle findService(const Plist& matching) {
  const auto services = findServices(matching);
  return services.empty() ? ServiceHandle() : services.front();
}

// Notifications

Notification& Notification::operator=(Notification&& other) noexcept {
  // `previous` takes the old watch, and its destructor removes that from the tree. A defaulted
  // assignment would only drop the pointer and skip the removal.
  const Notification previous(std::exchange(watch_, std::move(other.watch_)));
  return *this;
}

Notification::~Notification() {
  // Moving from a notification leaves its pointer null, so only the final holder removes the
  // watch.
  if (watch_) ServiceTree::shared().removeWatch(watch_);
}

Notification Notification::onMatched(Plist matching, Queue queue, ServiceCallback callback) {
  return Notification(watchMatching(Watch::Kind::Matched, std::move(matching), std::move(queue), std::move(callback)));
}

Notification Notification::onTerminated(Plist matching, Queue queue, ServiceCallback callback) {
  return Notification(
      watchMatching(Watch::Kind::Terminated, std::move(matching), std::move(queue), std::move(callback)));
}

Notification Notification::onInterest(const ServiceHandle& service, Queue queue, MessageCallback callback) {
  if (!service) return {};
  std::shared_ptr<Watch> watch(new Watch{
      .kind = Watch::Kind::Interest,
      .queue = std::move(queue),
      .subject = service.service(),
      .callback = [callback = std::move(callback)](const ServiceHandle&, ServiceMessage message) { callback(message); },
  });
  ServiceTree::shared().addWatch(watch);
  return Notification(std::move(watch));
}

std::vector<ServiceHandle> Notification::drain() const {
  return watch_ ? ServiceTree::shared().arm(*watch_) : std::vector<ServiceHandle>();
}

// Connections

// An array of its own has the alignment of `new`, which one made together with its counts need not have.
SharedMemory::SharedMemory(std::size_t size) : data_(new std::uint8_t[size]()), size_(size) {}

// `open` supplies service and client, and the other members take their defaults. A number is
// therefore drawn only after every check in `open` has passed.
struct Connection::State {
  const ServiceHandle service;
  const std::shared_ptr<driver::UserClient> client;
  const std::uint32_t number = ++lastConnectionNumber;
  // Goes from false to true once. Most checks read it without the mutex; `invokeAsync` reads it
  // again under the mutex.
  std::atomic<bool> closed = false;

  std::mutex mutex;  // Guards the channels.
  // Weak, so that being listed here does not keep a channel alive; the reference given to the
  // client does that.
  std::vector<std::weak_ptr<driver::EventChannel>> channels;
};

Connection& Connection::operator=(Connection&& other) noexcept {
  Connection previous;
  // The old state moves to `previous`, whose destructor closes it once the new state is in place.
  previous.state_ = std::exchange(state_, std::move(other.state_));
  return *this;
}

Result<Connection> Connection::open(const ServiceHandle& service, std::uint32_t type) {
  // Must come first: it also turns away an empty handle, which the lines below would dereference.
  if (service.isTerminated()) return failure(KSReturn::ServiceGone);
  if (type != kUserClientType) return failure(KSReturn::BadArgument);
  if (const KSReturn result = service.service()->willOpen(); result != KSReturn::Success) return failure(result);
  auto client = service.service()->newUserClient();
  if (!client) return failure(KSReturn::Unsupported);

  Connection connection;
  connection.state_ = std::make_shared<State>(service, std::move(client));
  return connection;
}

void Connection::close() const {
  // The exchange lets one caller through, so a repeated close, or the destructor after a close,
  // does nothing.
  if (!state_ || state_->closed.exchange(true)) return;
  std::unique_lock lock(state_->mutex);
  // `closed` is set before the mutex is taken. A channel that `invokeAsync` listed earlier is thus
  // in this list and gets cancelled; a later attempt finds `closed` set and lists nothing.
  // Cancelling happens after the unlock, so it never runs with the mutex held.
  const auto channels = std::move(state_->channels);
  lock.unlock();
  for (const auto& channel : channels) driver::AsyncReference(channel.lock()).cancel();
  state_->client->close();
}

Connection::operator bool() const { return state_ && !state_->closed; }

std::uint32_t Connection::number() const { return *this ? state_->number : 0; }

ServiceHandle Connection::service() const { return *this ? state_->service : ServiceHandle(); }

KSReturn Connection::usability() const {
  // Tested first, so a closed connection to a terminated service gives `NotOpen`, not
  // `ServiceGone`. Callers may use `state_` once this function reports success.
  if (!*this) return KSReturn::NotOpen;
  return state_->service.isTerminated() ? KSReturn::ServiceGone : KSReturn::Success;
}

KSReturn Connection::invoke(std::uint32_t selector, Scalars inputs, MutableScalars outputs) const {
  if (const KSReturn result = usability(); result != KSReturn::Success) return result;
  // A result from `intercept` replaces the call: the client never sees it, and `outputs` stays as
  // the caller left it.
  if (const auto result = Faults::shared().intercept(state_->service, selector, inputs)) return *result;
  return state_->client->call(selector, inputs, outputs);
}

KSReturn Connection::invokeAsync(std::uint32_t selector, Queue queue, AsyncCallback callback) const {
  if (const KSReturn result = usability(); result != KSReturn::Success) return result;
  if (const auto result = Faults::shared().intercept(state_->service, selector, {})) return *result;

  auto channel = std::make_shared<driver::EventChannel>(std::move(queue), std::move(callback));
  {
    const std::lock_guard lock(state_->mutex);
    // `usability` looked without the mutex, and a `close` since then may already have collected
    // the channels. One added now would miss its cancellation.
    if (state_->closed) return KSReturn::NotOpen;
    // Keeps the list from growing with every call: if two of three listed channels have died, one
    // remains and the new one makes two.
    std::erase_if(state_->channels, [](const auto& weak) { return weak.expired(); });
    state_->channels.push_back(channel);
  }
  // Hands over the only strong reference held here, so the weak entry expires once the channel's
  // last owner lets go.
  return state_->client->callAsync(selector, driver::AsyncReference(std::move(channel)));
}

Result<SharedMemory> Connection::mapMemory(std::uint32_t memoryType) const {
  if (const KSReturn result = usability(); result != KSReturn::Success) return failure(result);
  if (Faults::shared().failMappings) return failure(KSReturn::NoMemory);
  SharedMemory memory = state_->client->memory(memoryType);
  if (!memory) return failure(KSReturn::BadArgument);
  return memory;
}

}  // namespace kelvane
