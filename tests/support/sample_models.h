#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kelvane/model/core/entity.h"
#include "kelvane/platform/plist.h"

namespace kelvane::test {

inline constexpr std::uint64_t kAM824Format48kHz = 0x00a0020840000800;  // Eight channels.
inline constexpr std::uint64_t kAM824Format96kHz = 0x00a0040840000800;

/// "Sample", an audio entity with one configuration:
///
/// - audio unit 0 at 48 kHz (or 96 kHz), and each way a stream port with one cluster of eight channels and its map;
/// - each way one AM824 stream of eight channels at 48 kHz (or 96 kHz);
/// - AVB interface 0; clock domain 0 on clock source 0, internal (or 1, the input stream); an English locale;
/// - `controls` gains of the configuration's own: one INT16 each from -60 to 12, at 0.
///
/// That is 17 descriptors and the controls.
Plist audioEntityPlist(std::uint64_t entityID, std::size_t controls = 1);
std::shared_ptr<AVB17221AEMEntity> audioEntity(std::uint64_t entityID, std::size_t controls = 1);

/// An entity whose configuration 0 is that of `audioEntity`, and whose configuration 1 has every type of descriptor.
Plist everyTypePlist(std::uint64_t entityID);
std::shared_ptr<AVB17221AEMEntity> everyTypeEntity(std::uint64_t entityID);

/// Throws unless the entity reads `plist`.
std::shared_ptr<AVB17221AEMEntity> entityFrom(const Plist& plist);

/// Every descriptor of the model, the entity first.
ModelObjects allDescriptors(const std::shared_ptr<AVB17221AEMEntity>& entity);

}  // namespace kelvane::test
