/*
 * Implements the stored forms, equality, hash and debug text once, by walking the rows of the list
 * that the virtual `fields()` returns. A derived class supplies its own list and gets matching
 * behaviour from these methods.
 */
#include "kelvane/model/core/record.h"

#include <algorithm>

#include "kelvane/model/core/field_list.h"

namespace kelvane {

const FieldList& AEMRecord::fields() const { return FieldList::empty(); }

bool AEMRecord::updateWithPlistEntry(const Plist& entry) {
  // The type test comes first, so no field is read from an entry that is not a dictionary.
  return entry.isDictionary() && fields().readPlist(*this, entry);
}

Plist AEMRecord::plistRepresentation() const {
  // Most rows write one entry, so this is about the size.
  Plist::Dictionary entries;
  entries.reserve(fields().rows().size());
  Plist entry = std::move(entries);
  for (const auto* row : fields().rows()) row->writePlist(*this, entry);
  return entry;
}

bool AEMRecord::updateWithXML(const XMLElement& element) { return fields().readXML(*this, element); }

XMLElement AEMRecord::xmlRepresentation() const {
  XMLElement element(xmlKey());
  fields().writeXML(*this, element);
  return element;
}

std::string_view AEMRecord::xmlKey() const {
  const std::string_view key = fields().identity().xmlKey;
  return key.empty() ? AVB17221AEMObject::xmlKey() : key;
}

std::string AEMRecord::debugLogStringWithIndentation(std::string_view indentation) const {
  std::string text;
  field::appendHeading(text, indentation, fields().identity().logName(DescriptorType::Invalid));
  const std::string inner = indented(indentation);
  // Two passes over the same rows put the fixed parts ahead of the variable ones, whatever the
  // order of the list.
  for (const auto* row : fields().rows()) row->appendFixed(*this, text, inner);
  for (const auto* row : fields().rows()) row->appendVariable(*this, text, inner);
  return text;
}

std::uint32_t AEMRecord::hash() const {
  std::uint32_t hash = 0;
  // XOR does not depend on row order: hashes 3 and 5 give 6 either way.
  for (const auto* row : fields().rows()) hash ^= row->hash(*this);
  return hash;
}

bool AEMRecord::isEqual(const AVB17221AEMObject& other) const {
  if (this == &other) return true;
  const auto* record = dynamic_cast<const AEMRecord*>(&other);
  // The list test must precede the row comparisons, which read `record` through this class's rows.
  // Fields that only a derived `other` adds are not compared here; `operator==` covers them by
  // also asking the other side.
  return record && record->fields().extends(fields()) &&
         std::ranges::all_of(fields().rows(), [&](const auto* row) { return row->equal(*this, *record); });
}

}  // namespace kelvane
