#include "kelvane/model/controls/linear_value.h"

#include "kelvane/model/controls/internal/value_fields.h"

namespace kelvane {

using namespace field;
using Linear = AVB17221AEMControlDescriptorLinearValue;

const FieldList& Linear::fields() const {
  // clang-format off
  static const FieldList& list = AEMRangedValue::fields().extend<Linear>(
      Identity{"", "Linear Value"},
      valueTypeLine(),
      Value{&Linear::string_, kNotOnWire, AVB17221AEMControlStringKey, "", {.wrapped = true}},
      Value{&Linear::unitType_, kNotOnWire, AVB17221AEMControlUnitsKey, ""},
      Item{&Linear::minValue_, AVB17221AEMControlMinValueKey, "Minimum Value"},
      Item{&Linear::maxValue_, AVB17221AEMControlMaxValueKey, "Maximum Value"},
      Item{&Linear::step_, AVB17221AEMControlStepKey, "Step"},
      Item{&Linear::currentValue_, AVB17221AEMControlCurrentValueKey, "Current Value"},
      Item{&Linear::defaultValue_, AVB17221AEMControlDefaultValueKey, "Default Value"},
      DebugValue{&Linear::unitType, "Unit"},
      DebugLine{"String", &showString});
  // clang-format on
  return list;
}

std::shared_ptr<Linear> Linear::create(ByteReader& cursor, ControlValueType type) {
  return read(std::make_shared<Linear>(type), cursor);
}

std::shared_ptr<AVB17221AEMControlDescriptorValue> Linear::newInstance() const { return std::make_shared<Linear>(); }

bool Linear::validControlValueType(ControlValueType type) const { return isLinear(type); }
std::size_t Linear::valuesSize() const { return rangeSize() + typeSize(); }
std::size_t Linear::numberOfValues() const { return 1; }

void Linear::readValues(ByteReader& cursor, std::size_t /*numberOfValues*/) {
  const Kind kind = kindOf(*this);
  readLimits(cursor, kind);
  currentValue_ = Element<ControlNumber>::read(cursor, kind);
  readUnitAndString(cursor);
}

std::size_t Linear::writeValues(ByteWriter& cursor) const {
  const Kind kind = kindOf(*this);
  writeLimits(cursor, kind);
  Element<ControlNumber>::write(cursor, currentValue(), kind);
  writeUnitAndString(cursor);
  return 1;
}

std::size_t Linear::currentValueSize() const { return typeSize(); }

Bytes Linear::currentValueData() const { return packed<ControlNumber>({currentValue().value_or(0)}, kindOf(*this)); }

void Linear::setCurrentValueData(ByteView payload) {
  if (const auto numbers = unpacked<ControlNumber>(payload, 1, kindOf(*this))) {
    setCurrentValue(numbers->empty() ? OptionalNumber() : numbers->front());
  }
}

std::optional<ControlValues> Linear::objectsForSetCommandValuesData(ByteView payload) const {
  return unpacked<ControlNumber>(payload, 1, kindOf(*this));
}

std::optional<Bytes> Linear::valuesDataWithNewNumberValue(ControlNumber number, std::size_t index) const {
  return packedReplacing({number}, number, index, kindOf(*this));
}

}  // namespace kelvane
