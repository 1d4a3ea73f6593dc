#include "kelvane/model/controls/utf8_value.h"

#include "kelvane/model/controls/internal/value_fields.h"

namespace kelvane {

using namespace field;
using Text = AVB17221AEMControlDescriptorUTF8Value;

const FieldList& Text::fields() const {
  // clang-format off
  static const FieldList& list = AVB17221AEMControlDescriptorValue::fields().extend<Text>(
      Identity{"", "UTF8 String Value"},
      valueTypeLine(),
      Value{&Text::value_, kNotOnWire, AVB17221AEMControlCurrentValueKey, "String"});
  // clang-format on
  return list;
}

std::shared_ptr<Text> Text::create(ByteReader& cursor, std::size_t utf8Length) {
  return cursor.fits(utf8Length) ? std::make_shared<Text>(textFromField(cursor.bytes(utf8Length))) : nullptr;
}

std::shared_ptr<AVB17221AEMControlDescriptorValue> Text::newInstance() const { return std::make_shared<Text>(); }

bool Text::validControlValueType(ControlValueType type) const { return type == ControlValueType::UTF8; }
std::size_t Text::valuesSize() const { return value().value_or("").size() + 1; }
std::size_t Text::numberOfValues() const { return 1; }

void Text::readValues(ByteReader& cursor, std::size_t /*numberOfValues*/) { value_ = textFromField(cursor.rest()); }

std::size_t Text::writeValues(ByteWriter& cursor) const {
  cursor.bytes(currentValueData()).u8(0);
  return 1;
}

std::size_t Text::currentValueSize() const { return valuesSize(); }

Bytes Text::currentValueData() const { return toBytes(bytesOf(value().value_or(""))); }

void Text::setCurrentValueData(ByteView payload) {
  if (payload.size() <= kMaximumPayloadLength) setValue(textFromField(payload));
}

std::optional<ControlValues> Text::objectsForSetCommandValuesData(ByteView payload) const {
  return textFromField(payload);
}

}  // namespace kelvane
