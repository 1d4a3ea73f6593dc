#include "kelvane/model/topology/video_unit.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

const FieldList& AVB17221AEMVideoUnit::fields() const {
  static const FieldList& list = AVB17221AEMUnit::fields().extend<AVB17221AEMVideoUnit>(
      Identity{AVB17221AEMModelVideoUnitKey, {{DescriptorType::VideoUnit, "Video Unit"}}});
  return list;
}

}  // namespace kelvane
