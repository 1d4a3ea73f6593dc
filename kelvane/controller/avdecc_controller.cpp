/*
 * Keeps a table with one handle for each entity ID, fed by discovery reports. Records that come,
 * go or change pass through `file`, `unfile` and `update`, which touch the table and call the
 * hooks on the entity-table queue. Code already on that queue calls `sync` on it again, and relies
 * on this running in place. An entity may be on several interfaces, and its handle is dropped when
 * the last one goes. AECP messages arrive separately: availability probes are answered at once,
 * and unsolicited responses are queued for dispatch.
 */
#include "kelvane/controller/avdecc_controller.h"

#include <algorithm>
#include <tuple>

#include "kelvane/platform/eui64.h"
#include "kelvane/platform/log.h"

namespace kelvane {
namespace {

using Changed = AVB17221EntityPropertyChanged;

// How long the network is given to agree on a new grandmaster.
constexpr Duration kGrandmasterSettlingTime = std::chrono::seconds(2);

// A service owns its clients, and the controller owns the service: this stands between them.
class WeakAECPClient final : public AVB17221AECPClient {
 public:
  explicit WeakAECPClient(std::weak_ptr<AVB17221AECPClient> client) : client_(std::move(client)) {}

  bool AECPDidReceiveCommand(const AVB17221AECPMessage& command,
                             const std::shared_ptr<AVB17221AECPInterface>& service) override {
    // Locking keeps the controller alive until the call is over. Once it is gone the result is
    // false, as for a message that it does not handle.
    const auto client = client_.lock();
    return client && client->AECPDidReceiveCommand(command, service);
  }

  bool AECPDidReceiveResponse(const AVB17221AECPMessage& response,
                              const std::shared_ptr<AVB17221AECPInterface>& service) override {
    const auto client = client_.lock();
    return client && client->AECPDidReceiveResponse(response, service);
  }

