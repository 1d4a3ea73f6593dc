#include "kelvane/model/topology/video_map.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

const FieldList& AVB17221AEMVideoMapping::fields() const {
  using Mapping = AVB17221AEMVideoMapping;
  // clang-format off
  static const FieldList& list = AEMRecord::fields().extend<Mapping>(
      Identity{AVB17221AEMDescriptorVideoMappingKey, "Video Mapping"},
      Value{&Mapping::streamIndex_, Offset{0}, AVB17221AEMMapStreamIndexKey, "Stream Index"},
      Value{&Mapping::programStream_, Offset{2}, AVB17221AEMMapProgramStreamKey, "Program Stream", {.hashShift = 16}},
      Value{&Mapping::elementaryStream_, Offset{4}, AVB17221AEMMapElementaryStreamKey, "Elementary Stream"},
      Value{&Mapping::clusterOffset_, Offset{6}, AVB17221AEMMapClusterOffsetKey, "Cluster Offset", {.hashShift = 16}});
  // clang-format on
  return list;
}

const FieldList& AVB17221AEMVideoMap::fields() const {
  using Map = AVB17221AEMVideoMap;
  // clang-format off
  static const FieldList& list = AVB17221AEMModelObject::fields().extend<Map>(
      Identity{AVB17221AEMModelVideoMapKey, {{DescriptorType::VideoMap, "Video Map"}}},
      Entries{&Map::mappings_, ListAt{.offset = 4, .count = 6}, AVB17221AEMDescriptorVideoMappingKey, "Mappings",
              TooMany{"Video Map", "mappings"}, {.ungrouped = true}});
  // clang-format on
  return list;
}

}  // namespace kelvane
