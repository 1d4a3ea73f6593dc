#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kelvane/controller/built_in_entity.h"

namespace kelvane {

/// Carries out on both members of a pair a change that one of them has asked for.
///
/// Indexes are those of the sender's model. A request is dropped unless what it names has exactly one counterpart in
/// the other member, and also if too many of its kind are unfinished. Nothing is reported: the outcome shows in the
/// members and in their models.
///
/// It is used on the controller's entity-table queue.
class PairRequest {
 public:
  PairRequest(std::shared_ptr<AVBBuiltInAVDECCEntity> entity, std::uint64_t senderEntityID);

  /// Disconnects all streams, changes both members or neither, and connects all streams. Blocks until that is done.
  void setConfiguration(std::uint16_t position) const;

  /// Renames the remote entity's object and, if it accepts, the twin's. Returns at once.
  void setName(DescriptorType type, std::uint16_t index, std::uint16_t configuration, std::uint16_t nameIndex,
               const std::string& name) const;

  // These two return at once. In their turn on the handle's controller queue they stop the streams concerned, change
  // both members or neither, and start those streams, whether or not they were running before.

  /// Of an audio unit, and in the formats of the streams that it maps or shares a clock domain with. Does nothing if
  /// the units and the streams of their domains have that rate already.
  void setSamplingRate(std::uint16_t unitIndex, const AVB17221AEMSamplingRate& rate) const;

  /// Of a source's counterparts the first is taken.
  void setClockSource(std::uint16_t domainIndex, std::uint16_t sourceIndex) const;

 private:
  const std::shared_ptr<AVBBuiltInAVDECCEntity> entity_;
  const AVBBuiltInAVDECCEntity::Side sender_;
};

}  // namespace kelvane
