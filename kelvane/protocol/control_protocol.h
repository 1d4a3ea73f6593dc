#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "kelvane/interface/interface.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/protocol/client_table.h"
#include "kelvane/protocol/control_interface.h"

namespace kelvane {

/// What the AECP and ACMP services offer alike: the ways to make one, and monitor mode. `Self` is the service's class.
template <class Self, class Client>
// NOLINTNEXTLINE(bugprone-crtp-constructor-accessibility): the base has no default constructor.
class ControlProtocol : public AVB1722ControlInterface {
 public:
  using AVB1722ControlInterface::AVB1722ControlInterface;

  /// As `AVB1722ControlInterface::create`. Most clients ask their `AVBInterface` for its service instead.
  template <std::derived_from<Self> T = Self, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  /// Attaches the service to the interface for as long as the new object lives. Null on failure.
  static std::shared_ptr<Self> createOnInterfaceNamed(std::string_view name) {
    const std::string interfaceName = requireInterfaceName(std::string(name));
    auto service = Self::addToInterfaceNamed(name) ? create(interfaceName) : nullptr;
    if (service) {
      service->detachesOnRelease_ = true;
    } else {
      std::ignore = Self::removeFromInterfaceNamed(name);  // A request stands even if it has failed.
    }
    return service;
  }

  /// The same by the name of `interface`, of which the new object knows nothing more.
  static std::shared_ptr<Self> createOnInterface(const std::shared_ptr<AVBInterface>& interface) {
    return createOnInterfaceNamed(interface ? interface->interfaceName() : std::string());
  }

  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view name) {
    return abi::interfaceServiceMatching(Self::KSClassName(), name);
  }

  /// Hands every message that reaches the interface to `delegate`, which is not owned, and none to the registered
  /// clients. Responses still complete commands. Nothing changes if the driver refuses.
  void enableMonitorModeWithDelegate(std::weak_ptr<Client> delegate) {
    commandsQueue().sync([&] {
      if (monitor().enabled || setMonitorMode(true)) setMonitor({true, std::move(delegate)});
    });
  }

  void disableMonitorMode() {
    commandsQueue().sync([&] {
      if (!monitor().enabled) return;
      if (setMonitorMode(false)) {
        setMonitor({});
      } else if (Self::kForgetsMonitorWhenRefused) {
        setMonitor({true, {}});
      }
    });
  }

 protected:
  /// Who gets a message that concerns `entityID`; perhaps nobody.
  std::shared_ptr<Client> recipient(const ClientTable<Client>& clients, std::uint64_t entityID) const {
    const Monitor current = monitor();
    return current.enabled ? current.delegate.lock() : clients.find(entityID);
  }

  Plist matchingDictionary() const override { return ksregMatchingDictionaryForInterfaceName(interfaceName()); }

  void shutDown() override {
    if (detachesOnRelease_) std::ignore = Self::removeFromInterfaceNamed(interfaceName());
    AVB1722ControlInterface::shutDown();
  }

 private:
  struct Monitor {
    bool enabled = false;
    std::weak_ptr<Client> delegate;
  };

  Monitor monitor() const {
    const std::lock_guard lock(monitorMutex_);
    return monitor_;
  }

  void setMonitor(Monitor monitor) {
    const std::lock_guard lock(monitorMutex_);
    monitor_ = std::move(monitor);
  }

  std::atomic<bool> detachesOnRelease_ = false;
  mutable std::mutex monitorMutex_;  // Guards `monitor_`, which changes only on the commands queue.
  Monitor monitor_;
};

}  // namespace kelvane
