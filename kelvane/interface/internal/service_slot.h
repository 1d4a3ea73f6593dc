#pragma once

#include <memory>
#include <mutex>
#include <span>
#include <string_view>

#include "kelvane/interface/interface_delegate.h"
#include "kelvane/platform/queue.h"
#include "kelvane/platform/registry.h"

// How `AVBInterface` keeps its services. Of no use to clients.

namespace kelvane {

/// In the order of teardown.
enum class ServiceSlotID {
  StreamingManager,
  MVRP,
  MSRPDomain,
  MSRPListener,
  MSRPTalker,
  EntityDiscovery,
  LinkLayerPort,
  AECP,
  ACMP,
  MAAP,  // The last: `serviceKinds()` has a row for each, in this order.
};

/// All that differs between an interface's services. The objects are of the service's own class.
struct ServiceKind {
  using Object = std::shared_ptr<void>;
  using Interface = std::shared_ptr<AVBInterface>;

  /// The counted requests that make the driver publish the service and withdraw it. True if granted.
  struct Requests {
    bool (*attach)(std::string_view interfaceName);
    bool (*detach)(std::string_view interfaceName);
  };

  ServiceSlotID slot;  ///< Its place in `serviceKinds()`.
  const char* queueRole;
  const char* title;  ///< For the log.
  Requests requests;
  Plist (*matchingDictionary)(std::string_view interfaceName);
  Object (*create)(const Interface&);
  bool (*isCallingBack)(const Object&);  ///< Whether the caller is on the object's callback queue.
  void (*didAdd)(AVBInterfaceListener&, const Object&, const Interface&);
  void (*didRemove)(AVBInterfaceDelegate&, const Object&, const Interface&);

  /// The service exists only by this interface's request: a refusal is final, and a termination ends the request.
  bool exclusive;
};

/// Indexed by `ServiceSlotID`.
std::span<const ServiceKind> serviceKinds();

/// Holds one service object of an interface: attaches and creates it on first use, drops it when it is terminated and
/// creates it again when the driver publishes it again, all on a serial queue of its own.
class ServiceSlot {
 public:
  using Object = ServiceKind::Object;

  /// `interface` owns the slot, and is held by all the work on the slot's queue.
  ServiceSlot(AVBInterface& interface, const ServiceKind& kind);
  ServiceSlot(const ServiceSlot&) = delete;
  ServiceSlot& operator=(const ServiceSlot&) = delete;

  /// The object, created if need be; null if that fails, and at once if the interface has gone. Once its end has been
  /// reported, callers wait until it has been dropped. Its own callbacks never wait, since an announcement on the
  /// slot's queue may be waiting for them.
  Object get();

  /// The object as it is now.
  Object peek() const;

  /// Has `object` dropped, if it is the current one. Returns at once.
  void terminated(Object object);

  /// Releases the object and detaches the service, telling nobody. For when nothing holds the interface any more.
  void tearDown();

 private:
  void attachAndCreate();
  bool create();
  void serviceMatched();
  void drop(const Object& object);
  void store(Object object);
  void detach();
  void logFailure(const char* occasion) const;
  void logRetriesExhausted() const;

  AVBInterface& interface_;
  const ServiceKind& kind_;
  const Queue queue_;

  Notification matched_;  // Armed for as long as the attach request stands. Guarded by the queue.

  mutable std::mutex mutex_;  // Guards the rest. `object_` changes only on the queue.
  Object object_;
  bool ending_ = false;  // The termination of `object_` has been reported.
};

}  // namespace kelvane
