#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "kelvane/controller/avdecc_controller.h"
#include "kelvane/controller/built_in_entity.h"
#include "kelvane/platform/observable.h"

namespace kelvane {

/// A controller that mirrors remote entities through local twins.
///
/// It lists an entity as available, and has its handle activated, while the entity is ready, does not ask general
/// controllers to ignore it, is reached over an AS-capable interface, shares this host's grandmaster, and has a model
/// that could be read. The entities that this process publishes on an interface are not discovered there.
///
/// When either member of a pair asks for another configuration, name, audio sampling rate or clock source, it changes
/// both; other requests are dropped. What a member reports of itself is recorded in that member's model.
///
/// To bring the twins to life, override `entityClass` with a subclass of `AVBBuiltInAVDECCEntity`.
class AVBBuiltInAVDECCController : public AVBAVDECCController {
 public:
  using BuiltInHandle = std::shared_ptr<AVBBuiltInAVDECCEntity>;
  using BuiltInHandles = std::vector<BuiltInHandle>;

  /// Null if no controller entity ID is to be had.
  template <std::derived_from<AVBBuiltInAVDECCController> T = AVBBuiltInAVDECCController, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  using AVBAVDECCController::AVBAVDECCController;

  /// In the order in which they became available. Waits for the entity-table queue.
  BuiltInHandles availableEntities() const;

  /// Calls `handler` on the main queue after each addition and each removal, with the list as it is by then.
  Observation observeAvailableEntities(std::function<void(const BuiltInHandles&)> handler) const;

  /// `connectAllStreams` and `disconnectAllStreams`, which block, of the pair that has a member with this ID; false if
  /// there is none.
  bool connectEntityWithEntityID(std::uint64_t entityID);
  bool disconnectEntityWithEntityID(std::uint64_t entityID);

  void didAddLocalEntity(const Record&, const Discovery&) override {}
  void didRediscoverLocalEntity(const Record&, const Discovery&) override {}
  void didRemoveLocalEntity(const Record&, const Discovery&) override {}
  void didUpdateLocalEntity(const Record&, std::uint32_t, const Discovery&) override {}

 protected:
  // Hooks, on the entity-table queue.

  /// Whether the GENERAL_CONTROLLER_IGNORE capability keeps the entity out.
  virtual bool respectGeneralControllerIgnoreForEntity(const BuiltInHandle& /*entity*/) const { return true; }

  /// Whether an AS-capable interface and a common grandmaster are required.
  virtual bool chronelRequired() const { return true; }

  /// Called before each attempt to read an entity's model.
  virtual void overridesForEntity(const BuiltInHandle& /*entity*/) {}

  /// The last word on whether the entity is listed.
  virtual bool entityIsSupported(const BuiltInHandle& entity) const { return entity->entityModel() != nullptr; }

  void shutDown() override;

  /// Finds a handle by its twin's entity ID too.
  Handle lookUpEntityForEntityID(std::uint64_t entityID) const override;
  AVBAVDECCEntity::Factory entityClass() const override { return AVBAVDECCEntity::factory<AVBBuiltInAVDECCEntity>(); }

  void addedEntity(const Handle& handle, const std::shared_ptr<AVBInterface>& interface) override;
  void removedEntity(const Handle& handle, const std::shared_ptr<AVBInterface>& interface) override;
  void updatedEntity(const Handle& handle, const std::shared_ptr<AVBInterface>& interface) override;

  std::shared_ptr<AVB17221AEMEntity> modelOfSender(const Handle& handle, std::uint64_t targetEntityID) const override;

  // See `PairRequest` for what these do.
  void controllerRequestToChangeEntityToConfiguration(const Handle& handle, std::uint16_t configuration,
                                                      std::uint64_t targetEntityID) override;
  void controllerRequestToChangeEntityToName(const Handle& handle, DescriptorType type, std::uint16_t index,
                                             std::uint16_t configuration, std::uint16_t nameIndex,
                                             const OptionalString& name, std::uint64_t targetEntityID) override;
  void controllerRequestToChangeEntityAudioUnitWithIndex(const Handle& handle, std::uint16_t index,
                                                         const AVB17221AEMSamplingRate& rate,
                                                         std::uint64_t targetEntityID) override;
  void controllerRequestToChangeEntityClockDomainWithIndex(const Handle& handle, std::uint16_t index,
                                                           std::uint16_t clockSourceIndex,
                                                           std::uint64_t targetEntityID) override;

 private:
  // On the entity-table queue.
  bool isListed(const BuiltInHandle& entity) const;
  bool isIgnored(const BuiltInHandle& entity) const;
  bool isWilling(const BuiltInHandle& entity) const;
  void addedEntityToDomain(const BuiltInHandle& entity);
  void removedEntityFromDomain(const BuiltInHandle& entity) { removeAvailableEntity(entity); }
  void addAvailableEntity(const BuiltInHandle& entity);
  void removeAvailableEntity(const BuiltInHandle& entity);
  void announceChange();

  BuiltInHandles available_;               // Guarded by the entity-table queue.
  Observed<std::uint64_t> announcements_;  // How many changes the main queue has heard of.
};

}  // namespace kelvane
