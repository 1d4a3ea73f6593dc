#pragma once

#include <cstdint>

#include "kelvane/model/core/named_model_object.h"

namespace kelvane {

/// The base of the clusters: the groups of signals that a stream port carries.
class AVB17221AEMCluster : public AVB17221AEMNamedModelObject {
 public:
  /// What feeds the cluster; `Invalid` for nothing.
  DescriptorType signalType() const { return get(signalType_); }
  void setSignalType(DescriptorType type) { set(signalType_, type); }
  std::uint16_t signalIndex() const { return get(signalIndex_); }
  void setSignalIndex(std::uint16_t index) { set(signalIndex_, index); }
  std::uint16_t signalOutput() const { return get(signalOutput_); }
  void setSignalOutput(std::uint16_t output) { set(signalOutput_, output); }

  /// In nanoseconds.
  std::uint32_t pathLatency() const { return get(pathLatency_); }
  void setPathLatency(std::uint32_t latency) { set(pathLatency_, latency); }
  std::uint32_t blockLatency() const { return get(blockLatency_); }
  void setBlockLatency(std::uint32_t latency) { set(blockLatency_, latency); }

  /// The unit's signal sources for a cluster of an output stream port; none for any other.
  ModelObjects allSourceObjects() const override;
  const FieldList& fields() const override;

 protected:
  explicit AVB17221AEMCluster(DescriptorType type) : AVB17221AEMNamedModelObject(type) {}

 private:
  DescriptorType signalType_{};
  std::uint16_t signalIndex_ = 0;
  std::uint16_t signalOutput_ = 0;
  std::uint32_t pathLatency_ = 0;
  std::uint32_t blockLatency_ = 0;
};

}  // namespace kelvane
