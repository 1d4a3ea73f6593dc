/*
 * Lays out a sensor map and the mapping records in it. The map's own fields give only the place
 * and number of its mappings; each record then describes itself through its own `fields()`.
 */
#include "kelvane/model/topology/sensor_map.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// Offsets count from the start of the record. Three 16-bit numbers make 6 bytes, so three mappings
// take 18.
const FieldList& AVB17221AEMSensorMapping::fields() const {
  using Mapping = AVB17221AEMSensorMapping;
  // clang-format off
  static const FieldList& list = AEMRecord::fields().extend<Mapping>(
      Identity{AVB17221AEMDescriptorSensorMappingKey, "Sensor Mapping"},
      Value{&Mapping::streamIndex_, Offset{0}, AVB17221AEMMapStreamIndexKey, "Stream Index"},
      Value{&Mapping::streamSignal_, Offset{2}, AVB17221AEMMapStreamSignalKey, "Stream Signal", {.hashShift = 16}},
      Value{&Mapping::clusterOffset_, Offset{4}, AVB17221AEMMapClusterOffsetKey, "Cluster Offset"});
  // clang-format on
  return list;
}

// The numbers at 4 and 6 locate the list; they are not part of it.
const FieldList& AVB17221AEMSensorMap::fields() const {
  using Map = AVB17221AEMSensorMap;
  // clang-format off
  static const FieldList& list = AVB17221AEMModelObject::fields().extend<Map>(
      Identity{AVB17221AEMModelSensorMapKey, {{DescriptorType::SensorMap, "Sensor Map"}}},
      Entries{&Map::mappings_, ListAt{.offset = 4, .count = 6}, AVB17221AEMDescriptorSensorMappingKey, "Mappings",
              TooMany{"Sensor Map", "mappings"}, {.ungrouped = true}});
  // clang-format on
  return list;
}

}  // namespace kelvane
