#include "kelvane/model/controls/internal/value_fields.h"

namespace kelvane::field {

Kind kindOf(const AVB17221AEMControlDescriptorValue& value) {
  const ControlValueType type = value.controlValueType();
  return value.validControlValueType(type) ? numericKindOf(type, familyOf(type)) : std::nullopt;
}

ControlNumber Element<ControlNumber>::read(ByteReader& reader, Kind kind) {
  if (kind) return ControlNumber::read(reader, *kind);
  reader.fail();
  return {};
}

void Element<ControlNumber>::write(ByteWriter& writer, const OptionalNumber& number, Kind kind) {
  if (kind) return number.value_or(0).write(writer, *kind);
  writer.fail();
}

OptionalNumber Element<ControlNumber>::fromXML(const XMLElement& holder, Kind kind) {
  return kind ? ControlNumber::fromText(holder.text, *kind) : std::nullopt;
}

void Element<ControlNumber>::addXML(XMLElement& parent, std::string_view key, const OptionalNumber& number, Kind kind) {
  if (kind) parent.add({key, number.value_or(0).toText(*kind)});
}

std::optional<Bytes> packedReplacing(const List<ControlNumber>& numbers, ControlNumber number, std::size_t index,
                                     Kind kind) {
  if (index >= numbers.size()) return std::nullopt;
  auto changed = numbers.toVector();
  changed[index] = number;
  return packed<ControlNumber>(std::move(changed), kind);
}

}  // namespace kelvane::field
