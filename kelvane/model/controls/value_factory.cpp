#include "kelvane/model/controls/array_value.h"
#include "kelvane/model/controls/bode_plot_value.h"
#include "kelvane/model/controls/linear_value.h"
#include "kelvane/model/controls/selector_value.h"
#include "kelvane/model/controls/time_values.h"
#include "kelvane/model/controls/utf8_value.h"
#include "kelvane/model/controls/vendor_value.h"

namespace kelvane {

std::shared_ptr<AVB17221AEMControlDescriptorValue> AVB17221AEMControlDescriptorValue::createForType(
    ControlValueType type) {
  using enum ControlValueType;
  switch (familyOf(type)) {
    case LinearInt8:
      return std::make_shared<AVB17221AEMControlDescriptorLinearSet>(type);
    case SelectorInt8:
      return std::make_shared<AVB17221AEMControlDescriptorSelectorValue>(type);
    case SelectorString:
      return std::make_shared<AVB17221AEMControlDescriptorSelectorStringValue>(type);
    case ArrayInt8:
      return std::make_shared<AVB17221AEMControlDescriptorArrayValue>(type);
    case UTF8:
      return std::make_shared<AVB17221AEMControlDescriptorUTF8Value>();
    case BodePlot:
      return std::make_shared<AVB17221AEMControlDescriptorBodePlotValue>();
    case SMPTETime:
      return std::make_shared<AVB17221AEMControlDescriptorSMPTETimeValue>(type);
    case SampleRate:
      return std::make_shared<AVB17221AEMControlDescriptorSamplingRateValue>(type);
    case GPTPTime:
      return std::make_shared<AVB17221AEMControlDescriptorGPTPValue>(type);
    case Vendor:
      return std::make_shared<AVB17221AEMControlDescriptorVendorValue>();
    default:
      return nullptr;
  }
}

}  // namespace kelvane
