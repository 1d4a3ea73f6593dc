/*
 * Keeps a list of numbers that share one minimum, maximum, step and default, and converts it
 * between wire bytes, packed payloads and objects. The field table names the parts for XML and
 * property lists, while readValues and writeValues handle the wire by hand, in one agreed order.
 * The number format comes from kindOf(*this) throughout, and the payload methods take their
 * expected count from the list held at that moment.
 */
#include "kelvane/model/controls/array_value.h"

#include "kelvane/model/controls/internal/value_fields.h"

namespace kelvane {

using namespace field;
using Array = AVB17221AEMControlDescriptorArrayValue;

const FieldList& Array::fields() const {
  // clang-format off
  static const FieldList& list = AEMRangedValue::fields().extend<Array>(
      Identity{"", "Array Value"},
      valueTypeLine(),
      Value{&Array::string_, kNotOnWire, AVB17221AEMControlStringKey, "", {.notInXML = true}},
      Value{&Array::unitType_, kNotOnWire, AVB17221AEMControlUnitsKey, ""},
      Item{&Array::minValue_, AVB17221AEMControlMinValueKey, "Minimum Value"},
      Item{&Array::maxValue_, AVB17221AEMControlMaxValueKey, "Maximum Value"},
      Item{&Array::step_, AVB17221AEMControlStepKey, "Step"},
      Item{&Array::defaultValue_, AVB17221AEMControlDefaultValueKey, "Default Value"},
      DebugValue{&Array::unitType, "Unit"},
      DebugLine{"String", &showString},
      Items{&Array::currentValues_, AVB17221AEMControlCurrentValuesKey, AVB17221AEMControlCurrentValueKey,
            "Current Value"});
  // clang-format on
  return list;
}

std::shared_ptr<Array> Array::create(ByteReader& cursor, std::size_t numberOfValues, ControlValueType type) {
  return read(std::make_shared<Array>(type), cursor, numberOfValues);
}

std::shared_ptr<AVB17221AEMControlDescriptorValue> Array::newInstance() const { return std::make_shared<Array>(); }

// The family is compared and not the type, so ArrayInt8 stands for its whole family here.
bool Array::validControlValueType(ControlValueType type) const { return familyOf(type) == ControlValueType::ArrayInt8; }
std::size_t Array::valuesSize() const { return rangeSize() + currentValueSize(); }
std::size_t Array::numberOfValues() const { return currentValues().size(); }

void Array::readValues(ByteReader& cursor, std::size_t numberOfValues) {
  const Kind kind = kindOf(*this);
  readLimits(cursor, kind);
  // The table marks unit and string as kNotOnWire, so their bytes are taken here, between the
  // limits and the numbers. writeValues must keep the same order or the two stop matching.
  readUnitAndString(cursor);
  currentValues_ = readElements<ControlNumber>(cursor, numberOfValues, kind);
}

std::size_t Array::writeValues(ByteWriter& cursor) const {
  const Kind kind = kindOf(*this);
  const List<ControlNumber> numbers = currentValues();
  writeLimits(cursor, kind);
  writeUnitAndString(cursor);
  writeElements(cursor, numbers, kind);
  // Counts numbers, not bytes: three 16-bit numbers give 3 here, while currentValueSize gives 3 *
  // 2 = 6.
  return numbers.size();
}

std::size_t Array::currentValueSize() const { return numberOfValues() * typeSize(); }

Bytes Array::currentValueData() const { return packed(currentValues(), kindOf(*this)); }

void Array::setCurrentValueData(ByteView payload) {
  // If unpacked yields nothing, the present list stays as it was.
  if (auto numbers = unpacked<ControlNumber>(payload, numberOfValues(), kindOf(*this))) setCurrentValues(*numbers);
}

std::optional<ControlValues> Array::objectsForSetCommandValuesData(ByteView payload) const {
  return unpacked<ControlNumber>(payload, numberOfValues(), kindOf(*this));
}

std::optional<Bytes> Array::valuesDataWithNewNumberValue(ControlNumber number, std::size_t index) const {
  return packedReplacing(currentValues(), number, index, kindOf(*this));
}

}  // namespace kelvane
