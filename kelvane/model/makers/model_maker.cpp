#include "kelvane/model/makers/model_maker.h"

#include <algorithm>
#include <array>

#include "kelvane/interface/interface.h"
#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/eui64.h"
#include "kelvane/platform/internal/host.h"
#include "kelvane/platform/internal/immortal.h"
#include "kelvane/platform/localization.h"
#include "kelvane/platform/registry.h"

namespace kelvane {
namespace {

constexpr std::array<std::uint8_t, 8> kPNGSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct Logos {
  Observed<std::optional<Bytes>> vendor;
  Observed<std::optional<Bytes>> device;
};

Logos& logos() {
  static const Immortal<Logos> logos;
  return *logos;
}

bool isPNG(ByteView file) {
  return file.size() >= kPNGSignature.size() && std::ranges::equal(file.first(kPNGSignature.size()), kPNGSignature);
}

}  // namespace

void AVB17221AEMModelMaker::setVendorLogo(std::optional<Bytes> png) { logos().vendor.setValue(std::move(png)); }

void AVB17221AEMModelMaker::setDeviceLogo(std::optional<Bytes> png) { logos().device.setValue(std::move(png)); }

std::string AVB17221AEMModelMaker::systemModelID() {
  const ServiceHandle device = findService(matching(abi::kPlatformDeviceClass));
  if (!device) return "NO_PLATFORM";
  const Plist property = device.property(abi::kPlatformModelKey);
  const auto bytes = property.data();
  return (bytes ? textFromField(*bytes) : std::nullopt).value_or("UNKNOWN_PLATFORM");
}

AVB17221AEMModelMaker::StringReference AVB17221AEMModelMaker::addLocalizedString(OptionalString text) {
  if (stringsOffset_ > StringReference::kMaximumOffset) return {};
  if (strings_.empty() || stringsIndex_ == 0) strings_.push_back(std::make_shared<AVB17221AEMStrings>());
  strings_.back()->setString(std::move(text), stringsIndex_);

  const StringReference reference(stringsOffset_, stringsIndex_);
  if (++stringsIndex_ == AVB17221AEMStrings::kStringCount) {
    stringsIndex_ = 0;
    ++stringsOffset_;
  }
  return reference;
}

void AVB17221AEMModelMaker::addVendorAndModelToStrings() {
  addLocalizedString(vendorName_);
  addLocalizedString(modelName_);
}

void AVB17221AEMModelMaker::resetLocalizedStrings() {
  strings_.clear();
  stringsIndex_ = 0;
  stringsOffset_ = 0;
}

OptionalString AVB17221AEMModelMaker::stringWithLocalizedDescription(StringReference reference) const {
  if (reference.offset() >= strings_.size()) return std::nullopt;
  return strings_[reference.offset()]->stringAtIndex(reference.index());
}

std::shared_ptr<AVB17221AEMEntity> AVB17221AEMModelMaker::entity() const {
  auto entity = std::make_shared<AVB17221AEMEntity>();
  entity->setEntityID(AVBNullEUI64);
  entity->setEntityModelID(AVBNullEUI64);
  entity->setAEMSupported(true);
  entity->setGPTPSupported(true);
  entity->setClassASupported(true);
  entity->setEntityName(host::name());
  entity->setFirmwareVersion(host::operatingSystemVersion());
  entity->setVendorNameString({0, 0});
  entity->setModelNameString({0, 1});
  return entity;
}

std::shared_ptr<AVB17221AEMLocale> AVB17221AEMModelMaker::locale() const {
  return localeWithIdentitfier(preferredLanguages().front());
}

std::shared_ptr<AVB17221AEMLocale> AVB17221AEMModelMaker::localeWithIdentitfier(std::string identifier) const {
  auto locale = std::make_shared<AVB17221AEMLocale>();
  locale->setLocaleIdentifier(std::move(identifier));
  locale->setStrings(strings_);
  for (const auto& strings : strings_) strings->setParent(locale);
  return locale;
}

std::shared_ptr<AVB17221AEMMemoryObjectData> AVB17221AEMModelMaker::memoryObjectWithData(std::optional<Bytes> data) {
  if (!data) return nullptr;
  auto object = std::make_shared<AVB17221AEMMemoryObjectData>();
  object->setMaximumLength(data->size());
  object->setLength(data->size());
  object->setData(std::move(data));
  return object;
}

std::shared_ptr<AVB17221AEMMemoryObjectData> AVB17221AEMModelMaker::memoryObjectWithImage(std::optional<Bytes> png) {
  return png && isPNG(*png) ? memoryObjectWithData(std::move(png)) : nullptr;
}

std::shared_ptr<AVB17221AEMMemoryObjectData> AVB17221AEMModelMaker::memoryObjectWithVarnuLogo() {
  auto png = logos().vendor.value();
  return png ? logo(std::move(png), MemoryObjectType::PNGManufacturer, "Vendor Logo") : nullptr;
}

std::shared_ptr<AVB17221AEMMemoryObjectData> AVB17221AEMModelMaker::memoryObjectWithDeviceLogo() {
  return logo(logos().device.value(), MemoryObjectType::PNGEntity, "Entity Representation");
}

std::shared_ptr<AVB17221AEMMemoryObjectData> AVB17221AEMModelMaker::logo(std::optional<Bytes> png,
                                                                         MemoryObjectType type,
                                                                         const char* description) {
  const StringReference reference = addLocalizedString(description);
  auto object = memoryObjectWithImage(std::move(png));
  if (!object) return nullptr;
  object->setMemoryObjectType(type);
  object->setTargetDescriptorType(DescriptorType::Entity);
  object->setLocalizedDescription(reference);
  return object;
}

void AVB17221AEMModelMaker::addLogos(const Configuration& configuration) {
  const auto device = memoryObjectWithDeviceLogo();
  const auto vendor = memoryObjectWithVarnuLogo();
  if (device && vendor) vendor->setStartAddress(device->startAddress() + device->maximumLength());

  std::vector<std::shared_ptr<AVB17221AEMMemoryObject>> objects{vendor, device};
  std::erase(objects, nullptr);
  for (const auto& object : objects) object->setParent(configuration);
  configuration->setMemoryObjects(std::move(objects));
}

std::shared_ptr<AVB17221AEMAVBInterface> AVB17221AEMModelMaker::addInterface(const Configuration& configuration,
                                                                             AVBInterface& interface) {
  auto descriptor = interface.avbInterfaceDescriptor();
  descriptor->setParent(configuration);
  descriptor->setLocalizedDescription(addLocalizedString(interface.interfaceName()));
  configuration->setAvbInterfaces({descriptor});
  return descriptor;
}

void AVB17221AEMModelMaker::addLocale(const Configuration& configuration) const {
  const auto only = locale();
  only->setParent(configuration);
  configuration->setLocalizations({only});
}

}  // namespace kelvane
