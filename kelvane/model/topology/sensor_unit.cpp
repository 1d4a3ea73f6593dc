/*
 * Gives a sensor unit its key and title; its layout and child lists are those of
 * `AVB17221AEMUnit::fields()`.
 */
#include "kelvane/model/topology/sensor_unit.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

const FieldList& AVB17221AEMSensorUnit::fields() const {
  static const FieldList& list = AVB17221AEMUnit::fields().extend<AVB17221AEMSensorUnit>(
      Identity{AVB17221AEMModelSensorUnitKey, {{DescriptorType::SensorUnit, "Sensor Unit"}}});
  return list;
}

}  // namespace kelvane
