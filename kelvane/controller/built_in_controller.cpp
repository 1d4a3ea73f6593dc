#include "kelvane/controller/built_in_controller.h"

#include <algorithm>

#include "kelvane/controller/internal/pair_request.h"
#include "kelvane/interface/gptp_port.h"
#include "kelvane/platform/eui64.h"
#include "kelvane/platform/log.h"

namespace kelvane {
namespace {

// Counting the one that is being left.
constexpr std::size_t kInterfacesForFailOver = 3;

// Null for a handle of another class, which this controller files and otherwise leaves alone.
std::shared_ptr<AVBBuiltInAVDECCEntity> builtIn(const std::shared_ptr<AVBAVDECCEntity>& handle) {
  return std::dynamic_pointer_cast<AVBBuiltInAVDECCEntity>(handle);
}

bool hasTwinWithEntityID(const std::shared_ptr<AVBAVDECCEntity>& handle, std::uint64_t entityID) {
  const auto entity = builtIn(handle);
  const auto twin = entity ? entity->localModel() : nullptr;
  return twin && twin->entityID() == entityID && entityID != AVBNullEUI64;
}

bool isASCapable(const std::shared_ptr<AVBInterface>& interface) {
  const auto port = interface ? interface->linkLayerPort() : nullptr;
  return port && port->isASCapable();
}

// These three judge the entity as it is seen on its active interface.

bool hasASCapableInterface(const AVBAVDECCEntity& entity) { return isASCapable(entity.activeInterface()); }

bool sharesGrandmaster(const AVBAVDECCEntity& entity) {
  const auto record = entity.activeEntity();
  return record &&
         record->gPTPGrandmasterID() == CNgPTPManager::sharedgPTPManager().systemDomain().grandmasterIdentity();
}

bool isSynchronized(const AVBAVDECCEntity& entity) {
  return hasASCapableInterface(entity) && sharesGrandmaster(entity);
}

// Makes each interface active in turn, beginning with the one that is, until `suits` the entity. If it never does, the
// search ends where it began.
bool findInterface(AVBAVDECCEntity& entity, auto suits) {
  for (std::size_t remaining = entity.interfaces().size(); remaining > 0; --remaining) {
    if (suits(entity)) return true;
    entity.makeNextInterfaceActive();
  }
  return false;
}

// The first AS-capable interface decides, even if a later one would share the grandmaster.
bool synchronizeOnFirstCapableInterface(AVBAVDECCEntity& entity) {
  return findInterface(entity, hasASCapableInterface) && sharesGrandmaster(entity);
}

}  // namespace

void AVBBuiltInAVDECCController::shutDown() {
  available_.clear();  // So that the handles end while their interfaces are still there.
  AVBAVDECCController::shutDown();
}

// Lookups

AVBAVDECCController::Handle AVBBuiltInAVDECCController::lookUpEntityForEntityID(std::uint64_t entityID) const {
  // A twin is heard as a remote entity on any other interface of ours on its network. It asks to be ignored, so that
  // handle has no model, and must not hide the pair.
  Handle filed = AVBAVDECCController::lookUpEntityForEntityID(entityID);
  if (filed && filed->entityModel()) return filed;
  for (const auto& entry : entities()) {
    if (hasTwinWithEntityID(entry.second, entityID)) return entry.second;
  }
  return filed;
}

bool AVBBuiltInAVDECCController::connectEntityWithEntityID(std::uint64_t entityID) {
  const auto entity = builtIn(entityForEntityID(entityID));
  return entity && entity->connectAllStreams();
}

bool AVBBuiltInAVDECCController::disconnectEntityWithEntityID(std::uint64_t entityID) {
  const auto entity = builtIn(entityForEntityID(entityID));
  return entity && entity->disconnectAllStreams();
}

// The list

AVBBuiltInAVDECCController::BuiltInHandles AVBBuiltInAVDECCController::availableEntities() const {
  return entityAccessQueue().sync([this] { return available_; });
}

Observation AVBBuiltInAVDECCController::observeAvailableEntities(
    std::function<void(const BuiltInHandles&)> handler) const {
  return announcements_.observe(
      std::identity(), [this, handler = std::move(handler)](std::uint64_t /*count*/) { handler(availableEntities()); });
}

void AVBBuiltInAVDECCController::announceChange() {
  Queue::main().async(weakly([this] { announcements_.update([](std::uint64_t& count) { ++count; }); }));
}

bool AVBBuiltInAVDECCController::isListed(const BuiltInHandle& entity) const {
  return std::ranges::find(available_, entity) != available_.end();
}

void AVBBuiltInAVDECCController::addAvailableEntity(const BuiltInHandle& entity) {
  available_.push_back(entity);
  entity->activateEntity();
  announceChange();
}

void AVBBuiltInAVDECCController::removeAvailableEntity(const BuiltInHandle& entity) {
  entity->deactivateEntity();
  std::erase(available_, entity);
  announceChange();
}

// Who belongs on it

bool AVBBuiltInAVDECCController::isIgnored(const BuiltInHandle& entity) const {
  const auto record = entity->activeEntity();
  return respectGeneralControllerIgnoreForEntity(entity) && record && record->generalControllerIgnore();
}

bool AVBBuiltInAVDECCController::isWilling(const BuiltInHandle& entity) const {
  const auto record = entity->activeEntity();
  return record && !isIgnored(entity) && !record->isEntityNotReady();
}

void AVBBuiltInAVDECCController::addedEntityToDomain(const BuiltInHandle& entity) {
  if (!isIgnored(entity) && !entity->entityModel()) {
    overridesForEntity(entity);
    const auto record = entity->activeEntity();
    if (record && record->isAEMSupported()) {
      entity->enumerateIfNecessary();
    } else if (record && !record->isLegacyAVCSupported()) {
      logDefault("Entity 0x%016" PRIx64 " does not support AEM", record->entityID());
    }
  }
  const bool supported = entityIsSupported(entity);
  const bool listed = isListed(entity);
  if (supported && !listed) addAvailableEntity(entity);
  if (!supported && listed) removeAvailableEntity(entity);
}

void AVBBuiltInAVDECCController::addedEntity(const Handle& handle, const std::shared_ptr<AVBInterface>& interface) {
  const auto entity = builtIn(handle);
  if (!entity) return;
  if (!entity->activeInterface()) entity->makeFirstInterfaceActive();
  if (!isWilling(entity) || entity->isActivated()) return;
  if (chronelRequired()) {
    if (!hasASCapableInterface(*entity) && !isASCapable(interface)) return;
    if (!synchronizeOnFirstCapableInterface(*entity)) return;
  }
  addedEntityToDomain(entity);
}

void AVBBuiltInAVDECCController::removedEntity(const Handle& handle, const std::shared_ptr<AVBInterface>& interface) {
  const auto entity = builtIn(handle);
  if (!entity || entity->activeInterface() != interface || !(entity->isActivated() || isListed(entity))) return;
  removedEntityFromDomain(entity);

  if (entity->interfaces().size() < kInterfacesForFailOver) return;
  entity->makeNextInterfaceActive();
  const bool capable = findInterface(*entity, [&](const AVBAVDECCEntity& candidate) {
    return candidate.activeInterface() != interface && hasASCapableInterface(candidate);
  });
  if (!chronelRequired() || (capable && sharesGrandmaster(*entity))) addedEntityToDomain(entity);
}

void AVBBuiltInAVDECCController::updatedEntity(const Handle& handle, const std::shared_ptr<AVBInterface>& interface) {
  const auto entity = builtIn(handle);
  if (!entity) return;
  if (!entity->isActivated()) return addedEntity(handle, interface);
  if (interface && interface != entity->activeInterface()) return;
  if (!isWilling(entity)) return removedEntityFromDomain(entity);
  if (!chronelRequired() || isSynchronized(*entity)) return;

  const bool lostCapability = !hasASCapableInterface(*entity);
  removedEntityFromDomain(entity);
  const bool moved =
      lostCapability ? synchronizeOnFirstCapableInterface(*entity) : findInterface(*entity, isSynchronized);
  if (moved) addedEntityToDomain(entity);
}

// What the members say

std::shared_ptr<AVB17221AEMEntity> AVBBuiltInAVDECCController::modelOfSender(const Handle& handle,
                                                                             std::uint64_t targetEntityID) const {
  const auto entity = builtIn(handle);
  return entity ? entity->modelOf(entity->sideOf(targetEntityID))
                : AVBAVDECCController::modelOfSender(handle, targetEntityID);
}

void AVBBuiltInAVDECCController::controllerRequestToChangeEntityToConfiguration(const Handle& handle,
                                                                                std::uint16_t configuration,
                                                                                std::uint64_t targetEntityID) {
  if (const auto entity = builtIn(handle)) PairRequest(entity, targetEntityID).setConfiguration(configuration);
}

void AVBBuiltInAVDECCController::controllerRequestToChangeEntityToName(const Handle& handle, DescriptorType type,
                                                                       std::uint16_t index, std::uint16_t configuration,
                                                                       std::uint16_t nameIndex,
                                                                       const OptionalString& name,
                                                                       std::uint64_t targetEntityID) {
  const auto entity = builtIn(handle);
  if (entity && name) PairRequest(entity, targetEntityID).setName(type, index, configuration, nameIndex, *name);
}

void AVBBuiltInAVDECCController::controllerRequestToChangeEntityAudioUnitWithIndex(const Handle& handle,
                                                                                   std::uint16_t index,
                                                                                   const AVB17221AEMSamplingRate& rate,
                                                                                   std::uint64_t targetEntityID) {
  if (const auto entity = builtIn(handle)) PairRequest(entity, targetEntityID).setSamplingRate(index, rate);
}

void AVBBuiltInAVDECCController::controllerRequestToChangeEntityClockDomainWithIndex(const Handle& handle,
                                                                                     std::uint16_t index,
                                                                                     std::uint16_t clockSourceIndex,
                                                                                     std::uint64_t targetEntityID) {
  if (const auto entity = builtIn(handle)) PairRequest(entity, targetEntityID).setClockSource(index, clockSourceIndex);
}

}  // namespace kelvane
