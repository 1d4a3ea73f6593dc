#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelvane/interface/interface.h"
#include "kelvane/platform/managed.h"
#include "kelvane/platform/queue.h"
#include "kelvane/platform/registry.h"

namespace kelvane {

/// Follows the network interfaces as they come and go. It keeps an `AVBInterface` for each one that has AV mode on when
/// it is seen, is their delegate, and tells its subclass through two hooks. Every operation may be called from any
/// thread.
class AVBCentralManager : public Managed, public AVBInterfaceDelegate {
 public:
  template <std::derived_from<AVBCentralManager> T = AVBCentralManager, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  explicit AVBCentralManager(Key key) : Managed(key) {}

  /// Takes up the interfaces that are present, and from then on the new ones. Returns at once.
  void startInterfaceMatching();
  /// The same under its older name.
  void startControllerMatching() { startInterfaceMatching(); }

  /// Null if there is none. Waits for the manager's queue, and so for the interfaces matched until now.
  std::shared_ptr<AVBInterface> interfaceWithName(std::string_view name) const;

  /// Override with false to have every interface, whatever its AV mode.
  virtual bool streamingEnabledInterfacesOnly() const { return true; }

  /// Takes up the interface behind a registry service, unless one of its name is there already.
  virtual void didMatchNetworkInterface(const ServiceHandle& service);

  /// Has `interface` removed, if the manager holds it.
  virtual void didTerminateInterface(const std::shared_ptr<AVBInterface>& interface);

  void didTerminateControllerForInterface(const std::shared_ptr<AVBInterface>& interface) override {
    didTerminateInterface(interface);
  }

  // An ID is the caller's until it is released. All 64 bits are set when there is none to be had.
  static std::uint64_t nextAvailableDynamicEntityID();
  static void releaseDynamicEntityID(std::uint64_t entityID);
  static std::uint64_t nextAvailableDynamicEntityModelID();
  static void releaseDynamicEntityModelID(std::uint64_t entityModelID);

 protected:
  bool startUp() override;
  void shutDown() override;

  /// Called on the manager's queue, once the manager holds the interface and is its delegate.
  virtual void didAddInterface(const std::shared_ptr<AVBInterface>& /*interface*/) {}

  /// Called on the manager's queue, before the manager lets the interface go: when it has been terminated, and for
  /// each that is left when the manager is released.
  virtual void didRemoveInterface(const std::shared_ptr<AVBInterface>& /*interface*/) {}

 private:
  struct Entry {
    std::shared_ptr<AVBInterface> interface;
    ServiceHandle service;  ///< The one that was matched.
  };

  void admit(const ServiceHandle& service);
  void remove(const std::shared_ptr<AVBInterface>& interface);
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): startUp sets it before the object is handed out.
  const Queue& interfaceQueue() const { return *queue_; }

  // Written only while starting up and shutting down.
  std::optional<Queue> queue_;
  Notification arrivals_;

  std::map<std::string, Entry, std::less<>> interfaces_;  // By name. Guarded by the queue.
};

}  // namespace kelvane
