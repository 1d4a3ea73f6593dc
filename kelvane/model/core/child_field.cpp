/*
 * Handles one list of children in a container descriptor: wire, plist and XML in both directions,
 * copy, equality, hash and debug text. Reading a plist or XML goes through makeChild, which sets
 * type and parent before the child reads its own entry, and ends in one setChildren call that
 * replaces the whole list. The wire form carries just the count and base index, so readWire leaves
 * the children alone. That pair is stored apart from the list and has to be brought in line with
 * it by deriveRange.
 */
#include "kelvane/model/core/child_field.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace kelvane::field {
namespace {

using Object = AVB17221AEMModelObject;

// Only descriptors have child rows.
Object& descriptor(AEMRecord& record) { return static_cast<Object&>(record); }
const Object& descriptor(const AEMRecord& record) { return static_cast<const Object&>(record); }

}  // namespace

DescriptorType ChildField::childType(const Object& container) const {
  return type_.choose ? type_.choose(container) : type_.fixed;
}

std::shared_ptr<Object> ChildField::makeChild(Object& container) const { return makeChild(container, false); }

// The class is tested on the registry's object, before a variant may take its place. Parent and
// type are set last, on whichever object is handed out. A container that no shared_ptr holds gives
// an empty weak pointer, so its child has no parent.
std::shared_ptr<Object> ChildField::makeChild(Object& container, bool variant) const {
  const DescriptorType type = childType(container);
  const auto factory = Object::classForDescriptorType(type);
  auto child = factory ? factory() : nullptr;
  if (!child || !canHold(*child) || !child->isExpectedDescriptorType(type)) return nullptr;
  if (variant) child = options_.variant(std::move(child));
  child->setParent(container.weak_from_this());
  child->setDescriptorType(type);
  return child;
}

std::optional<ChildRange> ChildField::range(const Object& container) const {
  return rangeOffset_ ? std::optional(loadRange(container)) : std::nullopt;
}

// The member comes back as a const reference because rangeMember also serves const records.
// Casting that away is valid as long as the member belongs to this record, which is not const.
void ChildField::storeRange(AEMRecord& record, ChildRange range) const {
  store(record, const_cast<ChildRange&>(rangeMember(record)), range);
}

// Children must be numbered beforehand, in one unbroken run, because just the first index is
// taken. Indexes 4, 5 and 6 give count 3 and base 4; an empty list gives count 0 and leaves the
// base at its default.
void ChildField::deriveRange(Object& container) const {
  if (!rangeOffset_) return;
  const auto objects = children(container);
  ChildRange range{.count = static_cast<std::uint16_t>(objects.size())};
  if (!objects.empty()) range.base = objects.front()->descriptorIndex();
  storeRange(container, range);
}

std::size_t ChildField::wireEnd() const { return rangeOffset_ ? *rangeOffset_ + 2 * sizeof(std::uint16_t) : 0; }

void ChildField::readWire(AEMRecord& record, ByteView bytes) const {
  if (!rangeOffset_) return;
  ChildRange range = loadRange(record);
  ByteReader reader = readerAt(bytes, *rangeOffset_);
  for (std::uint16_t* field : {&range.count, &range.base}) {
    // Bytes that end early leave a field with its stored value: if only the count can be read, the
    // base index stays as it was.
    if (const std::uint16_t value = reader.u16(); reader.ok()) *field = value;
  }
  storeRange(record, range);
}

void ChildField::writeWire(const AEMRecord& record, WireOutput& output) const {
  if (!rangeOffset_) return;
  const ChildRange range = loadRange(record);
  output.at(*rangeOffset_).u16(range.count).u16(range.base);
}

bool ChildField::canRead(AEMRecord& record, const Plist& entry) const {
  // The trial child shows whether one can be made and is dropped at once. InPlist and Always both
  // ask for it here, but in XML only Always does.
  return options_.required == Required::Never || entry[key_].elements().empty() || makeChild(descriptor(record));
}

bool ChildField::canRead(AEMRecord& record, const XMLElement& element) const {
  const auto hasEntries = [&](const XMLElement& group) { return isGroup(group) && !group.children.empty(); };
  return options_.required != Required::Always || std::ranges::none_of(element.children, hasEntries) ||
         makeChild(descriptor(record));
}

