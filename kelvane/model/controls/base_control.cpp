#include "kelvane/model/controls/base_control.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

const FieldList& AVB17221AEMBaseControl::fields() const {
  using Base = AVB17221AEMBaseControl;
  // clang-format off
  static const FieldList& list = AVB17221AEMNamedModelObject::fields().extend<Base>(
      Identity{AVB17221AEMModelControlKey, {{DescriptorType::Control, "Control"}}},
      Value{&Base::blockLatency_, Offset{70}, AVB17221AEMDescriptorBlockLatencyKey, "Block Latency",
            {.style = Style::Decimal}},
      Value{&Base::controlLatency_, Offset{74}, AVB17221AEMDescriptorControlLatencyKey, "Control Latency",
            {.style = Style::Decimal, .hashShift = 16}},
      Value{&Base::controlDomain_, Offset{78}, AVB17221AEMDescriptorControlDomainKey, "Control Domain"});
  // clang-format on
  return list;
}

ModelObjects AVB17221AEMBaseControl::allSourceObjects() const { return {}; }

}  // namespace kelvane
