#pragma once

#include <cstdint>
#include <optional>

#include "kelvane/model/controls/valued_control.h"
#include "kelvane/model/topology/signal.h"

namespace kelvane {

/// MATRIX_SIGNAL: some of the inputs of a matrix.
class AVB17221AEMMatrixSignal : public AVB17221AEMModelObject {
 public:
  AVB17221AEMMatrixSignal() : AVB17221AEMModelObject(DescriptorType::MatrixSignal) {}

  /// The wire form takes 83.
  List<AVB17221AEMSignal> signals() const { return get(signals_).value_or(List<AVB17221AEMSignal>()); }
  bool hasSignals() const { return get(signals_).has_value(); }
  void setSignals(List<AVB17221AEMSignal> signals) { set(signals_, std::move(signals)); }
  void setSignals(std::nullopt_t absent) { set(signals_, absent); }

  const FieldList& fields() const override;

 private:
  std::optional<List<AVB17221AEMSignal>> signals_;
};

/// MATRIX: a grid of controls that route or mix signals. Its read-only and unknown-value flags are in no form.
class AVB17221AEMMatrix : public AEMValuedControl {
 public:
  AVB17221AEMMatrix() : AEMValuedControl(DescriptorType::Matrix) {}

  /// An EUI-64 that names the kind of control.
  std::uint64_t controlType() const { return get(controlType_); }
  void setControlType(std::uint64_t type) { set(controlType_, type); }

  std::uint16_t width() const { return get(width_); }
  void setWidth(std::uint16_t width) { set(width_, width); }
  std::uint16_t height() const { return get(height_); }
  void setHeight(std::uint16_t height) { set(height_, height); }

  /// For a linear type, a linear value for each entry; else one value. The setter shares the objects it is given.
  ObjectList<AVB17221AEMControlDescriptorValue> values() const { return valueList().value_or(ValueList()); }
  bool hasValues() const { return valueList().has_value(); }
  void setValues(ObjectList<AVB17221AEMControlDescriptorValue> values) { setValueList(std::move(values)); }
  void setValues(std::nullopt_t absent) { setValueList(absent); }

  ObjectList<AVB17221AEMMatrixSignal> sources() const { return get(sources_.objects); }
  void setSources(ObjectList<AVB17221AEMMatrixSignal> sources) { setChildren(sources_, std::move(sources)); }
  std::uint16_t numberOfSources() const { return get(sources_.range.count); }
  void setNumberOfSources(std::uint16_t count) { set(sources_.range.count, count); }
  std::uint16_t baseSource() const { return get(sources_.range.base); }
  void setBaseSource(std::uint16_t index) { set(sources_.range.base, index); }

  const FieldList& fields() const override;

 private:
  std::uint64_t controlType_ = 0;
  std::uint16_t width_ = 0;
  std::uint16_t height_ = 0;
  ChildList<AVB17221AEMMatrixSignal> sources_;
};

}  // namespace kelvane
