/*
 * Moves a control's type word and its value objects between the record and the wire, property list
 * and XML forms. ValueTypeWord handles the word and decides whether flags go with it; ValueDetails
 * handles the list of values, with rules that differ by layout_. Readers gather new values into a
 * list and hand it to replace, and writers take what heldOfOwnType lets through. The type must be
 * set before the values are read, since makeValue picks the class from it.
 */
#include "kelvane/model/controls/internal/control_fields.h"

#include <algorithm>
#include <utility>

#include "kelvane/model/controls/internal/value_fields.h"
#include "kelvane/model/controls/linear_value.h"

namespace kelvane::field {
namespace {

using ControlValue = AVB17221AEMControlDescriptorValue;
using Word = Codec<std::uint16_t>;

constexpr std::string_view kTypeKey = AVB17221AEMDescriptorControlValueTypeKey;
constexpr std::string_view kValuesKey = AVB17221AEMDescriptorValuesKey;

// The casts are unchecked: these rows may be put only in the table of a class derived from
// AEMValuedControl.
AEMValuedControl& owner(AEMRecord& record) { return static_cast<AEMValuedControl&>(record); }
const AEMValuedControl& owner(const AEMRecord& record) { return static_cast<const AEMValuedControl&>(record); }

void assignWord(AEMRecord& record, std::uint16_t word, bool withFlags) {
  if (withFlags) return owner(record).setInternalControlValueType(word);
  owner(record).setControlValueType(ControlValueType{word});
}

void update(ControlValue& value, const Plist& entry) { value.updateWithPlistEntry(entry); }
void update(ControlValue& value, const XMLElement& element) { value.updateWithXML(element); }

}  // namespace

std::uint16_t ValueTypeWord::written(const AEMRecord& record) const {
  return flags_ == ValueFlags::InEveryForm ? get(record) : std::to_underlying(owner(record).controlValueType());
}

std::size_t ValueTypeWord::wireEnd() const { return offset_ + Word::size(); }

void ValueTypeWord::readWire(AEMRecord& record, ByteView bytes) const {
  // Bytes that end before the word leave the record's type as it is.
  if (bytes.size() >= wireEnd()) assignWord(record, readerAt(bytes, offset_).u16(), flags_ == ValueFlags::InEveryForm);
}

void ValueTypeWord::writeWire(const AEMRecord& record, WireOutput& output) const {
  output.at(offset_).u16(written(record));
}

void ValueTypeWord::readPlist(AEMRecord& record, const Plist& entry) const {
  assignWord(record, entry[kTypeKey].numberOr<std::uint16_t>(), flags_ == ValueFlags::InEveryForm);
}

void ValueTypeWord::writePlist(const AEMRecord& record, Plist& entry) const { entry.set(kTypeKey, written(record)); }

void ValueTypeWord::readXML(AEMRecord& record, const XMLElement& element) const {
  for (const XMLElement& child : element.children) {
    if (child.name != kTypeKey) continue;
    // Flags are taken from XML unless the setting is InNoForm, a wider test than in the other
    // readers.
    if (const auto word = Word::fromXML(child)) assignWord(record, *word, flags_ != ValueFlags::InNoForm);
  }
}

void ValueTypeWord::writeXML(const AEMRecord& record, XMLElement& element) const {
  element.add(Word::toXML(written(record))).name = kTypeKey;
}

bool ValueTypeWord::equal(const AEMRecord& a, const AEMRecord& b) const { return get(a) == get(b); }

std::uint32_t ValueTypeWord::hash(const AEMRecord& record) const { return get(record); }

void ValueTypeWord::appendFixed(const AEMRecord& record, std::string& text, std::string_view indent) const {
  appendLine(text, indent, "Control Value Type", Word::show(written(record), Style::Hex));
}

bool ValueDetails::isPresent(const AEMRecord& record) { return owner(record).valueList().has_value(); }

ValueDetails::Values ValueDetails::held(const AEMRecord& record) {
  const auto list = owner(record).valueList();
  Values values = list ? list->toVector() : Values();
  std::erase(values, nullptr);
  return values;
}

// After a change of type the old values may still be in the list; this filter keeps them out of
// what is written.
ValueDetails::Values ValueDetails::heldOfOwnType(const AEMRecord& record) {
  const ControlValueType type = owner(record).controlValueType();
  Values values = held(record);
  std::erase_if(values, [&](const auto& value) {
    return value->controlValueType() != type || !value->validControlValueType(type);
  });
  return values;
}

void ValueDetails::replace(AEMRecord& record, std::optional<Values> values) {
  // No new values means keep what still fits the type, and a list that was absent stays absent. An
  // empty list is different: it replaces what was there.
  if (values || isPresent(record)) owner(record).setValueList(values ? std::move(*values) : heldOfOwnType(record));
}

// Null means that the layout takes no value of this type. A control takes whatever createForType
// makes; elsewhere linear types become a linear value, a mixer takes nothing else, and the other
// layouts refuse the three types named below.
ValueDetails::ValuePointer ValueDetails::makeValue(ControlValueType type) const {
  using enum ControlValueType;
  if (layout_ == ValueLayout::Control) return ControlValue::createForType(type);
  if (isLinear(type)) return std::make_shared<AVB17221AEMControlDescriptorLinearValue>(type);
  if (layout_ == ValueLayout::Mixer || type == SMPTETime || type == SampleRate || type == GPTPTime) return nullptr;
  return ControlValue::createForType(type);
}

// A value that refuses its form, or that the form gives another type, takes its place empty.
template <class Form>
void ValueDetails::appendRead(Values& values, const Form& form, ControlValueType type) const {
  ValuePointer value = makeValue(type);
  if (!value) return;
  update(*value, form);
  values.push_back(value->controlValueType() == type ? std::move(value) : makeValue(type));
}

std::size_t ValueDetails::wireEnd() const {
  // With the offset word at 94 and the count word at 96, as in CONTROL, this is 96 + 2 = 98.
  return std::max(options_.offset, options_.count.value_or(0)) + Word::size();
}

// Only an offset past `lastOffset` yields nothing. Of values read one after another, those that fit are kept.
std::optional<ValueDetails::Values> ValueDetails::valuesFromWire(ByteView bytes, ControlValueType type) const {
  // Too few bytes give an empty list, which clears the values; the nullopt below makes replace
  // keep those that fit.
  if (bytes.size() < wireEnd()) return Values();
  const std::size_t offset = readerAt(bytes, options_.offset).u16();
  const std::size_t count = options_.count ? readerAt(bytes, *options_.count).u16() : 1;
  if (offset > options_.lastOffset) return std::nullopt;

  std::size_t objects = 1;
  // In a matrix a count of 3 means three values for a linear type, but one value with three
  // entries for an array type. A count of 0 means no value, except for Vendor, which is still read
  // once.
  if (layout_ == ValueLayout::Matrix && type != ControlValueType::Vendor && (isLinear(type) || count == 0)) {
    objects = count;
  }
  ByteReader cursor = readerAt(bytes, offset);
  Values values;
  while (values.size() < objects) {
    ValuePointer value = ControlValue::read(makeValue(type), cursor, count);
    if (!value) break;
    values.push_back(std::move(value));
  }
  return values;
}

void ValueDetails::readWire(AEMRecord& record, ByteView bytes) const {
  replace(record, valuesFromWire(bytes, owner(record).controlValueType()));
}

void ValueDetails::writeWire(const AEMRecord& record, WireOutput& output) const {
  const MutableByteView rest = output.buffer.subspan(output.length);
  ByteWriter cursor(rest.first(std::min(rest.size(), options_.room)));
  std::size_t count = 0;
  for (const auto& value : heldOfOwnType(record)) {
    // Only linear values add up: of any other type a reader takes one value, with `count` entries.
    const bool counts = cursor.position() == 0 || isLinear(value->controlValueType());
    const std::size_t written = value->setValuesAtPointer(cursor);
    if (counts) count += written;
  }
  // output.length still marks where the values begin, so this must come before it is advanced:
  // with a length of 104 and 10 bytes of values, the offset word is 104 and the length becomes
  // 114.
  output.at(options_.offset).u16(static_cast<std::uint16_t>(output.length));
  if (options_.count) output.at(*options_.count).u16(static_cast<std::uint16_t>(count));
  output.length += cursor.position();
}

void ValueDetails::readPlist(AEMRecord& record, const Plist& entry) const {
  const ControlValueType type = owner(record).controlValueType();
  const Plist& stored = entry[kValuesKey];
  Values values;
  // Outside a matrix the stored entry is one form and not an array, so it is wrapped as a span of
  // one to share the loop.
  for (const Plist& form : layout_ == ValueLayout::Matrix ? stored.elements() : std::span(&stored, 1)) {
    appendRead(values, form, type);
  }
  replace(record, std::move(values));
}

void ValueDetails::writePlist(const AEMRecord& record, Plist& entry) const {
  Plist::Array forms;
  for (const auto& value : heldOfOwnType(record)) forms.push_back(value->plistRepresentation());
  if (layout_ == ValueLayout::Matrix) {
    entry.set(kValuesKey, std::move(forms));
  } else if (!forms.empty()) {
    entry.set(kValuesKey, std::move(forms.front()));
  }
}

std::optional<ValueDetails::Values> ValueDetails::valuesFromXML(const XMLElement& element,
                                                                ControlValueType type) const {
  Values values;
  if (layout_ == ValueLayout::Control) {
    appendRead(values, element, type);
    return values;
  }
  for (const XMLElement& child : element.children) {
    // The stated type decides only whether the child is a value this layout can hold; it is then
    // read as the record's type.
    if (const auto stated = ControlValue::typeOfXML(child); stated && makeValue(*stated))
      appendRead(values, child, type);
  }
  // A mixer needs exactly one child, and that child must give a value.
  if (layout_ == ValueLayout::Mixer && (element.children.size() != 1 || values.empty())) return std::nullopt;
  return values;
}

void ValueDetails::readXML(AEMRecord& record, const XMLElement& element) const {
  std::optional<Values> values;
  // Without a type element a control's values are not read, and replace keeps those that fit.
  if (layout_ != ValueLayout::Control || element.child(kTypeKey)) {
    for (const XMLElement& child : element.children) {
      if (child.name != kValuesKey) continue;
      if (auto read = valuesFromXML(child, owner(record).controlValueType())) values = std::move(read);
    }
  }
  replace(record, std::move(values));
}

void ValueDetails::writeXML(const AEMRecord& record, XMLElement& element) const {
  // An absent list writes no group while an empty one writes an empty group, so a matrix keeps the
  // two apart.
  if (layout_ == ValueLayout::Matrix && !isPresent(record)) return;
  XMLElement& group = layout_ == ValueLayout::Control ? element : element.add({kValuesKey});
  for (const auto& value : heldOfOwnType(record)) group.add(value->xmlRepresentation());
}

std::size_t ValueDetails::xmlElementCount(const AEMRecord& record) const {
  if (layout_ != ValueLayout::Control) return 1;
  const auto list = owner(record).valueList();
  return list ? list->size() : 0;
}

void ValueDetails::copy(const AEMRecord& from, AEMRecord& to) const {
  if (!isPresent(from)) return owner(to).setValueList(std::nullopt);
  Values values = held(from);
  // The records must not share value objects, or a change to one would show in the other.
  for (auto& value : values) value = value->copy();
  owner(to).setValueList(std::move(values));
}

bool ValueDetails::equal(const AEMRecord& a, const AEMRecord& b) const {
  // For a matrix, absent and empty differ, as they do in XML. Their hashes are the same, which
  // unequal records may have.
  return (layout_ != ValueLayout::Matrix || isPresent(a) == isPresent(b)) && equalValues(held(a), held(b));
}

std::uint32_t ValueDetails::hash(const AEMRecord& record) const { return hashOfValues(held(record)); }

void ValueDetails::appendVariable(const AEMRecord& record, std::string& text, std::string_view indent) const {
  appendHeading(text, indent, heading_);
  // The log shows values of another type too, which the writers leave out.
  const Values values = held(record);
  for (const auto& value : values) text += value->debugLogStringWithIndentation(indented(indent));
  if (values.empty() && layout_ == ValueLayout::Mixer) text += indented(indent) + "NO VALUE\n";
}

}  // namespace kelvane::field
