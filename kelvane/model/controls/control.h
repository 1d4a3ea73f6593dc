#pragma once

#include <cstdint>
#include <memory>

#include "kelvane/model/controls/signal_input.h"
#include "kelvane/model/controls/valued_control.h"

namespace kelvane {

/// CONTROL: one parameter of an entity, such as a gain, a mute or the identify switch.
class AVB17221AEMControl : public WithSignalInput<AEMValuedControl> {
 public:
  AVB17221AEMControl() : WithSignalInput(DescriptorType::Control) {}

  /// An EUI-64 that names the kind of control.
  std::uint64_t controlType() const { return get(controlType_); }
  void setControlType(std::uint64_t type) { set(controlType_, type); }

  /// In microseconds.
  std::uint32_t resetTime() const { return get(resetTime_); }
  void setResetTime(std::uint32_t time) { set(resetTime_, time); }

  /// The control's own value object, or null; for a linear type, a linear set. The setter stores a copy.
  std::shared_ptr<AVB17221AEMControlDescriptorValue> value() const { return onlyValue(); }
  void setValue(const std::shared_ptr<const AVB17221AEMControlDescriptorValue>& value) { setOnlyValue(value.get()); }

  /// In a port, a jack or a control block: that container and its controls.
  ModelObjects allSourceObjects() const override;
  const FieldList& fields() const override;

 private:
  std::uint64_t controlType_ = 0;
  std::uint32_t resetTime_ = 0;
};

}  // namespace kelvane
