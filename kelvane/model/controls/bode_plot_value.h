#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "kelvane/model/controls/bode_plot_entry.h"
#include "kelvane/model/controls/ranged_value.h"

namespace kelvane {

/// A frequency response: its points, and the limits of their frequency, magnitude and phase.
class AVB17221AEMControlDescriptorBodePlotValue
    : public WithLimits<AVB17221AEMControlDescriptorValue, AVB17221AEMBodePlotEntry> {
 public:
  using Points = List<AVB17221AEMBodePlotEntry>;

  AVB17221AEMControlDescriptorBodePlotValue() : WithLimits(ControlValueType::BodePlot) {}

  /// From the value_details at `cursor`, with `numberOfValues` points; see `read`.
  static std::shared_ptr<AVB17221AEMControlDescriptorBodePlotValue> create(ByteReader& cursor,
                                                                           std::size_t numberOfValues);

  Points currentValues() const { return get(currentValues_).value_or(Points()); }
  void setCurrentValues(Points points) { set(currentValues_, std::move(points)); }

  bool validControlValueType(ControlValueType type) const override;
  std::size_t valuesSize() const override;
  std::size_t numberOfValues() const override;
  std::size_t currentValueSize() const override;
  Bytes currentValueData() const override;
  void setCurrentValueData(ByteView payload) override;
  std::optional<ControlValues> objectsForSetCommandValuesData(ByteView payload) const override;
  const FieldList& fields() const override;

 protected:
  std::shared_ptr<AVB17221AEMControlDescriptorValue> newInstance() const override;
  void readValues(ByteReader& cursor, std::size_t numberOfValues) override;
  std::size_t writeValues(ByteWriter& cursor) const override;

 private:
  std::optional<Points> currentValues_ = Points();  // Never absent: every form has the list.
};

}  // namespace kelvane
