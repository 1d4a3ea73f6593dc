/*
 * Describes the memory object descriptor as a table of fields, which the inherited readers and
 * writers walk, and supplies a maximum segment length when the input has none. The three update
 * methods run the inherited reader first, because the substitute is the maximum length that it has
 * just read. The subclass with contents adds one row, whose codec gives them a property list and
 * an XML form.
 */
#include "kelvane/model/core/memory_object.h"

#include <algorithm>
#include <functional>

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// Contents are data in a property list and Base64 in XML. They take no room on the wire and are not shown.
template <>
struct field::Codec<std::shared_ptr<const Bytes>> {
  using Contents = std::shared_ptr<const Bytes>;

  static std::size_t size() { return 0; }
  static std::optional<Contents> read(ByteReader& /*reader*/) { return std::nullopt; }
  static void write(ByteWriter& /*writer*/, const Contents& /*contents*/) {}
  static std::string show(const Contents& /*contents*/, Style /*style*/) { return {}; }

  // An entry that is not data gives an optional that holds a null pointer, not an empty optional,
  // so it counts as a value: no contents.
  static std::optional<Contents> fromPlist(const Plist& entry) {
    return entry.data() ? std::make_shared<Bytes>(*entry.data()) : nullptr;
  }
  // Needs a non-null pointer, as do `toXML`, `equal` and `hash`, which dereference it too.
  static Plist toPlist(const Contents& contents) { return *contents; }

  static std::optional<Contents> fromXML(const XMLElement& element) {
    auto bytes = decodeBase64(element.text);
    return bytes ? std::make_shared<Bytes>(std::move(*bytes)) : nullptr;
  }
  static XMLElement toXML(const Contents& contents) { return {"", encodeBase64(*contents)}; }

  // Compares bytes, not pointers, so contents loaded twice are equal. `hash` must cover the same
  // bytes to agree with this.
  static bool equal(const Contents& a, const Contents& b) { return *a == *b; }
  static std::uint32_t hash(const Contents& contents) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>()(textOf(*contents)));
  }
};

// The offsets follow from the widths: 16-bit fields at 70, 72 and 74, then 64-bit ones at 76, 84,
// 92 and 100, the last ending at 108.
const FieldList& AVB17221AEMMemoryObject::fields() const {
  using Self = AVB17221AEMMemoryObject;
  constexpr ValueOptions kDecimal{.style = Style::Decimal};
  // clang-format off
  static const FieldList& list = AVB17221AEMNamedModelObject::fields().extend<Self>(
      Identity{AVB17221AEMModelMemoryObjectKey, {{DescriptorType::MemoryObject, "Memory Object"}}},
      Value{&Self::type_, Offset{70}, AVB17221AEMDescriptorMemoryObjectTypeKey, "Memory Object Type"},
      Value{&Self::targetType_, Offset{72}, AVB17221AEMDescriptorTargetTypeKey, "Target Descriptor Type",
            {.hashShift = 16}},
      Value{&Self::targetIndex_, Offset{74}, AVB17221AEMDescriptorTargetIndexKey, "Target Descriptor Index"},
      Value{&Self::startAddress_, Offset{76}, AVB17221AEMDescriptorStartAddressKey, "Start Address"},
      Value{&Self::maximumLength_, Offset{84}, AVB17221AEMDescriptorMaximumLengthKey, "Maximum Length", kDecimal},
      Value{&Self::length_, Offset{92}, AVB17221AEMDescriptorLengthKey, "Length", kDecimal},
      Value{&Self::maximumSegmentLength_, Offset{100}, AVB17221AEMDescriptorMaximumSegmentLengthKey,
            "Maximum Segment Length", kDecimal});
  // clang-format on
  return list;
}

bool AVB17221AEMMemoryObject::updateWithDescriptor(ByteView descriptor) {
  if (!AVB17221AEMNamedModelObject::updateWithDescriptor(descriptor)) return false;
  // A field beyond the end keeps its value, so a reused object would otherwise carry the segment
  // length of an earlier descriptor. One of 100 bytes stops just before this field.
  if (descriptor.size() < fields().fixedLength()) setMaximumSegmentLength(maximumLength());
  return true;
}

bool AVB17221AEMMemoryObject::updateWithPlistEntry(const Plist& entry) {
  if (!AVB17221AEMNamedModelObject::updateWithPlistEntry(entry)) return false;
  if (!entry[AVB17221AEMDescriptorMaximumSegmentLengthKey].isNumber()) setMaximumSegmentLength(maximumLength());
  return true;
}

bool AVB17221AEMMemoryObject::updateWithXML(const XMLElement& element) {
  if (!AVB17221AEMNamedModelObject::updateWithXML(element)) return false;
  // A child whose text does not scan as hexadecimal counts as missing.
  const auto givesSegmentLength = [](const XMLElement& child) {
    return child.name == AVB17221AEMDescriptorMaximumSegmentLengthKey && scanHex64(child.text);
  };
  // True for an element without children as well.
  if (std::ranges::none_of(element.children, givesSegmentLength)) setMaximumSegmentLength(maximumLength());
  return true;
}

const FieldList& AVB17221AEMMemoryObjectData::fields() const {
  using Self = AVB17221AEMMemoryObjectData;
  static const FieldList& list = AVB17221AEMMemoryObject::fields().extend<Self>(
      Value{&Self::data_, kNotOnWire, AVB17221AEMDescriptorMemoryObjectData, "", {.absent = Absent::LeftOut}});
  return list;
}

}  // namespace kelvane
