#pragma once

#include "kelvane/model/topology/unit.h"

namespace kelvane {

/// SENSOR_UNIT: a unit whose stream ports hold sensor clusters and maps.
class AVB17221AEMSensorUnit : public AVB17221AEMUnit {
 public:
  AVB17221AEMSensorUnit() : AVB17221AEMUnit(DescriptorType::SensorUnit) {}

  const FieldList& fields() const override;
};

}  // namespace kelvane
