/*
 * Implements what descriptors have in common by walking the field table that the concrete class
 * returns from `fields()`: wire and stored forms, copies, comparison, numbering and debug text.
 * Type, index and mirror index lie outside the table and are handled by hand. Child rows lead down
 * the tree and weak parent pointers lead up. Numbering goes depth first, and a container derives
 * its range only after its children have their indexes.
 */
#include "kelvane/model/core/model_object.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "kelvane/model/core/child_field.h"

namespace kelvane {

using field::ChildUse;

bool AVB17221AEMModelObject::isExpectedDescriptorType(DescriptorType type) const {
  return fields().identity().models(type);
}

bool AVB17221AEMModelObject::updateWithDescriptor(ByteView descriptor) {
  ByteReader header(descriptor);
  const auto type = header.read<DescriptorType>();
  const std::uint16_t index = header.u16();
  // Type and index are both read before this test and stored after it, so an input of three bytes
  // changes nothing.
  if (!header.ok() || !isExpectedDescriptorType(type)) return false;
  setDescriptorType(type);
  setDescriptorIndex(index);
  // Takes the whole view, header included, not what the reader has left.
  fields().readWire(*this, descriptor);
  return true;
}

bool AVB17221AEMModelObject::updateWithDescriptorData(ByteView data) {
  return updateWithDescriptor(
      data.first(std::min<std::size_t>(data.size(), std::numeric_limits<std::uint16_t>::max())));
}

// The index is read once and passed on, so the header and the rows agree even if another thread
// changes it meanwhile. The maximum keeps the four header bytes in the length when the table
// reports less.
std::size_t AVB17221AEMModelObject::setDescriptor(DescriptorBuffer buffer) const {
  const std::uint16_t index = descriptorIndex();
  const std::size_t headerLength = ByteWriter(buffer).write(descriptorType()).u16(index).position();
  return std::max(headerLength, fields().writeWire(*this, buffer, index));
}

Bytes AVB17221AEMModelObject::descriptorData() const {
  // Zeroed, so bytes that no row writes come out as 0.
  std::array<std::uint8_t, kMaximumDescriptorLength> buffer{};
  return toBytes(ByteView(buffer).first(setDescriptor(buffer)));
}

bool AVB17221AEMModelObject::updateWithPlistEntry(const Plist& entry) {
  if (!isExpectedDescriptorType(descriptorType()) || !AEMRecord::updateWithPlistEntry(entry)) return false;
  // Comes last because numbering walks the children, which must have been read by then.
  if (fields().renumbersAfterReading()) renumber();
  return true;
}

bool AVB17221AEMModelObject::updateWithXML(const XMLElement& element) {
  if (!isExpectedDescriptorType(descriptorType()) || !AEMRecord::updateWithXML(element)) return false;
  if (fields().renumbersAfterReading()) renumber();
  return true;
}

// A subclass that inherits `fields()` has a table made for another class, so the registry is asked
// for the object's dynamic class first. If it knows none, the table makes the object, and the
// subclass is lost unless it overrides this.
std::shared_ptr<AVB17221AEMModelObject> AVB17221AEMModelObject::newInstance() const {
  if (!fields().isOfClass(typeid(*this))) {
    if (const Factory subclass = registeredClass(typeid(*this))) return subclass();
  }
  return fields().newDescriptor();
}

// The stale flag is not carried over, so changes to the copy leave an index over the original
// valid.
std::shared_ptr<AVB17221AEMModelObject> AVB17221AEMModelObject::copy() const {
  auto copy = newInstance();
  if (!copy) return nullptr;
  copy->setDescriptorType(descriptorType());
  copy->setDescriptorIndex(descriptorIndex());
  copy->setMirrorIndex(mirrorIndex());
  for (const auto* row : fields().rows()) row->copy(*this, *copy);
  return copy;
}

// The shift binds tighter than the exclusive or, so the index fills the upper half: type 0x000B
// with index 2 contributes 0x0002000B. What is hashed here is also compared in `isEqual`, so equal
// objects hash alike.
std::uint32_t AVB17221AEMModelObject::hash() const {
  return AEMRecord::hash() ^ std::to_underlying(descriptorType()) ^ mirrorIndex() ^
         std::uint32_t{descriptorIndex()} << 16;
}

// The parent is not compared, so equal descriptors in different trees are equal.
bool AVB17221AEMModelObject::isEqual(const AVB17221AEMObject& other) const {
  const auto* object = dynamic_cast<const AVB17221AEMModelObject*>(&other);
  return object && descriptorType() == object->descriptorType() && descriptorIndex() == object->descriptorIndex() &&
         mirrorIndex() == object->mirrorIndex() && AEMRecord::isEqual(other);
}

std::span<const field::ChildField* const> AVB17221AEMModelObject::childFields() const { return fields().children(); }

std::vector<DescriptorType> AVB17221AEMModelObject::validChildrenDescriptorTypes() const {
  std::vector<DescriptorType> types;
  for (const auto* row : fields().children(ChildUse::ValidTypes)) {
    if (const auto type = row->childType(*this); type != DescriptorType::Invalid) types.push_back(type);
  }
  return types;
}

// Uses the children's indexes as they stand, so number them first.
void AVB17221AEMModelObject::updateDependentContent() {
  for (const auto* row : childFields()) row->deriveRange(*this);
}

void AVB17221AEMModelObject::renumberDescriptorWithNextIndexes(NextIndexes& nextIndexes) {
  takeNextIndex(nextIndexes);
  renumberChildren(nextIndexes);
}

void AVB17221AEMModelObject::renumber() {
  NextIndexes nextIndexes;
  renumberDescriptorWithNextIndexes(nextIndexes);
}

void AVB17221AEMModelObject::takeNextIndex(NextIndexes& nextIndexes) {
  // A type not yet in the map starts at 0, and the object takes the value from before the
  // increment. The 16-bit counter wraps to 0 after 65,535.
  setDescriptorIndex(nextIndexes[descriptorType()]++);
}

// The whole walk shares one map. If two locales hold 2 and 3 blocks, the blocks get 0 to 1 and 2
// to 4, and the locales' bases become 0 and 2.
void AVB17221AEMModelObject::renumberChildren(NextIndexes& nextIndexes) {
  for (const auto* row : fields().children(ChildUse::Renumbering)) {
    for (const auto& child : row->children(*this)) child->renumberDescriptorWithNextIndexes(nextIndexes);
  }
  updateDependentContent();
}

// An object that no shared_ptr holds has no handle to give out, so it finds nothing.
ModelObjects AVB17221AEMModelObject::allObjectsOfType(DescriptorType type) {
  auto self = weak_from_this().lock();
  return self && type == descriptorType() ? ModelObjects{std::move(self)} : ModelObjects();
}

ModelObjects AVB17221AEMModelObject::allSourceObjects() const { return {}; }

ModelObjects AVB17221AEMModelObject::allSourceObjectsOfType(DescriptorType type) const {
  auto sources = allSourceObjects();
  std::erase_if(sources, [&](const auto& source) { return source->descriptorType() != type; });
  return sources;
}

// Types keep the order in which they first appear among the sources.
std::vector<DescriptorType> AVB17221AEMModelObject::allSourceObjectTypes() const {
  std::vector<DescriptorType> types;
  for (const auto& source : allSourceObjects()) {
    if (const auto type = source->descriptorType(); std::ranges::find(types, type) == types.end())
      types.push_back(type);
  }
  if (types.empty()) types.push_back(DescriptorType::Invalid);
  return types;
}

std::shared_ptr<AVB17221AEMModelObject> AVB17221AEMModelObject::configuration() const {
  if (const auto type = descriptorType(); type == DescriptorType::Entity || type == DescriptorType::Configuration) {
    return nullptr;
  }
  auto object = std::const_pointer_cast<AVB17221AEMModelObject>(weak_from_this().lock());
  // `object` may start out null, if no shared_ptr holds this one, but the body assigns it before
  // the loop asks it for a parent.
  for (auto above = parent(); above; above = object->parent()) {
    object = std::move(above);
    if (object->descriptorType() == DescriptorType::Configuration) break;
  }
  return object;
}

// Also 0 for a CONFIGURATION itself, whatever its own index. Outside a configuration it is the
// index of the tree's root.
std::uint16_t AVB17221AEMModelObject::configurationIndex() const {
  const auto object = configuration();
  return object ? object->descriptorIndex() : 0;
}

void AVB17221AEMModelObject::reportChangesTo(StaleFlag flag) {
  inspect([&] {
    if (*flag) return;  // An index that is already stale must not displace its successor.
    // The earlier index will hear of no more changes, so it is told that it is stale. Registering
    // the same flag again is exempt, or an index would invalidate itself.
    if (indexIsStale_ && indexIsStale_ != flag) *indexIsStale_ = true;
    indexIsStale_ = std::move(flag);
  });
}

std::string AVB17221AEMModelObject::describe(const std::string& details) const {
  return formatted("<%s(%p) %s>", className(typeid(*this)).c_str(), static_cast<const void*>(this), details.c_str());
}

std::string AVB17221AEMModelObject::description() const {
  return describe(formatted("descriptorType:%s descriptorIndex:0x%04hx",
                            orNull(nameForDescriptorType(descriptorType())), descriptorIndex()));
}

std::string AVB17221AEMModelObject::debugLogStringWithIndentation(std::string_view indentation) const {
  const std::string headings = indented(indentation);
  const std::string content = indented(headings);
  std::string text;
  field::appendHeading(text, indentation, objectLogName());
  field::appendHeading(text, headings, formatted("%s Descriptor", orNull(nameForDescriptorType(descriptorType()))));
  appendFixedDescriptorContentToString(text, content);
  appendVariableDescriptorContentToString(text, content);
  for (const auto* row : fields().children(ChildUse::DebugText)) {
    field::appendHeading(text, headings, row->heading());
    // Children start at the content level, so each generation is indented further than its
    // container.
    for (const auto& child : row->children(*this)) text += child->debugLogStringWithIndentation(content);
  }
  return text;
}

std::string AVB17221AEMModelObject::objectLogName() const {
  return std::string(fields().identity().logName(descriptorType()));
}

void AVB17221AEMModelObject::appendFixedDescriptorContentToString(std::string& text, std::string_view indent) const {
  field::appendLine(text, indent, "Descriptor Type",
                    formatted("0x%04hx (%s)", std::to_underlying(descriptorType()), localizedDescriptorType().c_str()));
  field::appendLine(text, indent, "Descriptor ID", formatted("0x%04hx", descriptorIndex()));
  for (const auto* row : fields().rows()) row->appendFixed(*this, text, indent);
}

// A second pass over the same rows, so that variable content follows all the fixed lines.
void AVB17221AEMModelObject::appendVariableDescriptorContentToString(std::string& text, std::string_view indent) const {
  for (const auto* row : fields().rows()) row->appendVariable(*this, text, indent);
}

std::string AVB17221AEMModelObject::localizedModelObjectName() const {
  return formatted("%s - 0x%04hx", localizedDescriptorType().c_str(), descriptorIndex());
}

OptionalString AVB17221AEMModelObject::localizedText(AVB17221AEMLocalizedStringReference reference,
                                                     std::span<const std::string> languages) const {
  const auto above = configuration();
  // `configuration()` returns the root when there is no configuration above, and that may be this
  // very object. Without the type test the call below would then recurse without end.
  if (!above || above->descriptorType() != DescriptorType::Configuration) return std::nullopt;
  return above->localizedText(reference, languages);
}

}  // namespace kelvane