// A child that refuses its entry still takes its place, so that its siblings keep their indexes.
void ChildField::readPlist(AEMRecord& record, const Plist& entry) const {
  const auto entriesUnder = [&](std::string_view key) {
    return key.empty() ? std::span<const Plist>() : entry[key].elements();
  };
  const std::array lists{entriesUnder(key_), entriesUnder(options_.alias)};
  ModelObjects objects;
  objects.reserve(lists[0].size() + lists[1].size());
  for (const std::span<const Plist> list : lists) {
    for (const Plist& childEntry : list) {
      auto child = makeChild(descriptor(record), options_.variant && childEntry.contains(options_.variantKey));
      if (!child) continue;
      child->updateWithPlistEntry(childEntry);
      objects.push_back(std::move(child));
    }
  }
  setChildren(descriptor(record), std::move(objects));
}

void ChildField::writePlist(const AEMRecord& record, Plist& entry) const {
  const auto objects = children(descriptor(record));
  Plist::Array entries;
  entries.reserve(objects.size());
  for (const auto& child : objects) entries.push_back(child->plistRepresentation());
  entry.set(key_, std::move(entries));
}

bool ChildField::isGroup(const XMLElement& element) const {
  return element.name == key_ || (!options_.alias.empty() && element.name == options_.alias);
}

void ChildField::readXML(AEMRecord& record, const XMLElement& element) const {
  // Holds a value only once the list is to be replaced: from the start with Accumulate, from the
  // first group with LastWins. Groups of 2 and 3 entries give 5 children with the former and 3
  // with the latter.
  std::optional<ModelObjects> objects;
  if (options_.groups == Groups::Accumulate) {
    std::size_t count = 0;
    for (const XMLElement& group : element.children) count += isGroup(group) ? group.children.size() : 0;
    objects.emplace().reserve(count);
  }
  for (const XMLElement& group : element.children) {
    if (!isGroup(group)) continue;
    if (options_.groups == Groups::LastWins) objects.emplace().reserve(group.children.size());
    for (const XMLElement& childElement : group.children) {
      auto child = makeChild(descriptor(record), options_.variant && childElement.child(options_.variantKey));
      if (!child) continue;
      child->updateWithXML(childElement);
      objects->push_back(std::move(child));
    }
  }
  if (objects) setChildren(descriptor(record), std::move(*objects));
}

void ChildField::writeXML(const AEMRecord& record, XMLElement& element) const {
  const auto objects = children(descriptor(record));
  // The group is written even for an empty list, which agrees with xmlElementCount and makes a
  // LastWins reader clear its list.
  XMLElement& group = element.add({key_});
  group.children.reserve(objects.size());
  for (const auto& child : objects) group.add(child->xmlRepresentation());
}

void ChildField::copy(const AEMRecord& from, AEMRecord& to) const {
  const auto originals = children(descriptor(from));
  ModelObjects copies;
  copies.reserve(originals.size());
  for (const auto& child : originals) {
    auto copy = child->copy();
    if (!copy) continue;
    copy->setParent(descriptor(to).weak_from_this());
    copies.push_back(std::move(copy));
  }
  setChildren(descriptor(to), std::move(copies));
  storeRange(to, loadRange(from));
}

bool ChildField::equal(const AEMRecord& a, const AEMRecord& b) const {
  return loadRange(a) == loadRange(b) &&
         std::ranges::equal(children(descriptor(a)), children(descriptor(b)),
                            [](const auto& first, const auto& second) { return first->isEqual(*second); });
}

std::uint32_t ChildField::hash(const AEMRecord& record) const {
  const ChildRange range = loadRange(record);
  const auto [low, high] =
      options_.countInHighHalf ? std::pair(range.base, range.count) : std::pair(range.count, range.base);
  // The children add their number but not their contents, so equal lists still hash alike. Count
  // 3, base 4 and 3 children give 3 ^ 0x40000 ^ 3 = 0x40000, or 4 ^ 0x30000 ^ 3 = 0x30007 with
  // countInHighHalf.
  return low ^ std::uint32_t{high} << 16 ^ static_cast<std::uint32_t>(children(descriptor(record)).size());
}

void ChildField::appendFixed(const AEMRecord& record, std::string& text, std::string_view indent) const {
  if (labels_.count.empty()) return;
  const ChildRange range = loadRange(record);
  appendLine(text, indent, labels_.count, formatted("0x%04hx", range.count));
  appendLine(text, indent, labels_.base, formatted("0x%04hx", range.base));
}

}  // namespace kelvane::field
