#include "kelvane/model/controls/control.h"

#include "kelvane/model/controls/control_fields.h"

namespace kelvane {

using namespace field;

const FieldList& AVB17221AEMControl::fields() const {
  using Control = AVB17221AEMControl;
  // clang-format off
  static const FieldList& list = AVB17221AEMBaseControl::fields().extend<Control>(
      Value{&Control::controlType_, Offset{82}, AVB17221AEMDescriptorControlTypeKey, "Control Type"},
      ValueTypeWord{Offset{80}, ValueFlags::InEveryForm},
      Value{&Control::resetTime_, Offset{90}, AVB17221AEMDescriptorResetTimeKey, ""},
      DebugLine<Control>{"Reset Time", [](const Control& control) { return formatted("%uus", control.resetTime()); }},
      Value{&Control::signalType_, Offset{98}, AVB17221AEMDescriptorSignalTypeKey, "Signal Type", {.hashShift = 16}},
      Value{&Control::signalIndex_, Offset{100}, AVB17221AEMDescriptorSignalIndexKey, "Signal Index"},
      Value{&Control::signalOutput_, Offset{102}, AVB17221AEMDescriptorSignalOutputKey, "Signal Output",
            {.hashShift = 16}},
      ValueDetails{ValueLayout::Control, "Values", {.offset = 94, .count = 96}});
  // clang-format on
  return list;
}

ModelObjects AVB17221AEMControl::allSourceObjects() const { return AVB17221AEMBaseControl::allSourceObjects(); }

}  // namespace kelvane
