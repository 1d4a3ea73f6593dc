#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvane/model/core/entity.h"
#include "kelvane/model/core/locale.h"
#include "kelvane/model/core/memory_object.h"

namespace kelvane {

/// Helps to build an entity model in code: it collects the model's localized strings, and makes the descriptors that
/// every model needs. A maker is for one thread at a time.
///
///     AVB17221AEMModelMaker maker;
///     auto entity = maker.entity();
///     maker.addVendorAndModelToStrings();
///     configuration->setLocalizedDescription(maker.addLocalizedString("Stereo"));
///     auto locale = maker.locale();  // After the last string.
class AVB17221AEMModelMaker {
 public:
  using StringReference = AVB17221AEMLocalizedStringReference;

  static constexpr std::string_view kDefaultVendorName = "Varnu Inc.";

  AVB17221AEMModelMaker() = default;
  AVB17221AEMModelMaker(const AVB17221AEMModelMaker&) = delete;
  AVB17221AEMModelMaker& operator=(const AVB17221AEMModelMaker&) = delete;
  virtual ~AVB17221AEMModelMaker() = default;

  /// The PNG files that every maker of the process uses as logos from now on; there are none at first. Any thread may
  /// set them.
  static void setVendorLogo(std::optional<Bytes> png);
  static void setDeviceLogo(std::optional<Bytes> png);

  /// The host's product name; "NO_PLATFORM" or "UNKNOWN_PLATFORM" if there is no such device, or it has no name.
  static std::string systemModelID();

  const std::string& vendorName() const { return vendorName_; }
  void setVendorName(std::string name) { vendorName_ = std::move(name); }
  const std::string& modelName() const { return modelName_; }
  void setModelName(std::string name) { modelName_ = std::move(name); }

  // Strings

  /// The reference that the next string gets. The index is from 0 to 6.
  std::uint8_t stringsIndex() const { return stringsIndex_; }
  void setStringsIndex(std::uint8_t index) { stringsIndex_ = index; }
  std::uint16_t stringsOffset() const { return stringsOffset_; }
  void setStringsOffset(std::uint16_t offset) { stringsOffset_ = offset; }

  /// Gives `text`, even an absent one, the next place. Once the references have run out, it is dropped and the result
  /// names no string.
  StringReference addLocalizedString(OptionalString text);

  /// As the first strings, these two are the ones that `entity` refers to.
  void addVendorAndModelToStrings();

  /// Starts afresh, for another model or configuration. Locales already made keep their strings.
  void resetLocalizedStrings();

  OptionalString stringWithLocalizedDescription(StringReference reference) const;

  // Descriptors. Each is new, and has no parent yet.

  /// An ENTITY named after the host, without IDs or configurations.
  std::shared_ptr<AVB17221AEMEntity> entity() const;

  /// A LOCALE, for the user's language or the one given, which shares the STRINGS started so far and is their parent.
  std::shared_ptr<AVB17221AEMLocale> locale() const;
  std::shared_ptr<AVB17221AEMLocale> localeWithIdentitfier(std::string identifier) const;

  /// A MEMORY_OBJECT at address 0 that `data` fills; null without data.
  static std::shared_ptr<AVB17221AEMMemoryObjectData> memoryObjectWithData(std::optional<Bytes> data);

  /// The same, and null too unless `png` is a PNG file.
  static std::shared_ptr<AVB17221AEMMemoryObjectData> memoryObjectWithImage(std::optional<Bytes> png);

  /// The entity's logos, both at address 0; null without a usable image. The vendor logo's description is added to
  /// the strings if there is an image of any kind, and the device logo's always.
  std::shared_ptr<AVB17221AEMMemoryObjectData> memoryObjectWithVarnuLogo();
  std::shared_ptr<AVB17221AEMMemoryObjectData> memoryObjectWithDeviceLogo();

 protected:
  using Configuration = std::shared_ptr<AVB17221AEMConfiguration>;

  /// A new descriptor below `parent`, which the caller has yet to put in one of its lists.
  template <class T, class... Arguments>
  static std::shared_ptr<T> childOf(const std::shared_ptr<AVB17221AEMModelObject>& parent, Arguments... arguments) {
    auto child = std::make_shared<T>(arguments...);
    child->setParent(parent);
    return child;
  }

  // Each of these fills one list of a configuration, and adds the strings that it needs.

  /// The logos that exist, the vendor's first in the list and second in the address space.
  void addLogos(const Configuration& configuration);
  std::shared_ptr<AVB17221AEMAVBInterface> addInterface(const Configuration& configuration, AVBInterface& interface);
  void addLocale(const Configuration& configuration) const;

 private:
  std::shared_ptr<AVB17221AEMMemoryObjectData> logo(std::optional<Bytes> png, MemoryObjectType type,
                                                    const char* description);

  std::vector<std::shared_ptr<AVB17221AEMStrings>> strings_;  // The last takes the next string.
  std::uint8_t stringsIndex_ = 0;
  std::uint16_t stringsOffset_ = 0;
  std::string vendorName_{kDefaultVendorName};
  std::string modelName_ = systemModelID();
};

}  // namespace kelvane
