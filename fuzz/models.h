#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "kelvane/model/core/entity.h"

namespace kelvane::fuzz {

/// A stream format of each class.
inline constexpr auto kStreamFormats = std::to_array<std::uint64_t>({
    0x00a0020840000800, 0x00a0220200000000, 0x00a0320200000000, 0x00c0000000000000, 0x00c2000000000000,
    0x0082000000000000, 0x0000000000000264, 0x0100000000000000, 0x0205021802006000, 0x020b050600870000,
    0x0302000000000000, 0x0302010000000000, 0x0302020000000000, 0x041060010000bb80, 0x0500000000000000,
    0x0600000000000000, 0x0700000000000000, 0x6f00000000000000, 0x80ff000000abcdef,
});

/// The sample model with every type of descriptor, in its full configuration. That has been given a control of each
/// family of values, and a second stream each way that offers `kStreamFormats` and carries the video.
std::shared_ptr<AVB17221AEMEntity> fullModel(std::uint64_t entityID);

/// Takes `object` through everything that works on any descriptor: writing, copying, comparing, the stored forms and
/// the texts. Checks that a copy is equal, and that whatever is written can be read.
void exercise(const AVB17221AEMModelObject& object);

}  // namespace kelvane::fuzz
