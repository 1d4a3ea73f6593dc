#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "kelvane/model/core/model_object.h"
#include "kelvane/model/core/string_reference.h"

// The bases that carry the header fields which many descriptors share.

namespace kelvane {

/// A descriptor with a name that users may set, and a localized description to show while it has none.
class AVB17221AEMNamedModelObject : public AVB17221AEMModelObject {
 public:
  using AVB17221AEMModelObject::AVB17221AEMModelObject;

  OptionalString objectName() const { return get(objectName_); }
  void setObjectName(OptionalString name) { set(objectName_, std::move(name)); }
  AVB17221AEMLocalizedStringReference localizedDescription() const { return get(localizedDescription_); }
  void setLocalizedDescription(AVB17221AEMLocalizedStringReference reference) { set(localizedDescription_, reference); }

  /// The description in the enclosing configuration's best locale, for the user's languages or for those given.
  OptionalString localizedObjectName() const;
  OptionalString localizedObjectNameForLanguages(std::span<const std::string> languages) const;

  /// The name, unless that is absent or empty; then the localized description.
  OptionalString preferredObjectName() const;
  OptionalString preferredObjectNameForLanguages(std::span<const std::string> languages) const;

  std::string localizedModelObjectName() const override;
  std::string description() const override;
  const FieldList& fields() const override;

 private:
  OptionalString objectName_;
  AVB17221AEMLocalizedStringReference localizedDescription_;
};

/// A descriptor that belongs to a clock domain.
class AVB17221AEMClockDomainedModelObject : public AVB17221AEMModelObject {
 public:
  using AVB17221AEMModelObject::AVB17221AEMModelObject;

  std::uint16_t clockDomainIndex() const { return get(clockDomainIndex_); }
  void setClockDomainIndex(std::uint16_t index) { set(clockDomainIndex_, index); }

  const FieldList& fields() const override;

 private:
  std::uint16_t clockDomainIndex_ = 0;
};

/// A named descriptor that belongs to a clock domain.
class AVB17221AEMNamedClockDomainedModelObject : public AVB17221AEMNamedModelObject {
 public:
  using AVB17221AEMNamedModelObject::AVB17221AEMNamedModelObject;

  std::uint16_t clockDomainIndex() const { return get(clockDomainIndex_); }
  void setClockDomainIndex(std::uint16_t index) { set(clockDomainIndex_, index); }

  const FieldList& fields() const override;

 private:
  std::uint16_t clockDomainIndex_ = 0;
};

}  // namespace kelvane
