#include "kelvane/model/controls/matrix.h"

#include "kelvane/model/controls/internal/control_fields.h"

namespace kelvane {

using namespace field;

const FieldList& AVB17221AEMMatrixSignal::fields() const {
  using Signal = AVB17221AEMMatrixSignal;
  // clang-format off
  static const FieldList& list = AVB17221AEMModelObject::fields().extend<Signal>(
      Identity{AVB17221AEMModelMatrixSignalKey, {{DescriptorType::MatrixSignal, "Matrix Signal"}}},
      Entries{&Signal::signals_, ListAt{.offset = 6, .count = 4}, AVB17221AEMDescriptorSignalsKey, "Signals",
              TooMany{"Matrix Signal", "signals"}, kSignalEntries});
  // clang-format on
  return list;
}

const FieldList& AVB17221AEMMatrix::fields() const {
  using Matrix = AVB17221AEMMatrix;
  // clang-format off
  static const FieldList& list = AVB17221AEMBaseControl::fields().extend<Matrix>(
      Identity{AVB17221AEMModelMatrixKey, {{DescriptorType::Matrix, "Matrix"}}},
      Value{&Matrix::controlType_, Offset{82}, AVB17221AEMDescriptorControlTypeKey, "Control Type"},
      ValueTypeWord{80, ValueFlags::InNoForm},
      Value{&Matrix::width_, Offset{90}, AVB17221AEMDescriptorWidthKey, "Width"},
      Value{&Matrix::height_, Offset{92}, AVB17221AEMDescriptorHeightKey, "Height", {.hashShift = 16}},
      ValueDetails{ValueLayout::Matrix, "Value Details", {.offset = 94, .count = 96}},
      Children{&Matrix::sources_, DescriptorType::MatrixSignal, CountAndBaseAt{98}, AVB17221AEMModelSourcesKey,
               {"Sources", "Number of Source", "Base Source"}, {.groups = Groups::Accumulate}});
  // clang-format on
  return list;
}

}  // namespace kelvane
