/*
 * Models the fixed routing between stream signals and clusters as a list of small value records. A
 * mapping's accessors touch its members directly, while the map goes through `get` and `set` for
 * its list.
 */
#pragma once

#include <cstdint>

#include "kelvane/model/core/model_object.h"

namespace kelvane {

/// Ties one signal of a stream to a cluster.
class AVB17221AEMSensorMapping final : public AEMRecord {
 public:
  AVB17221AEMSensorMapping() = default;
  // All three arguments have the same type, so the compiler does not notice when two are swapped.
  AVB17221AEMSensorMapping(std::uint16_t streamIndex, std::uint16_t streamSignal, std::uint16_t clusterOffset)
      : streamIndex_(streamIndex), streamSignal_(streamSignal), clusterOffset_(clusterOffset) {}

  std::uint16_t streamIndex() const { return streamIndex_; }
  void setStreamIndex(std::uint16_t index) { streamIndex_ = index; }
  std::uint16_t streamSignal() const { return streamSignal_; }
  void setStreamSignal(std::uint16_t signal) { streamSignal_ = signal; }

  /// The cluster, counted from the port's first.
  std::uint16_t clusterOffset() const { return clusterOffset_; }
  void setClusterOffset(std::uint16_t offset) { clusterOffset_ = offset; }

  const FieldList& fields() const override;

 private:
  std::uint16_t streamIndex_ = 0;
  std::uint16_t streamSignal_ = 0;
  // Relative to the port's base cluster: with a base of 10, an offset of 2 means cluster 12.
  std::uint16_t clusterOffset_ = 0;
};

/// SENSOR_MAP: static mappings of a stream port.
class AVB17221AEMSensorMap : public AVB17221AEMModelObject {
 public:
  AVB17221AEMSensorMap() : AVB17221AEMModelObject(DescriptorType::SensorMap) {}

  // Returned by value, so a change to the map has to go through `setMappings()`.
  List<AVB17221AEMSensorMapping> mappings() const { return get(mappings_); }
  void setMappings(List<AVB17221AEMSensorMapping> mappings) { set(mappings_, std::move(mappings)); }

  const FieldList& fields() const override;

 private:
  List<AVB17221AEMSensorMapping> mappings_;
};

}  // namespace kelvane
