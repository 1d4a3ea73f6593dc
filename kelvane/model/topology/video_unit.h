#pragma once

#include "kelvane/model/topology/unit.h"

namespace kelvane {

/// VIDEO_UNIT: a unit whose stream ports hold video clusters and maps.
class AVB17221AEMVideoUnit : public AVB17221AEMUnit {
 public:
  AVB17221AEMVideoUnit() : AVB17221AEMUnit(DescriptorType::VideoUnit) {}

  const FieldList& fields() const override;
};

}  // namespace kelvane
