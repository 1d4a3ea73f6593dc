#pragma once

#include <cstdint>

#include "kelvane/model/controls/control.h"

namespace kelvane {

/// CONTROL_BLOCK: a run of controls that act together on one signal. A `signalType` of `Invalid` names none.
class AVB17221AEMControlBlock : public WithSignalInput<AVB17221AEMNamedModelObject> {
 public:
  AVB17221AEMControlBlock() : WithSignalInput(DescriptorType::ControlBlock) { signalType_ = DescriptorType::Invalid; }

  ObjectList<AVB17221AEMControl> controls() const { return get(controls_.objects); }
  void setControls(ObjectList<AVB17221AEMControl> controls) { setChildren(controls_, std::move(controls)); }
  std::uint16_t numberOfControls() const { return get(controls_.range.count); }
  void setNumberOfControls(std::uint16_t count) { set(controls_.range.count, count); }
  std::uint16_t baseControl() const { return get(controls_.range.base); }
  void setBaseControl(std::uint16_t index) { set(controls_.range.base, index); }

  /// Carried as it is, never derived from the controls.
  std::uint16_t finalControlIndex() const { return get(finalControlIndex_); }
  void setFinalControlIndex(std::uint16_t index) { set(finalControlIndex_, index); }

  // Older descriptors and files have no signal reference.
  bool updateWithDescriptor(ByteView descriptor) override;
  bool updateWithPlistEntry(const Plist& entry) override;
  bool updateWithXML(const XMLElement& element) override;
  const FieldList& fields() const override;

 private:
  void clearSignal();

  ChildList<AVB17221AEMControl> controls_;
  std::uint16_t finalControlIndex_ = 0;
};

}  // namespace kelvane
