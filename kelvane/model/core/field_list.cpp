/*
 * Runs the table of rows that describes a record. Each form, whether wire, property list or XML,
 * is one pass over the rows, in which every row handles its own part. Rows for child objects get
 * special treatment: they are also kept in a separate order for each use, and when property lists
 * or XML are read, all of them are asked whether their children can be made before any row stores
 * a value.
 */
#include "kelvane/model/core/field_list.h"

#include <algorithm>
#include <utility>

#include "kelvane/model/core/child_field.h"

namespace kelvane::field {

void appendLine(std::string& text, std::string_view indent, std::string_view label, std::string_view value) {
  text.append(indent).append(label).append(": ").append(value).append("\n");
}

void appendHeading(std::string& text, std::string_view indent, std::string_view heading) {
  text.append(indent).append(heading).append(":\n");
}

// Each call gives a new writer over the whole buffer, so offsets count from the start of the
// descriptor and rows do not depend on where the previous one stopped.
ByteWriter WireOutput::at(std::size_t offset) const {
  ByteWriter writer(buffer);
  writer.seek(offset);
  return writer;
}

ByteReader readerAt(ByteView bytes, std::size_t offset) {
  ByteReader reader(bytes);
  reader.seek(offset);
  return reader;
}

// Defaults for a row that takes no part in a form. They are neutral: an end of 0 does not lengthen
// the record, and `true` from equal leaves the comparison to the other rows.
std::size_t Field::wireEnd() const { return 0; }
void Field::readWire(AEMRecord&, ByteView) const {}
void Field::writeWire(const AEMRecord&, WireOutput&) const {}
void Field::readPlist(AEMRecord&, const Plist&) const {}
void Field::writePlist(const AEMRecord&, Plist&) const {}
void Field::readXML(AEMRecord&, const XMLElement&) const {}
void Field::writeXML(const AEMRecord&, XMLElement&) const {}
std::size_t Field::xmlElementCount(const AEMRecord&) const { return 0; }
void Field::copy(const AEMRecord&, AEMRecord&) const {}
bool Field::equal(const AEMRecord&, const AEMRecord&) const { return true; }
std::uint32_t Field::hash(const AEMRecord&) const { return 0; }
void Field::appendFixed(const AEMRecord&, std::string&, std::string_view) const {}
void Field::appendVariable(const AEMRecord&, std::string&, std::string_view) const {}

bool Identity::models(DescriptorType type) const { return std::ranges::find(kinds, type, &Kind::type) != kinds.end(); }

std::string_view Identity::logName(DescriptorType type) const {
  const auto kind = std::ranges::find(kinds, type, &Kind::type);
  return kind == kinds.end() ? name : kind->logName;
}

FieldList::FieldList()
    : class_(&typeid(AVB17221AEMModelObject)),
      newDescriptor_([] { return std::make_shared<AVB17221AEMModelObject>(); }) {}

const FieldList& FieldList::empty() {
  // Never deleted, so the list remains usable while other statics are being destroyed.
  static const FieldList& list = *new FieldList;
  return list;
}

void FieldList::addRow(const Field& row) {
  // Only the address is kept, so the row must live as long as the list.
  rows_.push_back(&row);
  fixedLength_ = std::max(fixedLength_, row.wireEnd());
  if (const auto* child = dynamic_cast<const ChildField*>(&row)) {
    // Every use starts with the children in row order; a ChildMove then changes the order for a
    // single use.
    for (auto& order : children_) order.push_back(child);
  }
}

// Moves the types one at a time to just before `move.before`, which keeps their given order: with
// C, A, B, moving A and B before C gives first A, C, B and then A, B, C. Each type moved must
// already have a row.
void FieldList::add(const ChildMove& move) {
  auto& order = children_[std::to_underlying(move.use)];
  for (const DescriptorType type : move.types) {
    const ChildField* row = *std::ranges::find(order, type, &ChildField::fixedChildType);
    std::erase(order, row);
    order.insert(std::ranges::find(order, move.before, &ChildField::fixedChildType), row);
  }
}

std::span<const ChildField* const> FieldList::children(ChildUse use) const {
  return children_[std::to_underlying(use)];
}

bool FieldList::isChildRow(const Field* row) const {
  return std::ranges::any_of(children(), [&](const Field* child) { return child == row; });
}

bool FieldList::extends(const FieldList& other) const { return this == &other || (base_ && base_->extends(other)); }

void FieldList::readWire(AEMRecord& record, ByteView bytes) const {
  for (const Field* row : rows_) row->readWire(record, bytes);
}

std::size_t FieldList::writeWire(const AEMRecord& record, MutableByteView buffer, std::uint16_t descriptorIndex) const {
  WireOutput output{buffer, fixedLength_, descriptorIndex};
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // Counting down, three rows are written as 2, 1, 0. Rows with a fixed offset land in the same
    // place either way.
    rows_[lastListFirstOnWire_ ? rows_.size() - 1 - i : i]->writeWire(record, output);
  }
  return output.length;
}

bool FieldList::canMakeChildren(AEMRecord& record, const Plist& entry) const {
  return std::ranges::all_of(children(), [&](const ChildField* row) { return row->canRead(record, entry); });
}

bool FieldList::readPlist(AEMRecord& record, const Plist& entry) const {
  const bool complete = canMakeChildren(record, entry);
  for (const Field* row : rows_) {
    // Ends the whole pass, so plain rows after the first child row are skipped as well and keep
    // their old values. Those before it have already been stored, although the result is false.
    if (!complete && isChildRow(row)) break;
    row->readPlist(record, entry);
  }
  return complete;
}

bool FieldList::readXML(AEMRecord& record, const XMLElement& element) const {
  // Asks before the loop so that a child that cannot be made is known before any field changes.
  const bool complete =
      std::ranges::all_of(children(), [&](const ChildField* row) { return row->canRead(record, element); });
  for (const Field* row : rows_) {
    if (!complete && isChildRow(row)) break;
    row->readXML(record, element);
  }
  return complete;
}

void FieldList::writeXML(const AEMRecord& record, XMLElement& element) const {
  std::size_t count = element.children.size();
  for (const Field* row : rows_) count += row->xmlElementCount(record);
  element.children.reserve(count);
  auto nextChildRow = children(ChildUse::XML).begin();
  // Child rows keep their places among the other rows, but those places are filled in XML order:
  // rows A, X, B, Y with children ordered Y, X are written as A, Y, B, X. The iterator cannot run
  // out, as each order holds every child row once.
  for (const Field* row : rows_) (isChildRow(row) ? *nextChildRow++ : row)->writeXML(record, element);
}

}  // namespace kelvane::field
