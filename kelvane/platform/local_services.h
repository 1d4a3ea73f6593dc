#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The process's directory of services that are reached by name. Whoever stands in for a daemon publishes an object
// that answers its protocol, or forwards it to another process. Everything here may be used from any thread.

namespace kelvane {

/// The base of every local service's protocol. Operations should return at once and answer through completions.
class LocalService {
 public:
  virtual ~LocalService() = default;
};

/// Enters `service` under `name`, or with null takes the entry out. Returns the previous entry.
std::shared_ptr<LocalService> publishLocalService(std::string_view name, std::shared_ptr<LocalService> service);

/// Null if nothing has that name.
std::shared_ptr<LocalService> findLocalService(std::string_view name);

/// A connection by name. It can be made before the service exists.
template <std::derived_from<LocalService> Protocol>
class LocalServiceConnection {
 public:
  explicit LocalServiceConnection(std::string_view name) : name_(name) {}

  /// The service as it is published now; null if there is none, or if it speaks another protocol.
  std::shared_ptr<Protocol> proxy() const { return std::dynamic_pointer_cast<Protocol>(findLocalService(name_)); }

 private:
  std::string name_;
};

/// The protocol of the loader, which starts parts of the driver.
class OSTServiceProtocol : public LocalService {
 public:
  /// `completion` is called on another thread with whether the service is running.
  virtual void startService(std::string_view name, std::function<void(bool started)> completion) = 0;
};

}  // namespace kelvane
