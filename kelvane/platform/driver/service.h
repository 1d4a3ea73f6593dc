#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "kelvane/platform/managed.h"
#include "kelvane/platform/registry.h"

namespace kelvane::driver {

struct EventChannel;

/// The driver's end of an asynchronous call: it sends events to the client's callback. Copies are the same end, and
/// any thread may use one. An empty one discards events.
class AsyncReference {
 public:
  static constexpr std::size_t kMaxArguments = 16;

  AsyncReference() = default;
  explicit AsyncReference(std::shared_ptr<EventChannel> channel) : channel_(std::move(channel)) {}

  explicit operator bool() const { return channel_ != nullptr; }

  /// Queues an event, without blocking or allocating, and returns its number; the first is 1.
  std::uint64_t post(Scalars arguments, KSReturn result = KSReturn::Success) const;
  std::uint64_t post(std::initializer_list<std::uint64_t> arguments) const { return post(Scalars(arguments)); }

  /// The number of the last event whose callback has returned. Memory that it referred to may be reused.
  std::uint64_t completed() const;

  /// Discards the events that have not begun, and all later ones.
  void cancel() const;

 private:
  std::shared_ptr<EventChannel> channel_;
};

/// The driver's end of one connection. It is called on the client's threads, perhaps on several at once, and not once
/// its service has been terminated, except for `close`.
class UserClient {
 public:
  virtual ~UserClient() = default;

  /// Must check the sizes of `inputs` and `outputs`.
  virtual KSReturn call(std::uint32_t selector, Scalars inputs, MutableScalars outputs) = 0;

  virtual KSReturn callAsync(std::uint32_t /*selector*/, AsyncReference /*events*/) { return KSReturn::Unsupported; }

  /// Empty if there is no memory of that type.
  virtual SharedMemory memory(std::uint32_t /*type*/) { return {}; }

  /// Called once, when the client closes the connection. The object lives on until the `Connection` is destroyed.
  virtual void close() {}
};

/// A node of the registry. As it stands it is a holder of properties; subclasses add behaviour and user clients.
/// A published service is owned by its parent. Every operation may be called from any thread and none blocks.
class Service : public Managed {
 public:
  /// The service's class and then those that it is a kind of. The texts must be constants.
  using Classes = std::vector<std::string_view>;

  Service(Key key, Classes classes, Plist properties = {});
  ~Service() override;

  template <std::derived_from<Service> T = Service, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  std::uint32_t number() const { return number_; }
  std::string_view className() const { return classes_.front(); }
  bool conformsTo(std::string_view className) const;

  Plist property(std::string_view key) const;
  /// Stores a value, null removing it, and tells interested clients if that was a change.
  void setProperty(std::string_view key, Plist value);
  /// The same for all entries of a dictionary at once, with one message.
  void setProperties(const Plist& properties);

  std::shared_ptr<Service> parent() const;
  std::vector<std::shared_ptr<Service>> children() const;

  /// Makes the service visible, once. It is terminated instead if `parent` has been.
  void publish(Service& parent);

  /// Takes the service and all below it out of the registry, tells the clients, parents first, and then calls `stop`
  /// of each, children first. Does nothing the second time.
  void terminate();
  bool isTerminated() const { return terminated_; }

  /// Makes the driver's end of a new connection; null refuses it. The connection keeps the service alive.
  virtual std::shared_ptr<UserClient> newUserClient() { return nullptr; }

  /// A client's request to set a property.
  virtual KSReturn requestProperty(std::string_view /*key*/, const Plist& /*value*/) { return KSReturn::Unsupported; }

  /// Runs before each `newUserClient`; a failure refuses the connection.
  virtual KSReturn willOpen() { return KSReturn::Success; }

 protected:
  /// Ends timers and subscriptions and says goodbye on the wire. Runs once, on the thread that terminates: for
  /// anything below an interface, that is on its adapter's queue.
  virtual void stop() {}

  /// Answers for a key that has no stored value, on the reader's thread with no lock held: for properties that are
  /// dear to keep current. Matching does not see these.
  virtual Plist computedProperty(std::string_view /*key*/) const { return {}; }

 private:
  friend class ServiceTree;

  const Classes classes_;
  const std::uint32_t number_;
  std::atomic<bool> terminated_ = false;  // Set under the tree's mutex.

  // Guarded by the tree's mutex.
  Plist properties_;
  Service* parent_ = nullptr;
  std::vector<std::shared_ptr<Service>> children_;
  std::vector<std::shared_ptr<Watch>> interests_;
};

}  // namespace kelvane::driver
