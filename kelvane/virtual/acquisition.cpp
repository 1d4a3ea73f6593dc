// Who may change the entity: ACQUIRE_ENTITY, LOCK_ENTITY and ENTITY_AVAILABLE.

#include <functional>
#include <tuple>

#include "kelvane/platform/eui64.h"
#include "kelvane/platform/log.h"
#include "kelvane/virtual/internal/aem_handling.h"

namespace kelvane {
namespace {

using aem::Command;
using aem::Permission;

// The functions here run on the persistent queue.

OptionalString textOfAddress(const std::optional<AVBMACAddress>& address) {
  return address ? OptionalString(address->stringRepresentation()) : std::nullopt;
}

void grant(AVBVirtualEntity& entity, const Command& command, const aem::Acquire& request, bool isTakeover) {
  const bool persistent = (request.flags & aem::Acquire::kPersistent) != 0;
  entity.setAcquired(true);
  entity.setAcquiredControllerEntityID(command.controllerEntityID());
  entity.setAcquiredControllerMACAddress(command.sourceMAC());
  entity.setPersistentlyAcquired(persistent);

  const char* manner = persistent ? "persistently " : "";
  logDefault("Entity 0x%016" PRIx64 " %sacquired by 0x%016" PRIx64 "%s", entity.entityModel()->entityID(), manner,
             command.controllerEntityID(), isTakeover ? " after old controller is unavailable" : "");
  logDefault("Entity %sacquired by 0x%016" PRIx64 " @ %s%s\n", manner, command.controllerEntityID(),
             orNull(textOfAddress(command.sourceMAC())), isTakeover ? " after old unavailable" : "");
}

void release(AVBVirtualEntity& entity) {
  logDefault("Entity releasing acquisition by 0x%016" PRIx64 " @ %s\n", entity.acquiredControllerEntityID(),
             orNull(textOfAddress(entity.acquiredControllerMACAddress())));
  entity.setAcquired(false);
  entity.setAcquiredControllerEntityID(AVBNullEUI64);
  entity.setAcquiredControllerMACAddress(std::nullopt);
  entity.setPersistentlyAcquired(false);
}

// `InProgress` if that depends on whether the owner is still there.
AECPStatus acquire(AVBVirtualEntity& entity, const Command& command, const aem::Acquire& request) {
  const bool releasing = (request.flags & aem::Acquire::kRelease) != 0;
  if (!entity.isAcquired()) {
    if (releasing) return AECPStatus::BadArguments;
    grant(entity, command, request, false);
    return AECPStatus::Success;
  }
  if (entity.acquiredControllerEntityID() == command.controllerEntityID()) {
    if (releasing) release(entity);
    return AECPStatus::Success;
  }
  if (releasing || entity.isPersistentlyAcquired()) return AECPStatus::EntityAcquired;
  return entity.acquiredControllerMACAddress() ? AECPStatus::InProgress : AECPStatus::BadArguments;
}

AECPStatus acquireAfterProbe(AVBVirtualEntity& entity, const Command& command, const aem::Acquire& request,
                             std::uint64_t probed, const std::optional<Error>& outcome) {
  const bool answered = !outcome || outcome->is(KSReturn::Success);
  if (!answered && !outcome->is(KSReturn::Timeout)) {
    logDefault("Other error while trying to send CONTROLLER_AVAILABLE 0x%08x\n",
               static_cast<std::uint32_t>(outcome->code()));
    return AECPStatus::BadArguments;
  }
  // The entity may have changed hands during the probe, even into this controller's, or been released.
  if (entity.isAcquired()) {
    const std::uint64_t owner = entity.acquiredControllerEntityID();
    if (owner == command.controllerEntityID()) return AECPStatus::Success;
    if (answered || owner != probed) return AECPStatus::EntityAcquired;
  }
  grant(entity, command, request, !answered);
  return AECPStatus::Success;
}

AECPStatus lock(AVBVirtualEntity& entity, std::uint64_t controller, bool unlocking) {
  if (!entity.allowCommandsFromController(controller)) return AECPStatus::EntityAcquired;
  if (entity.isLocked() && entity.lockedControllerEntityID() != controller) return AECPStatus::EntityLocked;
  if (!entity.isLocked() && unlocking) return AECPStatus::BadArguments;
  entity.setLocked(!unlocking);
  entity.setLockedControllerEntityID(unlocking ? AVBNullEUI64 : controller);
  return AECPStatus::Success;
}

}  // namespace

bool AVBVirtualEntity::allowCommandsFromController(std::uint64_t controllerEntityID) const {
  return state_->persistentQueue.sync([&] {
    if (isLocked() && lockedControllerEntityID() == controllerEntityID) return true;
    return isAcquired() ? acquiredControllerEntityID() == controllerEntityID : !isLocked();
  });
}

bool AVBVirtualEntity::localAcquireEntityWithControllerEntityID(std::uint64_t controllerEntityID,
                                                                std::optional<AVBMACAddress> address) {
  return state_->persistentQueue.sync([&] {
    if (isAcquired()) return false;
    setAcquired(true);
    setAcquiredControllerEntityID(controllerEntityID);
    setAcquiredControllerMACAddress(std::move(address));
    return true;
  });
}

aem::Response AVBVirtualEntity::handleAcquireEntityCommand(const Command& command, const AECPService& service) {
  return aem::withPayload<aem::Acquire>(*this, command, Permission::NotNeeded, [&](aem::Acquire& request) -> Response {
    if (request.target != aem::Target{DescriptorType::Entity, 0}) return responseTo(command, AECPStatus::BadArguments);

    AECPStatus status{};
    std::optional<AVBMACAddress> ownerAddress;
    state_->persistentQueue.sync([&] {
      status = acquire(*this, command, request);
      request.ownerEntityID = acquiredControllerEntityID();
      ownerAddress = acquiredControllerMACAddress();
    });
    if (status == AECPStatus::InProgress) {
      if (probeOwner(command, service, request.ownerEntityID, ownerAddress)) return std::nullopt;
      status = AECPStatus::EntityAcquired;  // With no room for another probe, the owner counts as having answered.
    }
    return aem::respond(command, status, request);
  });
}

// False if too many probes are out already.
bool AVBVirtualEntity::probeOwner(const Command& command, const AECPService& service, std::uint64_t owner,
                                  const std::optional<AVBMACAddress>& ownerAddress) {
  const auto ticket = state_->probes.admit();
  if (!ticket) return false;

  auto probe = Command::commandMessage();
  probe.setCommandType(AEMCommandType::ControllerAvailable);
  probe.setControllerEntityID(entityModel_->entityID());
  probe.setTargetEntityID(owner);

  const auto inProgress = std::make_shared<InProgressGuard>(*this, command, service);
  const auto conclude = weakly([this, command, service, owner, inProgress, ticket](const auto& outcome) {
    auto request = aem::decodePadded<aem::Acquire>(command);
    const AECPStatus status = acquireAfterProbe(*this, command, request, owner, outcome);
    request.ownerEntityID = acquiredControllerEntityID();
    inProgress->finish();
    std::ignore = service->sendResponse(*aem::respond(command, status, request), command.sourceMAC());
  });

  // The service's queue must not wait for ours, where an observer may be unpublishing and so waiting for it.
  service->sendAEMCommand(probe, ownerAddress,
                          [queue = state_->persistentQueue, conclude](const auto& outcome, const Command&) {
                            queue.async(std::bind_front(conclude, outcome));
                          });
  return true;
}

aem::Response AVBVirtualEntity::handleLockEntityCommand(const Command& command) {
  return aem::withPayload<aem::Lock>(*this, command, Permission::NotNeeded, [&](aem::Lock& request) {
    return state_->persistentQueue.sync([&] {
      const AECPStatus status = lock(*this, command.controllerEntityID(), (request.flags & aem::Lock::kUnlock) != 0);
      request.lockedEntityID = lockedControllerEntityID();
      return aem::respond(command, status, request);
    });
  });
}

aem::Response AVBVirtualEntity::handleEntityAvailableCommand(const Command& command) {
  using aem::EntityAvailable;
  return aem::respond(command, AECPStatus::Success, state_->persistentQueue.sync([this] {
    const auto flags = (isAcquired() ? EntityAvailable::kAcquired : 0) | (isLocked() ? EntityAvailable::kLocked : 0);
    return EntityAvailable{flags, acquiredControllerEntityID(), lockedControllerEntityID()};
  }));
}

}  // namespace kelvane
