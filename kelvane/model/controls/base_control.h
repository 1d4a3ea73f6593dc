#pragma once

#include <cstdint>

#include "kelvane/model/core/named_model_object.h"

namespace kelvane {

/// What CONTROL and the signal-processing descriptors have in common.
class AVB17221AEMBaseControl : public AVB17221AEMNamedModelObject {
 public:
  using AVB17221AEMNamedModelObject::AVB17221AEMNamedModelObject;

  /// In nanoseconds, from the previous block's output to this one's.
  std::uint32_t blockLatency() const { return get(blockLatency_); }
  void setBlockLatency(std::uint32_t latency) { set(blockLatency_, latency); }

  /// In microseconds, from a change of the control until it has its effect.
  std::uint32_t controlLatency() const { return get(controlLatency_); }
  void setControlLatency(std::uint32_t latency) { set(controlLatency_, latency); }

  std::uint16_t controlDomain() const { return get(controlDomain_); }
  void setControlDomain(std::uint16_t domain) { set(controlDomain_, domain); }

  /// In a unit, the unit's signal sources; in a configuration, its controls and signal-processing blocks. The object
  /// itself is among them.
  ModelObjects allSourceObjects() const override;
  const FieldList& fields() const override;

 protected:
  static void appendChildren(ModelObjects& objects, const AVB17221AEMModelObject& container, DescriptorType type);

 private:
  std::uint32_t blockLatency_ = 0;
  std::uint32_t controlLatency_ = 0;
  std::uint16_t controlDomain_ = 0;
};

}  // namespace kelvane
