#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kelvane/platform/managed.h"
#include "kelvane/platform/queue.h"
#include "kelvane/platform/registry.h"

namespace kelvane {

class AVBInterface;

/// Returns `name`; throws `std::invalid_argument` if it is empty.
std::string requireInterfaceName(std::string name);

/// The base of every client of one of the driver's services. Starting up, it finds the service, opens a connection,
/// lets the subclass finish opening and, last, watches for the service's end; it closes before any destructor runs.
///
/// A subclass names its service, and passes the service's end on to its interface:
///
///     Plist matchingDictionary() const override { return ksregMatchingDictionaryForInterfaceName(interfaceName()); }
///     bool didOpen() override { return registerCallback(Selector::Events, [this](Scalars words) { ... }); }
///     void serviceTerminated() override {
///       if (const auto owner = interface()) owner->mvrpTerminated(sharedSelf(this));
///     }
class KernelClient : public Managed {
 public:
  const std::string& interfaceName() const { return interfaceName_; }

  /// The interface that owns this client; null for one made by name, and once the interface has gone.
  std::shared_ptr<AVBInterface> interface() const;
  void setInterface(const std::shared_ptr<AVBInterface>& interface);

  /// The serial queue on which the driver's callbacks arrive.
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): startUp sets it before the object is handed out.
  const Queue& callbackQueue() const { return *callbackQueue_; }

  /// Open until the client is released, though calls fail once the service has been terminated.
  const Connection& connection() const { return connection_; }

 protected:
  /// Both throw `std::invalid_argument` without a name, and a null interface has none.
  KernelClient(Key key, std::string interfaceName);
  KernelClient(Key key, const std::shared_ptr<AVBInterface>& interface);

  bool startUp() override;
  void shutDown() override;

  /// How the service is found.
  virtual Plist matchingDictionary() const = 0;

  /// Asked once, first. By default a new queue labelled `queueLabel()`.
  virtual Queue makeCallbackQueue() const { return Queue(queueLabel()); }

  /// False for a client that only reads properties.
  virtual bool needsConnection() const { return true; }

  /// Finishes opening: maps memory and then registers callbacks, which may arrive at once. False gives up the client.
  virtual bool didOpen() { return true; }

  /// The driver has terminated the service. Called at most once, on the callback queue, with this object held.
  virtual void serviceTerminated() {}

  /// "varnuco.Kelvane.<class>.<interface>", followed by ".<role>" if there is one. Not for use in a constructor.
  std::string queueLabel(std::string_view role = {}) const;

  const ServiceHandle& service() const { return service_; }

  /// A property of the service; null when absent.
  Plist property(std::string_view key) const { return service_.property(key); }

  /// Calls a selector on the caller's thread. `connection().query` does the same for one with a single output.
  Result<> call(auto selector, Scalars inputs = {}, MutableScalars outputs = {}) const {
    return toResult(connection_.call(selector, inputs, outputs));
  }

  Result<> call(auto selector, std::initializer_list<std::uint64_t> inputs, MutableScalars outputs = {}) const {
    return call(selector, Scalars(inputs), outputs);
  }

  /// Has `callback(Scalars)` called on the callback queue for each event of `selector`, with this object held.
  template <class Callback>
  [[nodiscard]] bool registerCallback(auto selector, Callback callback) const {
    auto onEvent = [callback = std::move(callback)](KSReturn, Scalars arguments) { callback(arguments); };
    return connection_.callAsync(selector, callbackQueue(), weakly(std::move(onEvent))) == KSReturn::Success;
  }

 private:
  const std::string interfaceName_;

  mutable std::mutex interfaceMutex_;  // Guards `interface_`.
  std::weak_ptr<AVBInterface> interface_;

  // Written only while starting up and shutting down.
  std::optional<Queue> callbackQueue_;
  ServiceHandle service_;
  Connection connection_;
  Notification termination_;
};

}  // namespace kelvane
