#pragma once

#include <compare>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/platform/driver/attachments.h"

namespace kelvane::driver {

/// The process's driver: its interfaces, and what has been asked for on them.
///
/// Requests are counted by name and not by adapter, so they outlast an interface that is unplugged and comes back.
/// Operations may be called from any thread, but not from an adapter's queue, which they wait for.
class Driver {
 public:
  struct Request {
    const Attachment* attachment;
    std::string name;
    bool isPrefix = false;  ///< Whether it is for every interface whose name begins so.

    bool concerns(const Adapter& adapter) const;
    auto operator<=>(const Request&) const = default;
  };

  /// Starts the driver on first use: publishes its own services and the host's interfaces.
  static Driver& shared();

  /// Keeps the driver away from the host's interfaces, if it has not started yet.
  static void hideHost();
  static bool isHostHidden();

  /// False if the name is taken.
  bool addAdapter(const std::shared_ptr<Adapter>& adapter);
  void removeAdapter(const Adapter& adapter);
  std::shared_ptr<Adapter> adapterNamed(std::string_view name);

  /// The services exist when this returns. As a rule the request counts even if it fails; see `Attachment`.
  KSReturn addRequest(const Request& request);
  KSReturn removeRequest(const Request& request);

  void setAVEnabled(std::string_view name, bool enabled);

  /// Terminates any service, on its adapter's queue if it has one.
  void terminate(Service& service);

  /// Attaches anew whatever has been terminated on that interface.
  void republish(std::string_view name);

 private:
  struct Port {
    std::shared_ptr<Adapter> adapter;
    std::map<const Attachment*, Services> attached;
  };

  // All of these run on `queue_`.
  Port* portNamed(std::string_view name);
  KSReturn reconcile(Port& port);
  static void detach(Port& port, const Attachment& attachment);
  static void detachIfBroken(Port& port, const Attachment& attachment);

  const Queue queue_{"kelvane.driver"};  // Guards the rest.
  std::vector<Port> ports_;
  std::map<Request, std::size_t> requests_;
};

}  // namespace kelvane::driver
