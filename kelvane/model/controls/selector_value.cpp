#include "kelvane/model/controls/selector_value.h"

#include "kelvane/model/controls/internal/value_fields.h"

namespace kelvane {

using namespace field;
using NumberSelector = AVB17221AEMControlDescriptorSelectorValue;
using StringSelector = AVB17221AEMControlDescriptorSelectorStringValue;

template <class Option>
const FieldList& AEMSelectorValue<Option>::fields() const {
  using Selector = AEMSelectorValue;
  // clang-format off
  static const FieldList& list = AEMControlValueWithUnit::fields().template extend<Selector>(
      Identity{"", "Selector Value"},
      valueTypeLine(),
      Value{&Selector::unitType_, kNotOnWire, AVB17221AEMControlUnitsKey, ""},
      Item{&Selector::currentValue_, AVB17221AEMControlCurrentValueKey, "Current Value"},
      Item{&Selector::defaultValue_, AVB17221AEMControlDefaultValueKey, "Default Value"},
      DebugValue{&Selector::unitType, "Unit"},
      Items{&Selector::options_, AVB17221AEMControlOptionsKey, AVB17221AEMControlOptionKey, "Options"});
  // clang-format on
  return list;
}

template <class Option>
std::size_t AEMSelectorValue<Option>::valuesSize() const {
  return (numberOfValues() + 2) * currentValueSize() + sizeof(unitType_);
}

template <class Option>
std::size_t AEMSelectorValue<Option>::numberOfValues() const {
  return options().size();
}

template <class Option>
void AEMSelectorValue<Option>::readValues(ByteReader& cursor, std::size_t numberOfValues) {
  if (!validControlValueType(controlValueType())) return cursor.fail();
  const Kind kind = kindOf(*this);
  currentValue_ = Element<Option>::read(cursor, kind);
  defaultValue_ = Element<Option>::read(cursor, kind);
  options_ = readElements<Option>(cursor, numberOfValues, kind);
  unitType_ = cursor.u16();
}

template <class Option>
std::size_t AEMSelectorValue<Option>::writeValues(ByteWriter& cursor) const {
  const Kind kind = kindOf(*this);
  const List<Option> list = options();
  Element<Option>::write(cursor, currentValue(), kind);
  Element<Option>::write(cursor, defaultValue(), kind);
  writeElements(cursor, list, kind);
  cursor.u16(unitType());
  return list.size();
}

template <class Option>
std::size_t AEMSelectorValue<Option>::currentValueSize() const {
  return Element<Option>::size(kindOf(*this));
}

template <class Option>
Bytes AEMSelectorValue<Option>::currentValueData() const {
  Bytes payload(currentValueSize());
  ByteWriter writer(payload);
  Element<Option>::write(writer, currentValue(), kindOf(*this));
  return payload;
}

template <class Option>
std::optional<Option> AEMSelectorValue<Option>::optionIn(ByteView payload) const {
  ByteReader reader(payload);
  Option option = Element<Option>::read(reader, kindOf(*this));
  return reader.ok() ? std::optional(std::move(option)) : std::nullopt;
}

template <class Option>
void AEMSelectorValue<Option>::setCurrentValueData(ByteView payload) {
  if (auto option = optionIn(payload)) setCurrentValue(std::move(option));
}

template <class Option>
std::optional<ControlValues> AEMSelectorValue<Option>::objectsForSetCommandValuesData(ByteView payload) const {
  return optionIn(payload);
}

template <class Option>
Plist AEMSelectorValue<Option>::valueDictionary() const {
  Plist dictionary = AEMControlValueWithUnit::valueDictionary();
  if (!dictionary.contains(AVB17221AEMControlOptionsKey)) {
    dictionary.set(AVB17221AEMControlCurrentValueKey, Plist());
    dictionary.set(AVB17221AEMControlDefaultValueKey, Plist());
  }
  return dictionary;
}

template class AEMSelectorValue<ControlNumber>;
template class AEMSelectorValue<AVB17221AEMLocalizedStringReference>;

std::shared_ptr<NumberSelector> NumberSelector::create(ByteReader& cursor, std::size_t numberOfValues,
                                                       ControlValueType type) {
  return read(std::make_shared<NumberSelector>(type), cursor, numberOfValues);
}

std::shared_ptr<AVB17221AEMControlDescriptorValue> NumberSelector::newInstance() const {
  return std::make_shared<NumberSelector>();
}

bool NumberSelector::validControlValueType(ControlValueType type) const {
  return familyOf(type) == ControlValueType::SelectorInt8;
}

std::optional<Bytes> NumberSelector::valuesDataWithNewNumberValue(ControlNumber number, std::size_t index) const {
  return packedReplacing({number}, number, index, kindOf(*this));
}

std::shared_ptr<StringSelector> StringSelector::create(ByteReader& cursor, std::size_t numberOfValues,
                                                       ControlValueType type) {
  return read(std::make_shared<StringSelector>(type), cursor, numberOfValues);
}

std::shared_ptr<AVB17221AEMControlDescriptorValue> StringSelector::newInstance() const {
  return std::make_shared<StringSelector>();
}

bool StringSelector::validControlValueType(ControlValueType type) const {
  return type == ControlValueType::SelectorString;
}

}  // namespace kelvane
