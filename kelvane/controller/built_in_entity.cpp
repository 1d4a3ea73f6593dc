#include "kelvane/controller/built_in_entity.h"

#include <tuple>

#include "kelvane/model/makers/local_model_maker.h"
#include "kelvane/model/topology/clock_source.h"
#include "kelvane/platform/eui64.h"
#include "kelvane/platform/log.h"
#include "kelvane/platform/time_sync.h"

// The twin and its mappings. Connections between the members are in built_in_entity_pairing.cpp, and the clearing of
// the remote entity's in built_in_entity_clearing.cpp.

namespace kelvane {

void AVBBuiltInAVDECCEntity::shutDown() {
  releaseClockIDs();
  AVBAVDECCEntity::shutDown();
}

// By the advertised ID: the one in the remote model is the peer's say-so, and could be the twin's.
AVBBuiltInAVDECCEntity::Side AVBBuiltInAVDECCEntity::sideOf(std::uint64_t entityID) const {
  return entityID == advertisedEntityID() ? Side::Remote : Side::Local;
}

void AVBBuiltInAVDECCEntity::createLocalModel() {
  controllerQueue().sync([this] {
    enumerateIfNecessary();
    const Model remote = remoteModel();
    if (!remote) return;
    const LogActivity activity("Create Local Model");
    logDefault("Entity ID: 0x%016" PRIx64, remote->entityID());
    releaseClockIDs();

    const auto record = activeEntity();
    const auto addresses = record ? record->macAddresses() : List<AVBMACAddress>();
    const auto address = addresses.empty() ? std::nullopt : std::optional(addresses.front());
    const auto interface = activeInterface();
    LocalModel twin;
    if (interface) twin = AVB17221AEMLocalModelMaker::localEntityModelForEntityModel(remote, *interface, address);
    if (twin.entity) {
      assignClockIDs(*twin.entity);
    } else {
      logDefault("no local model for remote model");
    }

    auto mappings = std::make_shared<const ModelMappings>(std::move(twin.mappings));
    modify([&] {
      std::swap(localModel_, twin.entity);
      std::swap(mappings_, mappings);
    });
  });
}

void AVBBuiltInAVDECCEntity::assignClockIDs(const AVB17221AEMEntity& twin) {
  for (const auto& configuration : twin.configurations()) {
    for (const auto& source : configuration->clockSources()) {
      if (source->clockSourceType() != ClockSourceType::InputStream) continue;
      const auto clockID = CNClockManager::sharedClockManager().nextAvailableDynamicClockID();
      if (clockID) clockIDs_.push_back(*clockID);
      source->setClockSourceIdentifier(clockID.value_or(AVBNullEUI64));
      source->setLocalID(true);
      source->setStreamID(false);
    }
  }
}

// From our own list, since a client may have replaced or edited the twin.
void AVBBuiltInAVDECCEntity::releaseClockIDs() {
  for (const std::uint64_t clockID : std::exchange(clockIDs_, {})) {
    std::ignore = CNClockManager::sharedClockManager().releaseDynamicClockID(clockID);
  }
}

ModelObjects AVBBuiltInAVDECCEntity::counterpartsOf(Side side,
                                                    const std::shared_ptr<const AVB17221AEMModelObject>& object) const {
  const auto [twin, mappings] = inspect([this] { return std::pair(localModel_, mappings_); });
  const Model other = side == Side::Local ? remoteModel() : twin;
  if (!object || !mappings || !other) return {};

  const auto place = AVB17221AEMLocalRemoteMapping::of(*object);
  ModelObjects counterparts;
  for (const auto& entry : side == Side::Local ? mappings->remoteFor(place) : mappings->localFor(place)) {
    auto counterpart = other->objectOfType(entry.descriptorType, entry.descriptorIndex, entry.configurationIndex);
    if (counterpart) counterparts.push_back(std::move(counterpart));
  }
  return counterparts;
}

// A twin that has given up its entity ID is no twin: nothing answers to the null one.
bool AVBBuiltInAVDECCEntity::TwinCommands::sendAEMCommand(AEMCommandType type, Bytes payload, Handler handler) {
  const Model twin = commandedModel();
  const std::uint64_t entityID = twin ? twin->entityID() : AVBNullEUI64;
  return entityID != AVBNullEUI64 && handle_.sendAEMCommandTo(entityID, type, std::move(payload), std::move(handler));
}

}  // namespace kelvane
