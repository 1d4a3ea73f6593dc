#include "kelvane/model/controls/control_value.h"

namespace kelvane {

std::shared_ptr<AVB17221AEMControlDescriptorValue> AVB17221AEMControlDescriptorValue::createForType(ControlValueType) {
  return nullptr;
}

}  // namespace kelvane
