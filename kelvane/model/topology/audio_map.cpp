/*
 * Describes the audio map and its mappings as field lists. The map finds its mappings through an
 * offset at 4 and a count at 6, and each mapping is a record of four 16-bit numbers.
 */
#include "kelvane/model/topology/audio_map.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// Offsets count from the start of the mapping, not of the descriptor: 0, 2, 4 and 6, so one
// mapping takes 8 bytes.
const FieldList& AVB17221AEMAudioMapping::fields() const {
  using Mapping = AVB17221AEMAudioMapping;
  // clang-format off
  static const FieldList& list = AEMRecord::fields().extend<Mapping>(
      Identity{AVB17221AEMDescriptorAudioMappingKey, "Audio Mapping"},
      Value{&Mapping::streamIndex_, Offset{0}, AVB17221AEMMapStreamIndexKey, "Stream Index"},
      Value{&Mapping::streamChannel_, Offset{2}, AVB17221AEMMapStreamChannelKey, "Stream Channel", {.hashShift = 16}},
      Value{&Mapping::clusterOffset_, Offset{4}, AVB17221AEMMapClusterOffsetKey, "Cluster Offset"},
      Value{&Mapping::clusterChannel_, Offset{6}, AVB17221AEMMapClusterChannelKey, "Cluster Channel",
            {.hashShift = 16}});
  // clang-format on
  return list;
}

bool AVB17221AEMAudioMapping::updateWithPlistEntry(const Plist& entry) {
  // The base's result is dropped on purpose: an entry that it turns down still counts as read.
  AEMRecord::updateWithPlistEntry(entry);
  return true;
}

std::string AVB17221AEMAudioMapping::description() const {
  // Each %hu needs a 16-bit argument, so widening a member means changing its format too.
  return formatted("<%s: %p stream index %hu stream channel %hu cluster offset %hu cluster channel %hu>",
                   className(typeid(*this)).c_str(), static_cast<const void*>(this), streamIndex_, streamChannel_,
                   clusterOffset_, clusterChannel_);
}

const FieldList& AVB17221AEMAudioMap::fields() const {
  using Map = AVB17221AEMAudioMap;
  // clang-format off
  static const FieldList& list = AVB17221AEMModelObject::fields().extend<Map>(
      Identity{AVB17221AEMModelAudioMapKey, {{DescriptorType::AudioMap, "Audio Map"}}},
      Entries{&Map::mappings_, ListAt{.offset = 4, .count = 6}, AVB17221AEMDescriptorAudioMappingKey, "Mappings",
              TooMany{"Audio Map", "mappings"}, {.ungrouped = true}});
  // clang-format on
  return list;
}

}  // namespace kelvane
