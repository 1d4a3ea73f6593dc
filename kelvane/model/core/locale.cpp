/*
 * Describes the layout of string blocks and of the locales that hold them, and looks up localized
 * text. A reference is resolved in two steps: its offset picks a block among the locale's
 * children, and its index picks one of that block's seven strings. The row lists drive reading and
 * writing; the string block only adjusts element names around the inherited XML code.
 */
#include "kelvane/model/core/locale.h"

#include <array>

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

const FieldList& AVB17221AEMStrings::fields() const {
  using Strings = AVB17221AEMStrings;
  // Built on the first call and shared by all instances. String n starts at 4 + 64n, so string 6
  // is at 4 + 384 = 388.
  static const FieldList& list = AVB17221AEMModelObject::fields().extend<Strings>(
      Identity{AVB17221AEMModelStringsKey, {{DescriptorType::Strings, "Strings"}}},
      Value{&Strings::string0_, Offset{4}, AVB17221AEMDescriptorString0Key, "String 0"},
      Value{&Strings::string1_, Offset{68}, AVB17221AEMDescriptorString1Key, "String 1"},
      Value{&Strings::string2_, Offset{132}, AVB17221AEMDescriptorString2Key, "String 2"},
      Value{&Strings::string3_, Offset{196}, AVB17221AEMDescriptorString3Key, "String 3"},
      Value{&Strings::string4_, Offset{260}, AVB17221AEMDescriptorString4Key, "String 4"},
      Value{&Strings::string5_, Offset{324}, AVB17221AEMDescriptorString5Key, "String 5"},
      Value{&Strings::string6_, Offset{388}, AVB17221AEMDescriptorString6Key, "String 6"});
  return list;
}

// The order of the array is the string index. An index of 7 or more gives null, which callers must
// check before using the member pointer.
OptionalString AVB17221AEMStrings::* AVB17221AEMStrings::slot(std::uint8_t index) {
  using Strings = AVB17221AEMStrings;
  constexpr std::array kSlots{&Strings::string0_, &Strings::string1_, &Strings::string2_, &Strings::string3_,
                              &Strings::string4_, &Strings::string5_, &Strings::string6_};
  return index < kSlots.size() ? kSlots[index] : nullptr;
}

OptionalString AVB17221AEMStrings::stringAtIndex(std::uint8_t index) const {
  const auto member = slot(index);
  return member ? get(this->*member) : std::nullopt;
}

// An index beyond the last slot is ignored without any report.
void AVB17221AEMStrings::setString(OptionalString text, std::uint8_t index) {
  if (const auto member = slot(index)) set(this->*member, std::move(text));
}

// XML tells the strings apart by position. The numbered names of the rows are its older form, which is still read.
bool AVB17221AEMStrings::updateWithXML(const XMLElement& element) {
  // The rows find their elements by numbered name, so a copy is renamed before the inherited read.
  // Only elements with the plain name advance the position: three of them get the suffixes 0, 1
  // and 2, and those already numbered pass through unchanged.
  XMLElement numbered = element;
  int position = 0;
  for (XMLElement& child : numbered.children) {
    if (child.name == AVB17221AEMDescriptorStringKey) child.name = child.name.str() + std::to_string(position++);
  }
  return AVB17221AEMModelObject::updateWithXML(numbered);
}

XMLElement AVB17221AEMStrings::xmlRepresentation() const {
  XMLElement element = AVB17221AEMModelObject::xmlRepresentation();
  // Position survives the renaming because a string's row writes an empty element for an absent
  // value. With string 1 absent, string 2 is still the third of the strings.
  for (XMLElement& child : element.children) child.name = AVB17221AEMDescriptorStringKey;
  return element;
}

std::string AVB17221AEMStrings::description() const { return describe(""); }

const FieldList& AVB17221AEMLocale::fields() const {
  using Locale = AVB17221AEMLocale;
  // clang-format off
  static const FieldList& list = AVB17221AEMModelObject::fields().extend<Locale>(
      Identity{AVB17221AEMModelLocaleKey, {{DescriptorType::Locale, "Locale"}}},
      Value{&Locale::localeIdentifier_, Offset{4}, AVB17221AEMDescriptorLocaleIdentifierKey, "Locale Identifier"},
      Children{&Locale::strings_, DescriptorType::Strings, CountAndBaseAt{68}, AVB17221AEMDescriptorLocaleStringsKey,
               {"Strings", "Number of Strings", "Base Strings"}, {.alias = AVB17221AEMModelStringsKey}});
  // clang-format on
  return list;
}

// Gives no text if there is no such block, if the index is above 6, or if the string itself is
// absent.
OptionalString AVB17221AEMLocale::stringForStringReference(AVB17221AEMLocalizedStringReference reference) const {
  const auto block = strings().valueAt(reference.offset());
  return block ? block->stringAtIndex(reference.index()) : std::nullopt;
}

void AVB17221AEMLocale::setString(OptionalString text, AVB17221AEMLocalizedStringReference reference) {
  const auto block = strings().valueAt(reference.offset());
  // Beyond finding the block, the offset must lie below the locale's own count of strings;
  // otherwise the text is dropped.
  if (block && reference.offset() < numberOfStrings()) block->setString(std::move(text), reference.index());
}

std::string AVB17221AEMLocale::localizedModelObjectName() const {
  return localizedDescriptorType() + " - " + orNull(localeIdentifier());
}

std::string AVB17221AEMLocale::description() const {
  return describe(formatted("localeIdentifier:%s", orNull(localeIdentifier())));
}

}  // namespace kelvane
