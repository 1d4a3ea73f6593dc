#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kelvane/platform/error.h"
#include "kelvane/platform/queue.h"
#include "kelvane/platform/registry.h"

namespace kelvane {

/// A connection to the driver's nub, which attaches services to network interfaces and hands out entity IDs.
/// Requests run on the caller's thread, from any thread.
class AVBNub {
 public:
  /// The process's connection, opened on first use and again only if the nub has been terminated.
  /// While the nub cannot be opened each call tries anew and gives null.
  static std::shared_ptr<AVBNub> sharedNub();

  /// A new connection, or null. Loads the nub if need be, which takes up to ten attempts 10 ms apart.
  static std::shared_ptr<AVBNub> avbNub();

  /// A new connection to a nub that is loaded already, or null.
  static std::shared_ptr<AVBNub> create();

  /// Asks the system to load the nub.
  static void loadAVBNub();

  /// Calls `handler` once, on a queue of the class, as soon as the nub exists.
  static void notifyWhenNubIsAvailable(Task handler);

  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

  // Attach a service to an interface, or detach it; the requests are counted. An empty name is a bad argument.
  [[nodiscard]] Result<> addAVBClientToInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> removeAVBClientFromInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> addMVRPClientToInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> removeMVRPClientFromInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> addMSRPClientToInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> removeMSRPClientFromInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> add17221AECPServiceToInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> remove17221AECPServiceFromInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> add17221ACMPServiceToInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> remove17221ACMPServiceFromInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> add1722MAAPServiceToInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> remove1722MAAPServiceFromInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> add17221ADPServiceToInterfaceNamed(std::string_view name) const;
  [[nodiscard]] Result<> remove17221ADPServiceFromInterfaceNamed(std::string_view name) const;

  // These always fail as unsupported.
  [[nodiscard]] Result<> addChronelToInterfaceNamed(std::string_view) const { return unsupported(); }
  [[nodiscard]] Result<> removeChronelFromInterfaceNamed(std::string_view) const { return unsupported(); }
  [[nodiscard]] Result<> addRequireChronelToInterfaceNamed(std::string_view) const { return unsupported(); }
  [[nodiscard]] Result<> removeRequireChronelFromInterfaceNamed(std::string_view) const { return unsupported(); }
  [[nodiscard]] Result<> activateAVBOnInterfaceNamed(std::string_view) const { return unsupported(); }
  [[nodiscard]] Result<> deactivateAVBOnInterfaceNamed(std::string_view) const { return unsupported(); }

  [[nodiscard]] Result<std::uint64_t> getMyEntityID() const;
  [[nodiscard]] Result<std::uint64_t> getDynamicBaseID() const;

  // A dynamic ID is the caller's until it is released.
  [[nodiscard]] Result<std::uint64_t> nextAvailableDynamicEntityID() const;
  [[nodiscard]] Result<> releaseDynamicEntityID(std::uint64_t entityID) const;
  [[nodiscard]] Result<std::uint64_t> nextAvailableDynamicEntityModelID() const;
  [[nodiscard]] Result<> releaseDynamicEntityModelID(std::uint64_t entityModelID) const;

  [[nodiscard]] Result<> wantsAudioDriver(bool wanted) const;

  // 0 when unavailable.
  std::uint64_t myEntityID() const;
  std::uint64_t dynamicBaseID() const { return getDynamicBaseID().value_or(0); }

  const Connection& connection() const { return connection_; }
  std::string description() const;

 private:
  explicit AVBNub(Connection connection) : connection_(std::move(connection)) {}

  static Result<> unsupported() { return failure(KSReturn::Unsupported); }

  const Connection connection_;
};

}  // namespace kelvane
