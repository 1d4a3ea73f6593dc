#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kelvane/model/controls/base_control.h"
#include "kelvane/model/controls/control_value.h"

namespace kelvane {

namespace field {
class ValueDetails;
class ValueTypeWord;
}  // namespace field

/// The base of the descriptors that carry control values: CONTROL, SIGNAL_TRANSCODER, MIXER and MATRIX.
///
/// A value must be of its descriptor's `controlValueType`. The two may be set in either order, but a value of another
/// type is refused by every reader, left out by every writer and dropped when the descriptor is read again.
class AEMValuedControl : public AVB17221AEMBaseControl {
 public:
  /// The whole control_value_type word: the type and two flags.
  std::uint16_t internalControlValueType() const { return get(valueTypeWord_); }
  void setInternalControlValueType(std::uint16_t word) { set(valueTypeWord_, word); }

  ControlValueType controlValueType() const { return ValueType::of(internalControlValueType()); }
  void setControlValueType(ControlValueType type) { setBits<ValueType>(valueTypeWord_, type); }
  bool isReadOnly() const { return ReadOnly::of(internalControlValueType()); }
  void setReadOnly(bool on) { setBits<ReadOnly>(valueTypeWord_, on); }
  bool isUnknownValue() const { return UnknownValue::of(internalControlValueType()); }
  void setUnknownValue(bool on) { setBits<UnknownValue>(valueTypeWord_, on); }

 protected:
  using ValueList = ObjectList<AVB17221AEMControlDescriptorValue>;

  explicit AEMValuedControl(DescriptorType type) : AVB17221AEMBaseControl(type) {}

  std::optional<ValueList> valueList() const { return get(values_); }
  void setValueList(std::optional<ValueList> values) { set(values_, std::move(values)); }

  /// For the descriptors that have at most one value. The setter stores a copy.
  std::shared_ptr<AVB17221AEMControlDescriptorValue> onlyValue() const {
    return inspect([&] { return values_ ? values_->valueAt(0) : nullptr; });
  }
  void setOnlyValue(const AVB17221AEMControlDescriptorValue* value) {
    setValueList(value ? ValueList{value->copy()} : ValueList());
  }

 private:
  friend field::ValueDetails;
  friend field::ValueTypeWord;

  using ReadOnly = Flag<15>;
  using UnknownValue = Flag<14>;
  using ValueType = BitField<ControlValueType, 13, 0>;

  std::uint16_t valueTypeWord_ = 0;
  std::optional<ValueList> values_;
};

}  // namespace kelvane
