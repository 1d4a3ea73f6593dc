#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "kelvane/model/controls/ranged_value.h"

namespace kelvane {

/// One number within a range. A mixer has one and a matrix a list; a control holds them in a linear set.
class AVB17221AEMControlDescriptorLinearValue : public AEMRangedValue {
 public:
  using AEMRangedValue::AEMRangedValue;

  /// From one entry at `cursor`; see `read`.
  static std::shared_ptr<AVB17221AEMControlDescriptorLinearValue> create(ByteReader& cursor, ControlValueType type);

  OptionalNumber currentValue() const { return get(currentValue_); }
  void setCurrentValue(OptionalNumber number) { set(currentValue_, number); }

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
  friend class AVB17221AEMControlDescriptorLinearSet;

  OptionalNumber currentValue_;
};

/// The linear values of a CONTROL or SIGNAL_TRANSCODER. Its payload is their current values in order, and is read and
/// applied as one access.
class AVB17221AEMControlDescriptorLinearSet : public AVB17221AEMControlDescriptorValue {
 public:
  using Values = ObjectList<AVB17221AEMControlDescriptorLinearValue>;

  explicit AVB17221AEMControlDescriptorLinearSet(ControlValueType type = {}, Values values = {})
      : AVB17221AEMControlDescriptorValue(type), values_(std::move(values)) {}

  /// From `numberOfValues` entries at `cursor`; see `read`. A type that is not linear gives an empty set.
  static std::shared_ptr<AVB17221AEMControlDescriptorLinearSet> create(ByteReader& cursor, std::size_t numberOfValues,
                                                                       ControlValueType type);

  /// The setter shares the objects it is given. One of another type than the set's is left out of every form.
  Values values() const { return get(values_); }
  void setValues(Values values) { set(values_, std::move(values)); }

  /// The width of each number in bytes; 0 unless the type is linear.
  std::size_t typeSize() const;

  bool validControlValueType(ControlValueType type) const override;
  std::size_t valuesSize() const override;
  std::size_t numberOfValues() const override;
  /// Writes as many entries as fit.
  std::size_t setValuesAtPointer(ByteWriter& cursor) const override;
  std::size_t currentValueSize() const override;
  Bytes currentValueData() const override;
  void setCurrentValueData(ByteView payload) override;
  std::optional<ControlValues> objectsForSetCommandValuesData(ByteView payload) const override;
  std::optional<Bytes> valuesDataWithNewNumberValue(ControlNumber number, std::size_t index) const override;

  /// An array of the values' dictionaries. Reading also takes each wrapped in an array, and changes nothing unless it
  /// takes them all.
  bool updateWithPlistEntry(const Plist& entry) override;
  Plist plistRepresentation() const override;

  /// A "values" element around those of the values. One that cannot be read takes its place empty.
  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;

  std::string debugLogStringWithIndentation(std::string_view indentation) const override;
  const FieldList& fields() const override;

 protected:
  std::shared_ptr<AVB17221AEMControlDescriptorValue> newInstance() const override;
  void readValues(ByteReader& cursor, std::size_t numberOfValues) override;

 private:
  class ValuesField;

  Values valuesOfOwnType() const;
  List<ControlNumber> currentValues() const;

  Values values_;  // The set's lock is taken before a value's.
};

}  // namespace kelvane
