#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kelvane/controller/built_in_controller.h"
#include "kelvane/virtual/virtual_entity.h"

// What a client adds to the library to have a remote entity mirrored by a twin that really answers.

namespace kelvane::test {

/// A virtual entity that takes every configuration, name, sampling rate, clock source and stream format that its model
/// offers, and whose streams can be connected.
class AcceptingEntity : public AVBVirtualEntity {
 public:
  using AVBVirtualEntity::AVBVirtualEntity;

  /// From now on it answers NOT_SUPPORTED to commands of this type.
  void refuse(AEMCommandType type) { set(refused_, type); }

  /// From now on its output streams decline this format.
  void refuseOutputFormat(std::uint64_t format) { set(refusedOutputFormat_, format); }
  std::uint64_t refusedOutputFormat() const { return get(refusedOutputFormat_); }

  std::shared_ptr<AVBVirtualStream> createInputStreamForUniqueID(std::uint16_t uniqueID) override;
  std::shared_ptr<AVBVirtualStream> createOutputStreamForUniqueID(std::uint16_t uniqueID) override;

  AECPStatus setConfigurationTo(std::uint16_t) override { return verdict(AEMCommandType::SetConfiguration); }
  AECPStatus setObjectOfType(DescriptorType, std::uint16_t, std::uint16_t, const std::string&, std::uint16_t) override {
    return verdict(AEMCommandType::SetName);
  }
  AECPStatus setAudioUnit(AVB17221AEMAudioUnit&, const AVB17221AEMSamplingRate&) override {
    return verdict(AEMCommandType::SetSamplingRate);
  }
  AECPStatus setClockDomain(AVB17221AEMClockDomain&, std::uint16_t) override {
    return verdict(AEMCommandType::SetClockSource);
  }

 private:
  AECPStatus verdict(AEMCommandType type) const {
    return get(refused_) == type ? AECPStatus::NotSupported : AECPStatus::Success;
  }

  // Guarded by `Observable`.
  std::optional<AEMCommandType> refused_;
  std::uint64_t refusedOutputFormat_ = 0;
};

/// A handle that, while it is activated, publishes its twin under a dynamic entity ID and listens to both members.
class MirroredEntity : public AVBBuiltInAVDECCEntity {
 public:
  using AVBBuiltInAVDECCEntity::AVBBuiltInAVDECCEntity;

  /// Null while the handle is not activated.
  std::shared_ptr<AcceptingEntity> twin() const { return get(publishedTwin_); }

  bool activateEntity() override;
  bool deactivateEntity() override;

 protected:
  void shutDown() override;

 private:
  void giveUpEntityID(std::uint64_t entityID);

  std::shared_ptr<AcceptingEntity> publishedTwin_;  // Guarded by `Observable`.
};

class MirroringController : public AVBBuiltInAVDECCController {
 public:
  using AVBBuiltInAVDECCController::AVBBuiltInAVDECCController;

 protected:
  AVBAVDECCEntity::Factory entityClass() const override { return AVBAVDECCEntity::factory<MirroredEntity>(); }
};

}  // namespace kelvane::test
