/*
 * Packs a string reference into one 16-bit word and converts it to and from property lists, XML
 * and debug text. The offset fills the upper 13 bits and the index the lower three. Setting index
 * 7 turns the whole word into the no-string value, after which an offset is ignored until a real
 * index is set.
 */
#include "kelvane/model/core/string_reference.h"

#include "kelvane/model/core/field_codec.h"
#include "kelvane/model/core/keys.h"

namespace kelvane {

AVB17221AEMLocalizedStringReference::AVB17221AEMLocalizedStringReference(std::uint16_t offset, std::uint8_t index) {
  // A new word names no string, so `setOffset` would drop the offset if it ran first. For offset 2
  // and index 3 the word goes from 0xffff to 0xfffb to 0x0013.
  setIndex(index);
  setOffset(offset);
}

void AVB17221AEMLocalizedStringReference::setOffset(std::uint16_t offset) {
  // Also brings a raw word such as 0x0007, whose index is 7, to the one form 0xffff.
  reference_ = namesString() ? Offset::with(reference_, offset) : kNoString;
}

void AVB17221AEMLocalizedStringReference::setIndex(std::uint8_t index) {
  // Coming from no string, the offset bits stay at 0x1fff until `setOffset` is called.
  reference_ = index == kNoStringIndex ? kNoString : Index::with(reference_, index);
}

std::string AVB17221AEMLocalizedStringReference::dottedForm() const { return formatted("%hu.%hhu", offset(), index()); }

bool AVB17221AEMLocalizedStringReference::updateWithPlistEntry(const Plist& entry) {
  if (!entry.isDictionary()) return false;
  // Index before offset again, since the object being updated may name no string.
  setIndex(entry[AVB17221AEMLocalizedStringIndexKey].numberOr<std::uint8_t>());
  setOffset(entry[AVB17221AEMLocalizedStringOffsetKey].numberOr<std::uint16_t>());
  return true;
}

Plist AVB17221AEMLocalizedStringReference::plistRepresentation() const {
  Plist::Dictionary entries;
  entries.reserve(2);
  entries.emplace(AVB17221AEMLocalizedStringOffsetKey, offset());
  entries.emplace(AVB17221AEMLocalizedStringIndexKey, index());
  return entries;
}

bool AVB17221AEMLocalizedStringReference::updateWithXML(const XMLElement& element) {
  // Zero has a real index, so the children may come in either order; starting from no string, an
  // offset read first would be lost. A child that is missing or does not parse leaves its part at
  // 0.
  reference_ = 0;
  for (const XMLElement& child : element.children) {
    const auto number = scanHex32(child.text);
    if (!number) continue;
    if (child.name == AVB17221AEMLocalizedStringOffsetKey) setOffset(static_cast<std::uint16_t>(*number));
    if (child.name == AVB17221AEMLocalizedStringIndexKey) setIndex(static_cast<std::uint8_t>(*number));
  }
  return true;
}

XMLElement AVB17221AEMLocalizedStringReference::xmlRepresentation() const {
  XMLElement element(AVB17221AEMLocalizedStringKey);
  element.children.reserve(2);
  element.add({AVB17221AEMLocalizedStringOffsetKey, field::hexDigits(offset(), sizeof(std::uint16_t))});
  element.add({AVB17221AEMLocalizedStringIndexKey, field::hexDigits(index(), sizeof(std::uint8_t))});
  return element;
}

std::string AVB17221AEMLocalizedStringReference::debugLogStringWithIndentation(std::string_view indentation) const {
  std::string text;
  field::appendHeading(text, indentation, "Localized String Reference");
  field::appendLine(text, indented(indentation), "Offset", formatted("0x%04hx", offset()));
  field::appendLine(text, indented(indentation), "Index", formatted("%01hhu", index()));
  return text;
}

bool AVB17221AEMLocalizedStringReference::isEqual(const AVB17221AEMObject& other) const {
  const auto* reference = dynamic_cast<const AVB17221AEMLocalizedStringReference*>(&other);
  // Compares the whole word, so two raw words with index 7 but different offsets are not equal.
  return reference && reference->reference_ == reference_;
}

}  // namespace kelvane
