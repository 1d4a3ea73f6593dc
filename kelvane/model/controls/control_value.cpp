/*
 * Gives control values their common behaviour and leaves the contents to virtual hooks. On the
 * wire, readValues and writeValues work on a cursor of their own, and the caller's cursor moves
 * only on success. A whole stored form has its type checked and put in force before the field rows
 * read the rest. Copying also goes through the rows, into the object that newInstance makes.
 */
#include "kelvane/model/controls/control_value.h"

#include <algorithm>
#include <utility>

#include "kelvane/model/core/fields.h"

namespace kelvane {
namespace {

using ControlValue = AVB17221AEMControlDescriptorValue;

// The type that a "value" element states.
std::optional<ControlValueType> statedType(const XMLElement& element) {
  if (element.name != AVB17221AEMControlValueKey) return std::nullopt;
  std::string_view digits;
  if (const std::string* schemaType = element.attribute(AVB17221AEMControlValueTypeAttributeKey)) {
    digits = *schemaType;
    // Turns "T0001" into "0001". Text of nothing but T gives npos, which min cuts to the length,
    // as remove_prefix must not go past the end.
    digits.remove_prefix(std::min(digits.find_first_not_of("tT"), digits.size()));
  } else if (const std::string* valueType = element.attribute(AVB17221AEMControlValueTypeKey)) {
    digits = *valueType;
  }
  const auto number = scanHex32(digits);
  // Only the low 16 bits are kept, and they need not match any enumerator, so the update methods
  // still ask validControlValueType.
  return number ? std::optional(static_cast<ControlValueType>(static_cast<std::uint16_t>(*number))) : std::nullopt;
}

}  // namespace

const FieldList& ControlValue::fields() const {
  static const FieldList& list = AEMRecord::fields().extend<ControlValue>(
      field::Identity{"", ""}, field::Value{&ControlValue::controlValueType_, field::kNotOnWire, "", ""});
  return list;
}

// Without an override both stored forms are refused, as no type passes.
bool ControlValue::validControlValueType(ControlValueType /*type*/) const { return false; }
std::size_t ControlValue::valuesSize() const { return 0; }
std::size_t ControlValue::numberOfValues() const { return 0; }
void ControlValue::readValues(ByteReader& /*cursor*/, std::size_t /*numberOfValues*/) {}
std::size_t ControlValue::writeValues(ByteWriter& /*cursor*/) const { return 0; }
std::size_t ControlValue::currentValueSize() const { return 0; }
Bytes ControlValue::currentValueData() const { return {}; }
void ControlValue::setCurrentValueData(ByteView /*payload*/) {}
std::optional<ControlValues> ControlValue::objectsForSetCommandValuesData(ByteView /*payload*/) const { return {}; }
std::optional<Bytes> ControlValue::valuesDataWithNewNumberValue(ControlNumber, std::size_t) const { return {}; }
// A subclass must override this: copyOf casts the result to the subclass without a check, and the
// subclass's rows would write to members that are not there.
std::shared_ptr<ControlValue> ControlValue::newInstance() const { return std::make_shared<ControlValue>(); }

bool ControlValue::tryReading(ByteReader& cursor, std::size_t numberOfValues) {
  // A failed read leaves the caller's cursor alone but may leave this object half filled, so
  // read() drops it.
  ByteReader attempt = cursor;
  readValues(attempt, numberOfValues);
  if (attempt.ok()) cursor = attempt;
  return attempt.ok();
}

// Another thread may make the value longer at any moment, so it is measured by writing it aside.
std::size_t ControlValue::setValuesAtPointer(ByteWriter& cursor) const {
  Bytes details(cursor.remaining());
  ByteWriter attempt(details);
  const std::size_t count = writeValues(attempt);
  if (!attempt.ok()) return 0;
  cursor.bytes(attempt.written());
  // Taken from the same call that made the bytes; asking numberOfValues() here could see a value
  // that has changed since.
  return count;
}

bool ControlValue::updateWithPlistEntry(const Plist& entry) {
  return entry.elements().size() == 1 && updateWithValueDictionary(entry.at(0));
}

Plist ControlValue::plistRepresentation() const {
  Plist entry;
  entry.append(valueDictionary());
  return entry;
}

bool ControlValue::updateWithValueDictionary(const Plist& dictionary) {
  const ControlValueType type{dictionary[AVB17221AEMControlValueTypeKey].numberOr<std::uint16_t>()};
  if (!dictionary.isDictionary() || !validControlValueType(type)) return false;
  setControlValueType(type);
  return AEMRecord::updateWithPlistEntry(dictionary);
}

Plist ControlValue::valueDictionary() const {
  Plist dictionary = AEMRecord::plistRepresentation();
  dictionary.set(AVB17221AEMControlValueTypeKey, std::to_underlying(controlValueType()));
  return dictionary;
}

std::optional<ControlValueType> ControlValue::typeOfXML(const XMLElement& element) {
  return element.children.size() == 1 ? statedType(element.children.front()) : std::nullopt;
}

bool ControlValue::updateWithXML(const XMLElement& element) {
  const auto type = typeOfXML(element);
  if (!type || !validControlValueType(*type)) return false;
  // Rows that read numbers from XML take their kind from the type in force, so it is set first: FF
  // is -1 as LinearInt8 but 255 as LinearUInt8.
  setControlValueType(*type);
  return updateWithValueXMLElement(element.children.front());
}

XMLElement ControlValue::xmlRepresentation() const {
  XMLElement element(AVB17221AEMDescriptorValuesKey);
  element.add(valueXMLElement());
  return element;
}

bool ControlValue::updateWithValueXMLElement(const XMLElement& element) {
  const auto type = statedType(element);
  return type && validControlValueType(*type) && AEMRecord::updateWithXML(element);
}

XMLElement ControlValue::valueXMLElement() const {
  XMLElement element(AVB17221AEMControlValueKey);
  element.setAttribute(AVB17221AEMControlValueTypeAttributeKey,
                       "T" + field::hexDigits(std::to_underlying(controlValueType()), sizeof(ControlValueType)));
  fields().writeXML(*this, element);
  return element;
}

std::shared_ptr<ControlValue> ControlValue::copy() const {
  auto copy = newInstance();
  // A member without a row keeps its default in the copy. The type has a row in fields(), so it
  // comes across too.
  for (const auto* row : fields().rows()) row->copy(*this, *copy);
  return copy;
}

std::string ControlValue::debugLogStringWithIndentation(std::string_view indentation) const {
  return fields().identity().name.empty() ? "" : AEMRecord::debugLogStringWithIndentation(indentation);
}

}  // namespace kelvane