 private:
  const std::weak_ptr<AVB17221AECPClient> client_;
};

CNgPTPDomain& systemDomain() { return CNgPTPManager::sharedgPTPManager().systemDomain(); }

std::shared_ptr<AVBInterface> interfaceOf(const AVBAVDECCController::Discovery& discovery) {
  return discovery ? discovery->interface() : nullptr;
}

// Adds to a list of weak links, and clears it of those that have expired.
template <class T>
void remember(std::vector<std::weak_ptr<T>>& links, const std::shared_ptr<T>& object) {
  std::erase_if(links, [](const auto& link) { return link.expired(); });
  links.push_back(object);
}

}  // namespace

bool AVBAVDECCController::startUp() {
  if (!AVBCentralManager::startUp()) return false;
  // `typeid` sees the dynamic type here, so the queue of a subclass is labelled with the name of
  // that subclass.
  const std::string name = className(typeid(*this));
  entityAccessQueue_ = Queue("varnuco.Kelvane." + name + ".entities");
  controllerEntityID_ = allocateControllerEntityID();
  if (controllerEntityID_ == AVBNullEUI64 || controllerEntityID_ == 0) {
    logDefault("%s has an invalid controller ID 0x%016" PRIx64 "\n", name.c_str(), controllerEntityID_);
    return false;
  }
  // Remembered so that `shutDown` gives the services back only if they were added here.
  usesGPTPServices_ = CNClockManager::sharedClockManager().addgPTPServices().has_value();
  systemDomain().addClient(weakSelf(this));
  return true;
}

void AVBAVDECCController::shutDown() {
  // Set before anything is taken down: a removal reported from here on returns at once from
  // `didRemoveInterface` and calls no hook.
  shuttingDown_ = true;
  for (const auto& link : aecpServices_) {
    const auto service = link.lock();
    if (!service) continue;
    // Both handlers are withdrawn while the ID still belongs to this controller, before it is
    // released below.
    service->removeCommandHandlerForEntityID(controllerEntityID_);
    service->removeResponseHandlerForControllerEntityID(controllerEntityID_);
  }
  entities_.clear();
  if (allocatedControllerEntityID_) releaseDynamicEntityID(controllerEntityID_);
  systemDomain().removeClient(this);
  if (usesGPTPServices_) std::ignore = CNClockManager::sharedClockManager().removegPTPServices();
  AVBCentralManager::shutDown();
}

std::uint64_t AVBAVDECCController::allocateControllerEntityID() {
  const std::uint64_t entityID = nextAvailableDynamicEntityID();
  // Marks the ID for release in `shutDown`. An override that supplies an ID of its own and leaves
  // the flag alone keeps that ID from being released.
  if (entityID != AVBNullEUI64) setAllocatedControllerEntityID(true);
  return entityID;
}

// Lookups

AVBAVDECCController::EntityTable AVBAVDECCController::entities() const {
  // The result is a copy, so a caller can walk it while entities come and go. `didRemoveInterface`
  // depends on this as well, because `leave` erases from the table during its loop.
  return entityAccessQueue().sync([this] { return entities_; });
}

AVBAVDECCController::Handle AVBAVDECCController::entityForEntityID(std::uint64_t entityID) const {
  return entityAccessQueue().sync([&] { return lookUpEntityForEntityID(entityID); });
}

// An override changes what callers and unsolicited responses find, but not the upkeep of the
// table, which uses `filed`.
AVBAVDECCController::Handle AVBAVDECCController::lookUpEntityForEntityID(std::uint64_t entityID) const {
  return filed(entityID);
}

AVBAVDECCController::Handle AVBAVDECCController::filed(std::uint64_t entityID) const {
  const auto entry = entities_.find(entityID);
  return entry == entities_.end() ? nullptr : entry->second;
}

// Only the lookup needs the queue. `acquire` then blocks the calling thread, and the table stays
// free for others unless that caller is itself on the queue.
bool AVBAVDECCController::acquireEntityWithEntityID(std::uint64_t entityID) {
  const Handle entity = entityForEntityID(entityID);
  return entity && entity->acquire();
}

bool AVBAVDECCController::releaseEntityWithEntityID(std::uint64_t entityID) {
  const Handle entity = entityForEntityID(entityID);
  return entity && entity->relinquish();
}

// Interfaces and their services

void AVBAVDECCController::didAddInterface(const std::shared_ptr<AVBInterface>& interface) {
  interface->entityDiscovery();  // Creates the service, which is then announced.
}

void AVBAVDECCController::didRemoveInterface(const std::shared_ptr<AVBInterface>& interface) {
  if (shuttingDown_) return;
  entityAccessQueue().sync([&] {
    logDefault("removing interface");
    // Noted in the same turn on the queue that removes the entities. A report that was already
    // under way finds the interface here when `file` runs, and cannot bring an entity back.
    remember(removedInterfaces_, interface);
    for (const auto& [entityID, entity] : entities()) {
      if (entity->entityForInterface(interface)) leave(entityID, interface);
    }
  });
  AVBCentralManager::didRemoveInterface(interface);
}

void AVBAVDECCController::didAddEntityDiscovery(const Discovery& discovery, const std::shared_ptr<AVBInterface>&) {
  // The delegate is set first, so that it is in place for whatever priming reports.
  discovery->setDiscoveryDelegate(weakSelf(this));
  discovery->primeIterators();
}

void AVBAVDECCController::didRemoveEntityDiscovery(const Discovery&, const std::shared_ptr<AVBInterface>& interface) {
  // Does not wait for the queue. The block holds the interface, which therefore lasts until its
  // turn comes.
  entityAccessQueue().async(weakly([this, interface] {
    for (const auto& entry : entities()) leave(entry.first, interface);
  }));
}

void AVBAVDECCController::didAddAECP(const std::shared_ptr<AVB17221AECPInterface>& service,
                                     const std::shared_ptr<AVBInterface>&) {
  // One client serves for both handlers. No reference to it is kept here, so it lasts only as long
  // as the service holds it.
  const auto client = std::make_shared<WeakAECPClient>(weakSelf(this));
  service->setCommandHandler(client, controllerEntityID_);
  service->setResponseHandler(client, controllerEntityID_);
  const std::lock_guard lock(mutex_);
  remember(aecpServices_, service);
}

// The table

void AVBAVDECCController::file(const Record& record, const Discovery& discovery) {
  const auto interface = interfaceOf(discovery);
  entityAccessQueue().sync([&] {
    const auto isThisOne = [&](const auto& link) { return link.lock() == interface; };
    // The test of `interface` matters: an expired link locks to null, which would match a null
    // interface and drop the record.
    if (interface && std::ranges::any_of(removedInterfaces_, isThisOne)) return;
    Handle entity = filed(record->entityID());
    if (entity) {
      entity->addEntity(record, interface);
      // If the handle has another record for this interface, the new one is put aside, to take
      // over in `unfile` when the other goes.
      if (interface && entity->entityForInterface(interface) != record) {
        spareRecords_[{record->entityID(), interface.get()}] = record;
      }
    } else {
      const AVBAVDECCEntity::Factory makeHandle = entityClassForEntity(record);
      entity = makeHandle ? makeHandle(record, interface) : nullptr;
      // With an empty factory, or one that returns null, the entity is not filed and `addedEntity`
      // is not called.
      if (!entity) return;
      entity->setEntityController(weakSelf(this));
      entities_[record->entityID()] = entity;
    }
    addedEntity(entity, interface);
  });
}

void AVBAVDECCController::unfile(const Record& record, const Discovery& discovery) {
  const auto interface = interfaceOf(discovery);
  entityAccessQueue().sync([&] {
    // Taken out first, because `leave` would erase it. Say the handle has record A, and B is the
    // spare. If B goes, it is dropped here and the handle is untouched. If A goes, the entity
    // leaves the interface and B is filed, so a subclass sees a removal and then an addition.
    const auto spare = spareRecords_.extract({record->entityID(), interface.get()});
    if (spare && spare.mapped() == record) return;
    leave(record->entityID(), interface);
    if (spare) file(spare.mapped(), discovery);
  });
}

void AVBAVDECCController::leave(std::uint64_t entityID, const std::shared_ptr<AVBInterface>& interface) {
  spareRecords_.erase({entityID, interface.get()});
  const Handle entity = filed(entityID);
  if (!entity) return;
  // The hook runs before the interface is taken off the handle. An entity on two interfaces has
  // one left after the first `leave` and stays in the table; after the second it has none, and its
  // entry is erased.
  removedEntity(entity, interface);
  entity->removeInterface(interface);
  if (entity->interfaces().empty()) entities_.erase(entityID);
}

void AVBAVDECCController::update(const Record& record, std::uint32_t changed, const Discovery& discovery) {
  const std::uint64_t entityID = record->entityID();
  // An index that falls counts as a restart: 12 to 0 does, 12 to 13 does not.
  if ((changed & Changed::kAvailableIndex) != 0 && record->lastAvailableIndex() > record->availableIndex()) {
    logDefault("Entity: 0x%016" PRIx64 " rebooted!!!!\n", entityID);
    // The outer `sync` makes removal and return one step, so no other work on the queue finds the
    // entity missing in between.
    entityAccessQueue().sync([&] {
      unfile(record, discovery);
      file(record, discovery);
    });
    return;
  }
  // The entity is looked up when the report runs, which may be two seconds later. If it or the
  // interface has gone by then, nothing is reported.
  const auto report = [this, entityID, link = std::weak_ptr(interfaceOf(discovery))] {
    const auto interface = link.lock();
    if (const Handle entity = filed(entityID); entity && interface) updatedEntity(entity, interface);
  };
  // When capabilities change together with the grandmaster, the one delayed report stands for
  // both.
  if ((changed & Changed::kGPTPGrandmasterID) != 0) {
    entityAccessQueue().asyncAfter(kGrandmasterSettlingTime, weakly(report));
  } else if ((changed & Changed::kEntityCapabilities) != 0) {
    entityAccessQueue().sync(report);
  }
}

void AVBAVDECCController::didEndClockGrandmasterChangeForClock(CNgPTPDomain& /*clock*/) {
  const auto report = [this] {
    // Walks the table as it is when the wait ends, so entities filed in the meantime are included.
    for (const auto& entry : entities()) updatedEntity(entry.second, nullptr);
  };
  entityAccessQueue().asyncAfter(kGrandmasterSettlingTime, weakly(report));
}

// AECP

bool AVBAVDECCController::AECPDidReceiveCommand(const AVB17221AECPMessage& command,
                                                const std::shared_ptr<AVB17221AECPInterface>& service) {
  const auto* probe = command.as<AVB17221AECPAEMMessage>();
  if (!probe || probe->messageType() != AECPMessageType::AEMCommand ||
      probe->commandType() != AEMCommandType::ControllerAvailable || probe->targetEntityID() != controllerEntityID_) {
    return false;
  }
  // Starting from a copy of the command sends back unchanged whatever is not set below, such as
  // the sequence ID by which the sender matches the two.
  auto response = *probe;
  response.setMessageType(AECPMessageType::AEMResponse);
  response.setStatus(AECPStatus::Success);
  std::ignore = service->sendResponse(response, probe->sourceMAC());
  return true;
}

bool AVBAVDECCController::AECPDidReceiveResponse(const AVB17221AECPMessage& response,
                                                 const std::shared_ptr<AVB17221AECPInterface>& /*service*/) {
  const auto* aem = response.as<AVB17221AECPAEMMessage>();
  if (!aem || aem->messageType() != AECPMessageType::AEMResponse || !aem->isUnsolicited()) return false;
  // With the backlog full there is no ticket, and the response is dropped before it takes up room
  // on the queue.
  const auto ticket = notifications_.admit();
  if (!ticket) return false;
  // The message is copied because the block outlives this call. The block never reads `ticket` but
  // holds it, so that the response counts as waiting until it has been dispatched.
  entityAccessQueue().async(weakly([this, message = *aem, ticket] {
    const Handle entity = lookUpEntityForEntityID(message.targetEntityID());
    if (entity) dispatchUnsolicitedResponse(message, entity);
  }));
  return false;
}

}  // namespace kelvane
