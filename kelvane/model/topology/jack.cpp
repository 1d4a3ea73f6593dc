/*
 * Lays out a jack and its controls. One class and one list serve both directions, and the
 * descriptor type picks the name.
 */
#include "kelvane/model/topology/jack.h"

#include "kelvane/model/controls/control.h"
#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// The controls are not inside the descriptor: from 74 it holds only their number and base index,
// while the objects themselves are children of the jack.
const FieldList& AVB17221AEMJack::fields() const {
  using Jack = AVB17221AEMJack;
  // clang-format off
  static const FieldList& list = AVB17221AEMNamedModelObject::fields().extend<Jack>(
      Identity{AVB17221AEMModelJackKey,
               {{DescriptorType::JackInput, "Input Jack"}, {DescriptorType::JackOutput, "Output Jack"}}},
      Value{&Jack::jackFlags_, Offset{70}, AVB17221AEMDescriptorJackFlagsKey, "Jack Flags", {.hashShift = 16}},
      Value{&Jack::jackType_, Offset{72}, AVB17221AEMDescriptorJackTypeKey, "Jack Type"},
      Children{&Jack::controls_, DescriptorType::Control, CountAndBaseAt{74}, AVB17221AEMModelControlsKey,
               {"Controls", "Number of Controls", "Base Control"}},
      RenumberAfterReading{});
  // clang-format on
  return list;
}

}  // namespace kelvane
