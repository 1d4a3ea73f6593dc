#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/interface/kernel_client.h"
#include "kelvane/protocol/entity.h"

namespace kelvane {

class AVB17221EntityDiscovery;

/// Hears what entity discovery sees, on the service's callback queue. A local entity is one that this process
/// advertises on the same interface.
class AVB17221EntityDiscoveryDelegate {
 public:
  virtual ~AVB17221EntityDiscoveryDelegate() = default;

  virtual void didAddLocalEntity(const std::shared_ptr<AVB17221Entity>& entity,
                                 const std::shared_ptr<AVB17221EntityDiscovery>& discovery) = 0;
  virtual void didAddRemoteEntity(const std::shared_ptr<AVB17221Entity>& entity,
                                  const std::shared_ptr<AVB17221EntityDiscovery>& discovery) = 0;

  /// A known entity ID has arrived again. `entity` is the record already held.
  virtual void didRediscoverLocalEntity(const std::shared_ptr<AVB17221Entity>& entity,
                                        const std::shared_ptr<AVB17221EntityDiscovery>& discovery) = 0;
  virtual void didRediscoverRemoteEntity(const std::shared_ptr<AVB17221Entity>& entity,
                                         const std::shared_ptr<AVB17221EntityDiscovery>& discovery) = 0;

  /// The entity has departed or timed out, or the driver has terminated the discovery service.
  virtual void didRemoveLocalEntity(const std::shared_ptr<AVB17221Entity>& entity,
                                    const std::shared_ptr<AVB17221EntityDiscovery>& discovery) = 0;
  virtual void didRemoveRemoteEntity(const std::shared_ptr<AVB17221Entity>& entity,
                                     const std::shared_ptr<AVB17221EntityDiscovery>& discovery) = 0;

  /// The record has been read again. The mask, of `AVB17221EntityPropertyChanged` bits, may be 0.
  virtual void didUpdateLocalEntity(const std::shared_ptr<AVB17221Entity>& entity, std::uint32_t changedProperties,
                                    const std::shared_ptr<AVB17221EntityDiscovery>& discovery) = 0;
  virtual void didUpdateRemoteEntity(const std::shared_ptr<AVB17221Entity>& entity, std::uint32_t changedProperties,
                                     const std::shared_ptr<AVB17221EntityDiscovery>& discovery) = 0;
};

/// The ADP client of one network interface: reports the entities on it, and advertises this process's own.
///
/// Take it from `AVBInterface::entityDiscovery`, set a delegate and call `primeIterators`. Requests run on the caller's
/// thread, from any thread.
class AVB17221EntityDiscovery : public KernelClient {
 public:
  /// Calls back on the interface's notifications queue. Null without an interface, or if it has no ADP service.
  static std::shared_ptr<AVB17221EntityDiscovery> create(const std::shared_ptr<AVBInterface>& interface);

  /// Calls back on a queue of its own. Null unless the ADP service has been attached to the interface; throws
  /// `std::invalid_argument` if the name is empty.
  static std::shared_ptr<AVB17221EntityDiscovery> create(std::string interfaceName);

  AVB17221EntityDiscovery(Key key, const std::shared_ptr<AVBInterface>& interface) : KernelClient(key, interface) {}
  AVB17221EntityDiscovery(Key key, std::string interfaceName) : KernelClient(key, std::move(interfaceName)) {}

  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view name);

  /// An indented text of an ADP service and its entities.
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

  /// The setter changes only what the getter answers: the client stays with the interface that it was opened on.
  std::string interfaceName() const { return interfaceName_.value(); }
  void setInterfaceName(std::string name) { interfaceName_.setValue(std::move(name)); }

  /// Not owned.
  std::shared_ptr<AVB17221EntityDiscoveryDelegate> discoveryDelegate() const;
  void setDiscoveryDelegate(std::weak_ptr<AVB17221EntityDiscoveryDelegate> delegate);

  /// Starts the reports, beginning with the entities already known. Returns at once.
  void primeIterators();

  /// Asks every entity, or one, to advertise itself now.
  bool discoverEntities() const;
  bool discoverEntity(std::uint64_t entityID) const;

  /// Advertises an entity until it is removed or this client is released. The driver numbers the available index.
  [[nodiscard]] Result<> addLocalEntity(const AVB17221Entity& entity) const;
  [[nodiscard]] Result<> removeLocalEntity(std::uint64_t entityID) const;

  /// Changes the grandmaster that a local entity advertises.
  [[nodiscard]] Result<> changeEntityWithEntityID(std::uint64_t entityID, std::uint64_t gPTPGrandmasterID) const;
  /// The same under its older name.
  [[nodiscard]] Result<> changeEntityWithGUID(std::uint64_t guid, std::uint64_t asGrandmasterID) const {
    return changeEntityWithEntityID(guid, asGrandmasterID);
  }

  /// Changes the association ID that a local entity advertises, and its capabilities, which say whether it is valid.
  [[nodiscard]] Result<> changeAssociationIDOfEntity(std::uint64_t entityID, std::uint64_t associationID,
                                                     std::uint32_t entityCapabilities) const;

 private:
  struct Side;

  struct Known {
    std::shared_ptr<AVB17221Entity> record;
    ServiceHandle service;              ///< The one that the record mirrors.
    std::vector<ServiceHandle> others;  ///< Later arrivals under the same ID.
  };

  // The local entities, or the remote ones.
  struct Table {
    const Side* side = nullptr;
    Notification arrivals;
    Notification departures;
    std::map<std::uint64_t, Known> entities;
  };

  Plist matchingDictionary() const override;
  Queue makeCallbackQueue() const override;
  bool didOpen() override;
  void serviceTerminated() override;
  void shutDown() override;

  void watch(Table& table, const Side& side);
  void stopWatching();
  void entityArrived(Table& table, const ServiceHandle& service);
  void entityDeparted(Table& table, const ServiceHandle& service);
  void report(auto message, const std::shared_ptr<AVB17221Entity>& record);

  Observed<std::string> interfaceName_{KernelClient::interfaceName()};
  std::array<Table, 2> tables_;  // Local, then remote. Guarded by the callback queue.

  mutable std::mutex delegateMutex_;  // Guards `delegate_`.
  std::weak_ptr<AVB17221EntityDiscoveryDelegate> delegate_;
};

}  // namespace kelvane
