/*
 * Holds an entity model's localized text in two descriptors: blocks of seven optional strings, and
 * a locale that groups such blocks under a language tag. A caller asks the locale to resolve a
 * string reference, or addresses a block directly by index. The locale keeps its child blocks and
 * the range it names on the wire as separate state, so the two can differ until the range is
 * derived again.
 */
#pragma once

#include <cstdint>

#include "kelvane/model/core/model_object.h"

namespace kelvane {

/// STRINGS: seven localized strings.
class AVB17221AEMStrings : public AVB17221AEMModelObject {
 public:
  // Indexes start at 0, so 6 names the last string and 7 already names none.
  static constexpr std::uint8_t kStringCount = 7;

  AVB17221AEMStrings() : AVB17221AEMModelObject(DescriptorType::Strings) {}

  /// Nothing beyond the seventh.
  OptionalString stringAtIndex(std::uint8_t index) const;
  /// Ignored beyond the seventh.
  void setString(OptionalString text, std::uint8_t index);

  OptionalString string0() const { return get(string0_); }
  void setString0(OptionalString text) { set(string0_, std::move(text)); }
  OptionalString string1() const { return get(string1_); }
  void setString1(OptionalString text) { set(string1_, std::move(text)); }
  OptionalString string2() const { return get(string2_); }
  void setString2(OptionalString text) { set(string2_, std::move(text)); }
  OptionalString string3() const { return get(string3_); }
  void setString3(OptionalString text) { set(string3_, std::move(text)); }
  OptionalString string4() const { return get(string4_); }
  void setString4(OptionalString text) { set(string4_, std::move(text)); }
  OptionalString string5() const { return get(string5_); }
  void setString5(OptionalString text) { set(string5_, std::move(text)); }
  OptionalString string6() const { return get(string6_); }
  void setString6(OptionalString text) { set(string6_, std::move(text)); }

  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;
  std::string description() const override;
  // The base class reads, writes, copies and prints through this list, so a new member takes part
  // only once it has a row here.
  const FieldList& fields() const override;

 private:
  /// Null beyond the seventh.
  static OptionalString AVB17221AEMStrings::* slot(std::uint8_t index);

  // Each string is a member of its own, so a pointer to member can name it; C++ has no such
  // pointer to an element of a member array.
  OptionalString string0_, string1_, string2_, string3_, string4_, string5_, string6_;
};

/// LOCALE: a configuration's strings in one language.
class AVB17221AEMLocale : public AVB17221AEMModelObject {
 public:
  AVB17221AEMLocale() : AVB17221AEMModelObject(DescriptorType::Locale) {}

  /// A language tag, such as "en-US".
  OptionalString localeIdentifier() const { return get(localeIdentifier_); }
  void setLocaleIdentifier(OptionalString identifier) { set(localeIdentifier_, std::move(identifier)); }

  ObjectList<AVB17221AEMStrings> strings() const { return get(strings_.objects); }
  // Uses `setChildren` rather than `set`, so that a changed list marks an index over this object
  // as out of date. The caller still sets the parent of each block.
  void setStrings(ObjectList<AVB17221AEMStrings> strings) { setChildren(strings_, std::move(strings)); }
  std::uint16_t numberOfStrings() const { return get(strings_.range.count); }
  void setNumberOfStrings(std::uint16_t count) { set(strings_.range.count, count); }
  std::uint16_t baseStrings() const { return get(strings_.range.base); }
  // With a base of 4 and a count of 3, the locale names STRINGS descriptors 4, 5 and 6.
  void setBaseStrings(std::uint16_t index) { set(strings_.range.base, index); }

  /// Nothing for a reference to no string, or past the locale's strings.
  OptionalString stringForStringReference(AVB17221AEMLocalizedStringReference reference) const;
  /// Ignored for such a reference, and for one past `numberOfStrings`.
  void setString(OptionalString text, AVB17221AEMLocalizedStringReference reference);

  std::string localizedModelObjectName() const override;
  std::string description() const override;
  const FieldList& fields() const override;

 private:
  OptionalString localeIdentifier_;
  ChildList<AVB17221AEMStrings> strings_;
};

}  // namespace kelvane
