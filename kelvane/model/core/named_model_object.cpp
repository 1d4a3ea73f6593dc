/*
 * Builds the field tables of the three shared descriptor bases and picks the name to show for a
 * descriptor. Each table extends that of its base class, so inherited fields come along without
 * being listed again. A name lookup starts at the stored name and falls back to the localized
 * description; the forms without a language argument pass on the user's preferred languages.
 */
#include "kelvane/model/core/named_model_object.h"

#include "kelvane/model/core/fields.h"
#include "kelvane/platform/localization.h"

namespace kelvane {

using namespace field;

namespace {

// Puts the raw reference beside the text it resolves to, so the log still shows which string was
// meant when no text is found.
std::string showDescription(const AVB17221AEMNamedModelObject& object) {
  return formatted("%s \"%s\"", object.localizedDescription().dottedForm().c_str(),
                   orNull(object.localizedObjectName()));
}

}  // namespace

const FieldList& AVB17221AEMNamedModelObject::fields() const {
  using Named = AVB17221AEMNamedModelObject;
  // The static is set on the first call and then shared by the objects of this class. The name
  // runs from offset 4 to 68, which is 64 bytes, and the two-byte reference ends at 70.
  static const FieldList& list = AVB17221AEMModelObject::fields().extend<Named>(
      Value{&Named::objectName_, Offset{4}, AVB17221AEMDescriptorObjectNameKey, "Object Name"},
      Value{&Named::localizedDescription_,
            Offset{68},
            AVB17221AEMDescriptorLocalizedDescriptionKey,
            "",
            {.wrapped = true}},
      DebugLine{"Localized Description", &showDescription});
  return list;
}

const FieldList& AVB17221AEMClockDomainedModelObject::fields() const {
  using Self = AVB17221AEMClockDomainedModelObject;
  // With no name in front, the index sits right at offset 4, so this row cannot be shared with the
  // named class below.
  static const FieldList& list = AVB17221AEMModelObject::fields().extend<Self>(
      Value{&Self::clockDomainIndex_, Offset{4}, AVB17221AEMDescriptorClockDomainIndexKey, "Clock Domain Index"});
  return list;
}

const FieldList& AVB17221AEMNamedClockDomainedModelObject::fields() const {
  using Self = AVB17221AEMNamedClockDomainedModelObject;
  // Offset 70 is the first byte after the named fields: 68 plus the two bytes of the string
  // reference.
  static const FieldList& list = AVB17221AEMNamedModelObject::fields().extend<Self>(
      Value{&Self::clockDomainIndex_, Offset{70}, AVB17221AEMDescriptorClockDomainIndexKey, "Clock Domain Index"});
  return list;
}

OptionalString AVB17221AEMNamedModelObject::localizedObjectName() const {
  return localizedObjectNameForLanguages(preferredLanguages());
}

OptionalString AVB17221AEMNamedModelObject::localizedObjectNameForLanguages(
    std::span<const std::string> languages) const {
  return localizedText(localizedDescription(), languages);
}

OptionalString AVB17221AEMNamedModelObject::preferredObjectName() const {
  return preferredObjectNameForLanguages(preferredLanguages());
}

OptionalString AVB17221AEMNamedModelObject::preferredObjectNameForLanguages(
    std::span<const std::string> languages) const {
  // The name is read once, so the value tested is the value returned even if the name is set in
  // between.
  auto name = objectName();
  return name && !name->empty() ? name : localizedObjectNameForLanguages(languages);
}

std::string AVB17221AEMNamedModelObject::localizedModelObjectName() const {
  // The qualified call runs the base version; an unqualified one would call this override again
  // without end.
  return AVB17221AEMModelObject::localizedModelObjectName() + " - " + orNull(preferredObjectName());
}

std::string AVB17221AEMNamedModelObject::description() const {
  // Shows the stored name without the fallback. Descriptor index 10 prints as 0x000a.
  return describe(
      formatted("%s 0x%04hx name:%s", localizedDescriptorType().c_str(), descriptorIndex(), orNull(objectName())));
}

}  // namespace kelvane
