#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "kelvane/controller/avdecc_entity.h"
#include "kelvane/controller/unsolicited_responses.h"
#include "kelvane/interface/central_manager.h"
#include "kelvane/platform/backlog.h"
#include "kelvane/platform/time_sync.h"
#include "kelvane/protocol/aecp_interface.h"
#include "kelvane/protocol/entity_discovery.h"

namespace kelvane {

/// An IEEE 1722.1 controller. It discovers the entities on every interface that has AV mode on, and keeps a handle for
/// each, from its first advertisement until it has left every interface.
///
///     auto controller = AVBAVDECCController::create();
///     controller->startInterfaceMatching();
///     ...
///     for (const auto& [entityID, entity] : controller->entities()) ...
///
/// To follow entities as they come, change and go, subclass it and replace the hooks below and those of
/// `UnsolicitedResponses`. They all run on the entity-table queue, so while one blocks the controller hears no news.
/// Every operation may be called from any thread, and all but `interfaceWithName` from a hook: that waits for a queue
/// which, when an interface goes, waits for the hooks.
class AVBAVDECCController : public AVBCentralManager,
                            public UnsolicitedResponses,
                            public AVB17221EntityDiscoveryDelegate,
                            public AVB17221AECPClient,
                            public CNClockClient {
 public:
  using EntityTable = std::map<std::uint64_t, Handle>;
  using Record = std::shared_ptr<AVB17221Entity>;
  using Discovery = std::shared_ptr<AVB17221EntityDiscovery>;

  /// Null if no controller entity ID is to be had.
  template <std::derived_from<AVBAVDECCController> T = AVBAVDECCController, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  explicit AVBAVDECCController(Key key) : AVBCentralManager(key) {}

  /// The ID in every command that this controller sends.
  std::uint64_t controllerEntityID() const final { return controllerEntityID_; }

  /// Whether that ID is a dynamic one, which is given back when the controller is released.
  bool allocatedControllerEntityID() const { return allocatedControllerEntityID_; }
  void setAllocatedControllerEntityID(bool allocated) { allocatedControllerEntityID_ = allocated; }

  /// The entity-table queue.
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): startUp sets it before the object is handed out.
  const Queue& entityAccessQueue() const { return *entityAccessQueue_; }

  // These wait for that queue, which may itself be waiting for a response: do not call them from a completion handler.

  /// The handles as they are now, by entity ID.
  EntityTable entities() const;
  /// Null if there is none.
  Handle entityForEntityID(std::uint64_t entityID) const;

  /// `acquire` and `relinquish` of that handle, which block; false if there is none.
  bool acquireEntityWithEntityID(std::uint64_t entityID);
  bool releaseEntityWithEntityID(std::uint64_t entityID);

  // What the interfaces and their services report.

  void didAddEntityDiscovery(const Discovery& discovery, const std::shared_ptr<AVBInterface>& interface) override;
  void didRemoveEntityDiscovery(const Discovery& discovery, const std::shared_ptr<AVBInterface>& interface) override;
  void didAddAECP(const std::shared_ptr<AVB17221AECPInterface>& service,
                  const std::shared_ptr<AVBInterface>& interface) override;

  void didAddRemoteEntity(const Record& record, const Discovery& discovery) override { file(record, discovery); }
  void didAddLocalEntity(const Record& record, const Discovery& discovery) override { file(record, discovery); }
  void didRediscoverRemoteEntity(const Record& record, const Discovery& discovery) override { file(record, discovery); }
  void didRediscoverLocalEntity(const Record& record, const Discovery& discovery) override { file(record, discovery); }
  void didRemoveRemoteEntity(const Record& record, const Discovery& discovery) override { unfile(record, discovery); }
  void didRemoveLocalEntity(const Record& record, const Discovery& discovery) override { unfile(record, discovery); }
  void didUpdateRemoteEntity(const Record& record, std::uint32_t changed, const Discovery& discovery) override {
    update(record, changed, discovery);
  }
  void didUpdateLocalEntity(const Record& record, std::uint32_t changed, const Discovery& discovery) override {
    update(record, changed, discovery);
  }

  /// Answers CONTROLLER_AVAILABLE, and nothing else.
  bool AECPDidReceiveCommand(const AVB17221AECPMessage& command,
                             const std::shared_ptr<AVB17221AECPInterface>& service) override;
  /// Has an unsolicited response dispatched, unless 16,384 are waiting already. Always false.
  bool AECPDidReceiveResponse(const AVB17221AECPMessage& response,
                              const std::shared_ptr<AVB17221AECPInterface>& service) override;

  void didEndClockGrandmasterChangeForClock(CNgPTPDomain& clock) override;

 protected:
  bool startUp() override;
  void shutDown() override;
  void didAddInterface(const std::shared_ptr<AVBInterface>& interface) override;
  void didRemoveInterface(const std::shared_ptr<AVBInterface>& interface) override;

  /// Called once, while starting up. Here a dynamic ID from the nub, or else `AVBNullEUI64`.
  virtual std::uint64_t allocateControllerEntityID();

  /// The lookup behind `entityForEntityID`, and that of an unsolicited response's sender. Here it is the table's.
  virtual Handle lookUpEntityForEntityID(std::uint64_t entityID) const;

  /// The class of new handles, and of the handle for one entity.
  virtual AVBAVDECCEntity::Factory entityClass() const { return AVBAVDECCEntity::factory<AVBAVDECCEntity>(); }
  virtual AVBAVDECCEntity::Factory entityClassForEntity(const Record& /*record*/) const { return entityClass(); }

  /// The entity has been seen on `interface`, for the first time or again. One that has restarted is removed and added.
  virtual void addedEntity(const Handle& /*entity*/, const std::shared_ptr<AVBInterface>& /*interface*/) {}

  /// The entity is leaving `interface`, which the handle still lists. Not called when the controller is released.
  virtual void removedEntity(const Handle& /*entity*/, const std::shared_ptr<AVBInterface>& /*interface*/) {}

  /// The entity's capabilities have changed, or two seconds ago its grandmaster did. Without an interface: two seconds
  /// ago this host's did.
  virtual void updatedEntity(const Handle& /*entity*/, const std::shared_ptr<AVBInterface>& /*interface*/) {}

 private:
  void file(const Record& record, const Discovery& discovery);
  void unfile(const Record& record, const Discovery& discovery);
  void update(const Record& record, std::uint32_t changed, const Discovery& discovery);

  // On the entity-table queue.
  Handle filed(std::uint64_t entityID) const;
  void leave(std::uint64_t entityID, const std::shared_ptr<AVBInterface>& interface);

  // Written only while starting up and shutting down.
  std::optional<Queue> entityAccessQueue_;
  std::uint64_t controllerEntityID_ = 0;
  bool usesGPTPServices_ = false;
  bool shuttingDown_ = false;

  std::atomic<bool> allocatedControllerEntityID_ = false;

  // A peer can send notifications faster than a hook that blocks takes them.
  const Backlog notifications_{16'384};

  // Guarded by the entity-table queue.
  EntityTable entities_;
  std::vector<std::weak_ptr<AVBInterface>> removedInterfaces_;  // Reports from these may still be under way.
  // An ID can be both local and remote on one interface. The handle has the first record; this is the other.
  std::map<std::pair<std::uint64_t, const AVBInterface*>, Record> spareRecords_;

  std::mutex mutex_;  // Guards `aecpServices_`.
  std::vector<std::weak_ptr<AVB17221AECPInterface>> aecpServices_;
};

}  // namespace kelvane
