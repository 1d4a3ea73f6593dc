#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/platform/bytes.h"
#include "kelvane/platform/error.h"
#include "kelvane/platform/plist.h"
#include "kelvane/platform/queue.h"

// The library's only way to the driver: a tree of services that are found by matching, read by their properties,
// watched through notifications and called through connections. Everything here may be used from any thread.

namespace kelvane {

namespace driver {
class Service;
struct Watch;
}  // namespace driver

// The keys of a matching dictionary. Any other key names a property that must be equal; a plain string in place of the
// dictionary names a class.
inline constexpr std::string_view kProviderClassKey = "KSProviderClass";
inline constexpr std::string_view kPropertyMatchKey = "KSPropertyMatch";
inline constexpr std::string_view kPropertyExistsMatchKey = "KSPropertyExistsMatch";
inline constexpr std::string_view kParentMatchKey = "KSParentMatch";

/// A matching dictionary. An empty class, null properties or a null parent are left out.
Plist matching(std::string_view className, Plist properties = {}, Plist parent = {});

/// The connection type that the driver's services accept.
inline constexpr std::uint32_t kUserClientType = 42;

using Scalars = std::span<const std::uint64_t>;
using MutableScalars = std::span<std::uint64_t>;

/// A shared reference to a service, or to none, which answers as a terminated service without properties would.
/// A service's class and properties outlast its termination.
class ServiceHandle {
 public:
  ServiceHandle() = default;
  explicit ServiceHandle(std::shared_ptr<driver::Service> service) : service_(std::move(service)) {}

  explicit operator bool() const { return service_ != nullptr; }
  bool operator==(const ServiceHandle&) const = default;

  /// A number that no other service has; 0 for none.
  std::uint32_t number() const;
  std::string className() const;
  bool conformsTo(std::string_view className) const;
  bool isTerminated() const;

  /// Null when absent.
  Plist property(std::string_view key) const;
  /// Asks the service to take a value; most refuse.
  KSReturn setProperty(std::string_view key, const Plist& value) const;

  ServiceHandle parent() const;
  /// In the order of publication.
  std::vector<ServiceHandle> children() const;

  /// The driver's side; for the platform layer only.
  const std::shared_ptr<driver::Service>& service() const { return service_; }

 private:
  std::shared_ptr<driver::Service> service_;
};

/// The published services that match, in the order of publication.
std::vector<ServiceHandle> findServices(const Plist& matching);
/// The first of them, or none.
ServiceHandle findService(const Plist& matching);

enum class ServiceMessage : std::uint32_t {
  Terminated = 0xE0000010,
  PropertiesChanged = 0xE0000130,  ///< One message may stand for several changes.
};

/// A registration for callbacks on a serial queue. The events of all notifications on one queue arrive in the order
/// in which they happened.
///
/// Destroying it, or assigning to it, ends it: no callback starts afterwards, though on another thread one may still
/// be running. A callback may end its own notification.
class Notification {
 public:
  using ServiceCallback = std::function<void(const ServiceHandle&)>;
  using MessageCallback = std::function<void(ServiceMessage)>;

  Notification() = default;
  Notification(Notification&&) noexcept = default;
  Notification& operator=(Notification&& other) noexcept;
  ~Notification();

  /// Reports each matching service as it is published, once `drain` has been called.
  static Notification onMatched(Plist matching, Queue queue, ServiceCallback callback);
  /// Reports each matching service as it is terminated, once `drain` has been called.
  static Notification onTerminated(Plist matching, Queue queue, ServiceCallback callback);
  /// Reports what happens to one service, from now on; one that has been terminated already is reported so too.
  /// Empty for an empty handle.
  static Notification onInterest(const ServiceHandle& service, Queue queue, MessageCallback callback);

  /// Arms a matching notification and returns what it has not reported: the matching services that exist now, or
  /// those terminated since it was made that somebody still holds. Later calls return nothing.
  std::vector<ServiceHandle> drain() const;

  explicit operator bool() const { return watch_ != nullptr; }

 private:
  explicit Notification(std::shared_ptr<driver::Watch> watch) : watch_(std::move(watch)) {}

  std::shared_ptr<driver::Watch> watch_;
};

/// Memory shared with the driver, aligned for any scalar. It stays valid for as long as a copy of this object lives,
/// whatever becomes of connection and service.
class SharedMemory {
 public:
  SharedMemory() = default;
  /// Allocates `size` zero bytes.
  explicit SharedMemory(std::size_t size);

  explicit operator bool() const { return data_ != nullptr; }
  MutableByteView bytes() const { return {data_.get(), data_ ? size_ : 0}; }

 private:
  std::shared_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

/// Receives the events of an asynchronous call. The arguments are borrowed.
using AsyncCallback = std::function<void(KSReturn result, Scalars arguments)>;

/// An open connection to a service; destroying it closes it.
///
/// Calls run on the caller's thread and allocate nothing. They give `NotOpen` on an empty or closed connection and
/// `ServiceGone` once the service has been terminated.
class Connection {
 public:
  Connection() = default;
  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&& other) noexcept;
  ~Connection() { close(); }

  static Result<Connection> open(const ServiceHandle& service, std::uint32_t type = kUserClientType);

  /// No event's callback starts afterwards. May be called twice, from a callback, and while other threads call.
  void close() const;

  /// Whether it is open.
  explicit operator bool() const;
  /// A number that no other connection has; 0 unless open.
  std::uint32_t number() const;
  /// The service behind it; none unless open.
  ServiceHandle service() const;

  /// `selector` is a number or an enumerator. `outputs` has the size that the selector answers with.
  [[nodiscard]] KSReturn call(auto selector, Scalars inputs = {}, MutableScalars outputs = {}) const {
    return invoke(static_cast<std::uint32_t>(selector), inputs, outputs);
  }

  [[nodiscard]] KSReturn call(auto selector, std::initializer_list<std::uint64_t> inputs,
                              MutableScalars outputs = {}) const {
    return call(selector, Scalars(inputs), outputs);
  }

  /// Calls a selector that has one output.
  [[nodiscard]] Result<std::uint64_t> query(auto selector, std::initializer_list<std::uint64_t> inputs = {}) const {
    std::uint64_t output = 0;
    const KSReturn result = call(selector, inputs, {&output, 1});
    if (result != KSReturn::Success) return failure(result);
    return output;
  }

  /// Registers `callback` for the events of `selector`. They arrive on `queue`, one task each, in order.
  [[nodiscard]] KSReturn callAsync(auto selector, Queue queue, AsyncCallback callback) const {
    return invokeAsync(static_cast<std::uint32_t>(selector), std::move(queue), std::move(callback));
  }

  [[nodiscard]] Result<SharedMemory> map(auto memoryType) const {
    return mapMemory(static_cast<std::uint32_t>(memoryType));
  }

 private:
  struct State;

  KSReturn usability() const;
  KSReturn invoke(std::uint32_t selector, Scalars inputs, MutableScalars outputs) const;
  KSReturn invokeAsync(std::uint32_t selector, Queue queue, AsyncCallback callback) const;
  Result<SharedMemory> mapMemory(std::uint32_t memoryType) const;

  std::shared_ptr<State> state_;
};

}  // namespace kelvane
