#include <algorithm>
#include <span>
#include <vector>

#include "kelvane/model/controls/internal/value_fields.h"
#include "kelvane/model/controls/linear_value.h"

namespace kelvane {

using namespace field;
using Linear = AVB17221AEMControlDescriptorLinearValue;
using LinearSet = AVB17221AEMControlDescriptorLinearSet;

// Copies, compares and hashes the values; the stored forms are the set's own.
class LinearSet::ValuesField final : public Field {
 public:
  void copy(const AEMRecord& from, AEMRecord& to) const override {
    auto copies = held(from);
    for (auto& value : copies) value = copyOf(*value);
    static_cast<LinearSet&>(to).setValues(std::move(copies));
  }

  bool equal(const AEMRecord& a, const AEMRecord& b) const override { return equalValues(held(a), held(b)); }
  std::uint32_t hash(const AEMRecord& record) const override { return hashOfValues(held(record)); }

 private:
  static std::vector<std::shared_ptr<Linear>> held(const AEMRecord& record) {
    auto values = static_cast<const LinearSet&>(record).values().toVector();
    std::erase(values, nullptr);
    return values;
  }
};

const FieldList& LinearSet::fields() const {
  static const FieldList& list = AVB17221AEMControlDescriptorValue::fields().extend<LinearSet>(ValuesField());
  return list;
}

std::shared_ptr<LinearSet> LinearSet::create(ByteReader& cursor, std::size_t numberOfValues, ControlValueType type) {
  return read(std::make_shared<LinearSet>(type), cursor, numberOfValues);
}

std::shared_ptr<AVB17221AEMControlDescriptorValue> LinearSet::newInstance() const {
  return std::make_shared<LinearSet>();
}

LinearSet::Values LinearSet::valuesOfOwnType() const {
  const ControlValueType type = controlValueType();
  const auto isForeign = [&](const auto& value) { return !value || value->controlValueType() != type; };
  Values all = values();
  if (std::ranges::none_of(all, isForeign)) return all;
  auto own = all.toVector();
  std::erase_if(own, isForeign);
  return own;
}

bool LinearSet::validControlValueType(ControlValueType type) const { return isLinear(type); }
std::size_t LinearSet::typeSize() const { return widthOf(kindOf(*this)); }
std::size_t LinearSet::numberOfValues() const { return valuesOfOwnType().size(); }

std::size_t LinearSet::valuesSize() const {
  const Values entries = valuesOfOwnType();
  return entries.empty() ? 0 : entries.size() * entries.front()->valuesSize();
}

void LinearSet::readValues(ByteReader& cursor, std::size_t numberOfValues) {
  const ControlValueType type = controlValueType();
  if (!isLinear(type)) return;
  std::vector<std::shared_ptr<Linear>> entries;
  while (entries.size() < numberOfValues) {
    auto entry = Linear::create(cursor, type);
    if (!entry) return cursor.fail();
    entries.push_back(std::move(entry));
  }
  values_ = std::move(entries);
}

std::size_t LinearSet::setValuesAtPointer(ByteWriter& cursor) const {
  std::size_t count = 0;
  for (const auto& value : valuesOfOwnType()) {
    if (value->setValuesAtPointer(cursor) == 0) break;
    ++count;
  }
  return count;
}

List<ControlNumber> LinearSet::currentValues() const {
  const Values entries = valuesOfOwnType();
  std::vector<ControlNumber> numbers;
  numbers.reserve(entries.size());
  inspect([&] {
    for (const auto& value : entries) numbers.push_back(value->currentValue().value_or(0));
  });
  return numbers;
}

std::size_t LinearSet::currentValueSize() const { return numberOfValues() * typeSize(); }

Bytes LinearSet::currentValueData() const { return packed(currentValues(), kindOf(*this)); }

void LinearSet::setCurrentValueData(ByteView payload) {
  const Values entries = valuesOfOwnType();
  const auto numbers = unpacked<ControlNumber>(payload, entries.size(), kindOf(*this));
  if (!numbers) return;
  // Observers hear of it only when all have changed and no lock is held.
  modify([&] {
    for (std::size_t i = 0; i < numbers->size(); ++i) {
      entries[i]->inspect([&] { entries[i]->currentValue_ = (*numbers)[i]; });
    }
  });
  for (const auto& value : entries) value->didChange();
}

std::optional<ControlValues> LinearSet::objectsForSetCommandValuesData(ByteView payload) const {
  return unpacked<ControlNumber>(payload, numberOfValues(), kindOf(*this));
}

std::optional<Bytes> LinearSet::valuesDataWithNewNumberValue(ControlNumber number, std::size_t index) const {
  return packedReplacing(currentValues(), number, index, kindOf(*this));
}

bool LinearSet::updateWithPlistEntry(const Plist& entry) {
  if (!entry.isArray()) return false;
  const ControlValueType type = controlValueType();
  std::vector<std::shared_ptr<Linear>> entries;
  for (const Plist& stored : entry.elements()) {
    auto value = std::make_shared<Linear>(type);
    const bool taken =
        stored.isArray() ? value->updateWithPlistEntry(stored) : value->updateWithValueDictionary(stored);
    if (!taken || value->controlValueType() != type) return false;
    entries.push_back(std::move(value));
  }
  setValues(std::move(entries));
  return true;
}

Plist LinearSet::plistRepresentation() const {
  Plist::Array entries;
  for (const auto& value : valuesOfOwnType()) entries.push_back(value->valueDictionary());
  return entries;
}

bool LinearSet::updateWithXML(const XMLElement& element) {
  if (element.name != AVB17221AEMDescriptorValuesKey) return false;
  const ControlValueType type = controlValueType();
  std::vector<std::shared_ptr<Linear>> entries;
  // A control that was given a lone linear value has written that value's own element.
  for (const XMLElement& child : typeOfXML(element) ? std::span(&element, 1) : std::span(element.children)) {
    entries.push_back(std::make_shared<Linear>(type));
    if (typeOfXML(child) == type) entries.back()->updateWithXML(child);
  }
  setValues(std::move(entries));
  return true;
}

XMLElement LinearSet::xmlRepresentation() const {
  XMLElement element(AVB17221AEMDescriptorValuesKey);
  for (const auto& value : valuesOfOwnType()) element.add(value->xmlRepresentation());
  return element;
}

std::string LinearSet::debugLogStringWithIndentation(std::string_view indentation) const {
  std::string text;
  for (const auto& value : valuesOfOwnType()) text += value->debugLogStringWithIndentation(indentation);
  return text;
}

}  // namespace kelvane
