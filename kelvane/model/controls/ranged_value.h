#pragma once

#include <cstddef>
#include <optional>

#include "kelvane/model/controls/control_value.h"

namespace kelvane {

/// Adds to a control value `Base` its limits, step and default, each a `T` that is absent at first.
template <class Base, class T>
class WithLimits : public Base {
 public:
  using Base::Base;

  std::optional<T> minValue() const { return this->get(minValue_); }
  void setMinValue(std::optional<T> value) { this->set(minValue_, std::move(value)); }
  std::optional<T> maxValue() const { return this->get(maxValue_); }
  void setMaxValue(std::optional<T> value) { this->set(maxValue_, std::move(value)); }
  std::optional<T> step() const { return this->get(step_); }
  void setStep(std::optional<T> value) { this->set(step_, std::move(value)); }
  std::optional<T> defaultValue() const { return this->get(defaultValue_); }
  void setDefaultValue(std::optional<T> value) { this->set(defaultValue_, std::move(value)); }

 protected:
  std::optional<T> minValue_;
  std::optional<T> maxValue_;
  std::optional<T> step_;
  std::optional<T> defaultValue_;
};

/// What linear and array values share: a range of numbers with a unit and a description.
class AEMRangedValue : public WithLimits<AEMControlValueWithUnit, ControlNumber> {
 public:
  using WithLimits::WithLimits;

  AVB17221AEMLocalizedStringReference string() const { return get(string_); }
  void setString(AVB17221AEMLocalizedStringReference reference) { set(string_, reference); }

  /// The width of each number in bytes; 0 for a type that the class does not take.
  std::size_t typeSize() const;

 protected:
  /// The size of the limits, the step, the default, the unit and the string together.
  std::size_t rangeSize() const;

  void readLimits(ByteReader& cursor, std::optional<NumericKind> kind);
  void writeLimits(ByteWriter& cursor, std::optional<NumericKind> kind) const;
  void readUnitAndString(ByteReader& cursor);
  void writeUnitAndString(ByteWriter& cursor) const;

  static std::string showString(const AEMRangedValue& value);

  AVB17221AEMLocalizedStringReference string_;
};

}  // namespace kelvane
