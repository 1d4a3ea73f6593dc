#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "kelvane/model/controls/control_value.h"

namespace kelvane {

/// One choice among options, which are numbers or string references.
template <class Option>
class AEMSelectorValue : public AEMControlValueWithUnit {
 public:
  using AEMControlValueWithUnit::AEMControlValueWithUnit;

  std::optional<Option> currentValue() const { return get(currentValue_); }
  void setCurrentValue(std::optional<Option> option) { set(currentValue_, std::move(option)); }
  std::optional<Option> defaultValue() const { return get(defaultValue_); }
  void setDefaultValue(std::optional<Option> option) { set(defaultValue_, std::move(option)); }

  /// While the list is absent, as it is at first, a property list has neither it nor the current and default values.
  List<Option> options() const { return get(options_).value_or(List<Option>()); }
  bool hasOptions() const { return get(options_).has_value(); }
  void setOptions(List<Option> options) { set(options_, std::move(options)); }
  void setOptions(std::nullopt_t absent) { set(options_, absent); }

  std::size_t valuesSize() const override;
  std::size_t numberOfValues() const override;
  std::size_t currentValueSize() const override;
  Bytes currentValueData() const override;
  void setCurrentValueData(ByteView payload) override;
  std::optional<ControlValues> objectsForSetCommandValuesData(ByteView payload) const override;
  Plist valueDictionary() const override;
  const FieldList& fields() const override;

 protected:
  void readValues(ByteReader& cursor, std::size_t numberOfValues) override;
  std::size_t writeValues(ByteWriter& cursor) const override;

 private:
  std::optional<Option> optionIn(ByteView payload) const;

  std::optional<Option> currentValue_;
  std::optional<Option> defaultValue_;
  std::optional<List<Option>> options_;
};

extern template class AEMSelectorValue<ControlNumber>;
extern template class AEMSelectorValue<AVB17221AEMLocalizedStringReference>;

/// One of a list of numbers.
class AVB17221AEMControlDescriptorSelectorValue : public AEMSelectorValue<ControlNumber> {
 public:
  using AEMSelectorValue::AEMSelectorValue;

  /// From the value_details at `cursor`, with `numberOfValues` options; see `read`.
  static std::shared_ptr<AVB17221AEMControlDescriptorSelectorValue> create(ByteReader& cursor,
                                                                           std::size_t numberOfValues,
                                                                           ControlValueType type);

  /// The width of each number in bytes; 0 for a type that the class does not take.
  std::size_t typeSize() const { return currentValueSize(); }

  bool validControlValueType(ControlValueType type) const override;
  std::optional<Bytes> valuesDataWithNewNumberValue(ControlNumber number, std::size_t index) const override;

 protected:
  std::shared_ptr<AVB17221AEMControlDescriptorValue> newInstance() const override;
};

/// One of a list of localized strings.
class AVB17221AEMControlDescriptorSelectorStringValue : public AEMSelectorValue<AVB17221AEMLocalizedStringReference> {
 public:
  using AEMSelectorValue::AEMSelectorValue;

  /// From the value_details at `cursor`, with `numberOfValues` options; see `read`.
  static std::shared_ptr<AVB17221AEMControlDescriptorSelectorStringValue> create(ByteReader& cursor,
                                                                                 std::size_t numberOfValues,
                                                                                 ControlValueType type);

  bool validControlValueType(ControlValueType type) const override;

 protected:
  std::shared_ptr<AVB17221AEMControlDescriptorValue> newInstance() const override;
};

}  // namespace kelvane
