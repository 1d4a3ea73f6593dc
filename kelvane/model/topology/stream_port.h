#pragma once

#include <cstdint>
#include <optional>

#include "kelvane/model/topology/audio_map.h"
#include "kelvane/model/topology/cluster.h"
#include "kelvane/model/topology/port.h"

namespace kelvane {

/// STREAM_PORT_INPUT and STREAM_PORT_OUTPUT: joins a unit to streams.
///
/// Its clusters and maps are audio, video or sensor ones as its parent unit is, so a port needs its parent before it
/// reads a stored form; without one it passes them over.
class AVB17221AEMStreamPort : public AVB17221AEMPort {
 public:
  explicit AVB17221AEMStreamPort(DescriptorType type = DescriptorType::Invalid) : AVB17221AEMPort(type) {}

  ObjectList<AVB17221AEMCluster> clusters() const { return get(clusters_.objects); }
  void setClusters(ObjectList<AVB17221AEMCluster> list) { setChildren(clusters_, std::move(list)); }
  std::uint16_t numberOfClusters() const { return get(clusters_.range.count); }
  void setNumberOfClusters(std::uint16_t count) { set(clusters_.range.count, count); }
  std::uint16_t baseCluster() const { return get(clusters_.range.base); }
  void setBaseCluster(std::uint16_t index) { set(clusters_.range.base, index); }

  ObjectList<AVB17221AEMModelObject> maps() const { return get(maps_.objects); }
  void setMaps(ObjectList<AVB17221AEMModelObject> list) { setChildren(maps_, std::move(list)); }
  std::uint16_t numberOfMaps() const { return get(maps_.range.count); }
  void setNumberOfMaps(std::uint16_t count) { set(maps_.range.count, count); }
  std::uint16_t baseMap() const { return get(maps_.range.base); }
  void setBaseMap(std::uint16_t index) { set(maps_.range.base, index); }

  /// Mappings that stand in for those of the maps, if a client has set any. Compared, but neither stored nor copied.
  std::optional<List<AVB17221AEMAudioMapping>> dynamicMappings() const { return get(dynamicMappings_); }
  void setDynamicMappings(std::optional<List<AVB17221AEMAudioMapping>> mappings) {
    set(dynamicMappings_, std::move(mappings));
  }

  std::uint32_t hash() const override;
  bool isEqual(const AVB17221AEMObject& other) const override;
  const FieldList& fields() const override;

 private:
  ChildList<AVB17221AEMCluster> clusters_;
  ChildList<AVB17221AEMModelObject> maps_;
  std::optional<List<AVB17221AEMAudioMapping>> dynamicMappings_;
};

}  // namespace kelvane
