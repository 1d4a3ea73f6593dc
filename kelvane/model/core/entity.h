#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "kelvane/model/core/advertised_properties.h"
#include "kelvane/model/core/configuration.h"

namespace kelvane {

class AVB17221Entity;
class AVBInterface;

/// ENTITY: the root of an entity model, and of its property list and XML document. Reading either of those renumbers
/// the whole tree; after building a tree in code, call `renumber`.
class AVB17221AEMEntity : public AdvertisedProperties<AVB17221AEMModelObject> {
 public:
  /// The length of the descriptor.
  static constexpr std::size_t kLength = 312;

  AVB17221AEMEntity() : AdvertisedProperties(DescriptorType::Entity) {}

  /// Reads the whole model of an entity on the network; null if that fails. It blocks until the last response.
  static std::shared_ptr<AVB17221AEMEntity> entityWithAVBEntity(const std::shared_ptr<AVB17221Entity>& entity,
                                                                const std::shared_ptr<AVBInterface>& interface,
                                                                std::uint64_t controllerEntityID);

  OptionalString entityName() const { return get(entityName_); }
  void setEntityName(OptionalString name) { set(entityName_, std::move(name)); }
  AVB17221AEMLocalizedStringReference vendorNameString() const { return get(vendorName_); }
  void setVendorNameString(AVB17221AEMLocalizedStringReference reference) { set(vendorName_, reference); }
  AVB17221AEMLocalizedStringReference modelNameString() const { return get(modelName_); }
  void setModelNameString(AVB17221AEMLocalizedStringReference reference) { set(modelName_, reference); }
  OptionalString firmwareVersion() const { return get(firmwareVersion_); }
  void setFirmwareVersion(OptionalString version) { set(firmwareVersion_, std::move(version)); }
  OptionalString groupName() const { return get(groupName_); }
  void setGroupName(OptionalString name) { set(groupName_, std::move(name)); }
  OptionalString serialNumber() const { return get(serialNumber_); }
  void setSerialNumber(OptionalString number) { set(serialNumber_, std::move(number)); }

  /// The names in the current configuration's best locale, for the user's languages or for those given.
  OptionalString localizedVendorName() const;
  OptionalString localizedVendorNameForLanguages(std::span<const std::string> languages) const;
  OptionalString localizedModelName() const;
  OptionalString localizedModelNameForLanguages(std::span<const std::string> languages) const;

  ObjectList<AVB17221AEMConfiguration> configurations() const { return get(configurations_.objects); }
  void setConfigurations(ObjectList<AVB17221AEMConfiguration> list) { setChildren(configurations_, std::move(list)); }

  /// As on the wire. It follows the list only through `updateDependentContent`.
  std::uint16_t configurationsCount() const { return get(configurationsCount_); }
  void setConfigurationsCount(std::uint16_t count) { set(configurationsCount_, count); }
  std::uint16_t currentConfiguration() const { return get(currentConfiguration_); }
  void setCurrentConfiguration(std::uint16_t position) { set(currentConfiguration_, position); }

  /// The configuration at that position; null if there is none.
  std::shared_ptr<AVB17221AEMConfiguration> currentConfigurationObject() const;

  /// A descriptor of the configuration whose descriptor index is `configuration`, or null. That argument plays no part
  /// for a CONFIGURATION, and neither index does for the ENTITY, which is null when no shared_ptr holds it.
  std::shared_ptr<AVB17221AEMModelObject> objectOfType(DescriptorType type, std::uint16_t index,
                                                       std::uint16_t configuration);

  /// The same, and null too if the object is not a `T`.
  template <class T>
  std::shared_ptr<T> objectOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration) {
    return std::dynamic_pointer_cast<T>(objectOfType(type, index, configuration));
  }

  /// Derives the number of configurations, and the talker's and listener's counts and capabilities from their streams.
  void updateDependentContent() override;

  bool updateWithPlistEntry(const Plist& entry) override;
  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;
  std::string localizedModelObjectName() const override;
  std::string description() const override;
  const FieldList& fields() const override;

 private:
  OptionalString entityName_;
  AVB17221AEMLocalizedStringReference vendorName_;
  AVB17221AEMLocalizedStringReference modelName_;
  OptionalString firmwareVersion_;
  OptionalString groupName_;
  OptionalString serialNumber_;
  std::uint16_t configurationsCount_ = 0;
  std::uint16_t currentConfiguration_ = 0;
  ChildList<AVB17221AEMConfiguration> configurations_;
};

}  // namespace kelvane
