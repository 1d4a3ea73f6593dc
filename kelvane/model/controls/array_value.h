#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "kelvane/model/controls/ranged_value.h"

namespace kelvane {

/// Several numbers within one range. Its XML form does not carry `string`.
class AVB17221AEMControlDescriptorArrayValue : public AEMRangedValue {
 public:
  using AEMRangedValue::AEMRangedValue;

  /// From the value_details at `cursor`; see `read`.
  static std::shared_ptr<AVB17221AEMControlDescriptorArrayValue> create(ByteReader& cursor, std::size_t numberOfValues,
                                                                        ControlValueType type);

  /// A property list leaves out a list that is absent, as it is at first.
  List<ControlNumber> currentValues() const { return get(currentValues_).value_or(List<ControlNumber>()); }
  bool hasCurrentValues() const { return get(currentValues_).has_value(); }
  void setCurrentValues(List<ControlNumber> numbers) { set(currentValues_, std::move(numbers)); }
  void setCurrentValues(std::nullopt_t absent) { set(currentValues_, absent); }

  bool validControlValueType(ControlValueType type) const override;
  std::size_t valuesSize() const override;
  std::size_t numberOfValues() const override;
  std::size_t currentValueSize() const override;
  Bytes currentValueData() const override;
  void setCurrentValueData(ByteView payload) override;
  std::optional<ControlValues> objectsForSetCommandValuesData(ByteView payload) const override;
  std::optional<Bytes> valuesDataWithNewNumberValue(ControlNumber number, std::size_t index) const override;
  const FieldList& fields() const override;

 protected:
  std::shared_ptr<AVB17221AEMControlDescriptorValue> newInstance() const override;
  void readValues(ByteReader& cursor, std::size_t numberOfValues) override;
  std::size_t writeValues(ByteWriter& cursor) const override;

 private:
  std::optional<List<ControlNumber>> currentValues_;
};

}  // namespace kelvane
