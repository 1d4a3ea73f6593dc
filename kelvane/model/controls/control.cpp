/*
 * Lays out the CONTROL descriptor's own fields and adapts the search for signal sources to
 * controls that sit in a port, a jack or a control block. The value itself is handled by
 * ValueDetails, which chooses the value class from the control's type, so the type word has to be
 * known before the value is read.
 */
#include "kelvane/model/controls/control.h"

#include "kelvane/model/controls/control_block.h"
#include "kelvane/model/controls/internal/control_fields.h"
#include "kelvane/model/topology/jack.h"
#include "kelvane/model/topology/port.h"

namespace kelvane {

using namespace field;

const FieldList& AVB17221AEMControl::fields() const {
  using Control = AVB17221AEMControl;
  // clang-format off
  static const FieldList& list = AVB17221AEMBaseControl::fields().extend<Control>(
      Value{&Control::controlType_, Offset{82}, AVB17221AEMDescriptorControlTypeKey, "Control Type"},
      ValueTypeWord{80, ValueFlags::InEveryForm},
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

ModelObjects AVB17221AEMControl::allSourceObjects() const {
  const auto container = parent();
  if (!dynamic_cast<const AVB17221AEMPort*>(container.get()) &&
      !dynamic_cast<const AVB17221AEMJack*>(container.get()) &&
      !dynamic_cast<const AVB17221AEMControlBlock*>(container.get())) {
    // Also reached without a parent, because all three casts then yield null; the base version
    // returns an empty list for that.
    return AVB17221AEMBaseControl::allSourceObjects();
  }
  // One of the casts succeeded, so container is not null here. It comes first, followed by its
  // controls.
  ModelObjects sources{container};
  appendChildren(sources, *container, DescriptorType::Control);
  return sources;
}

}  // namespace kelvane
