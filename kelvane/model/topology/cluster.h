#pragma once

#include <cstdint>

#include "kelvane/model/controls/signal_input.h"
#include "kelvane/model/core/named_model_object.h"

namespace kelvane {

/// The base of the clusters: the groups of signals that a stream port carries.
class AVB17221AEMCluster : public WithSignalInput<AVB17221AEMNamedModelObject> {
 public:
  /// In nanoseconds.
  std::uint32_t pathLatency() const { return get(pathLatency_); }
  void setPathLatency(std::uint32_t latency) { set(pathLatency_, latency); }
  std::uint32_t blockLatency() const { return get(blockLatency_); }
  void setBlockLatency(std::uint32_t latency) { set(blockLatency_, latency); }

  /// The unit's signal sources for a cluster of an output stream port; none for any other.
  ModelObjects allSourceObjects() const override;
  const FieldList& fields() const override;

 protected:
  explicit AVB17221AEMCluster(DescriptorType type) : WithSignalInput(type) {}

 private:
  std::uint32_t pathLatency_ = 0;
  std::uint32_t blockLatency_ = 0;
};

}  // namespace kelvane
