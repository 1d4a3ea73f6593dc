#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kelvane/interface/mac_address.h"
#include "kelvane/model/core/advertised_properties.h"
#include "kelvane/platform/bits.h"
#include "kelvane/platform/list.h"
#include "kelvane/platform/observable.h"
#include "kelvane/platform/queue.h"
#include "kelvane/platform/registry.h"

namespace kelvane {

class AVB17221EntityDiscovery;

/// The bits of the mask that says which properties of an entity record have changed.
struct AVB17221EntityPropertyChanged {
  enum : std::uint32_t {
    kTimeToLive = 0x1,
    kEntityID = 0x2,
    kEntityModelID = 0xC,
    kEntityCapabilities = 0x10,
    kTalkerStreamSources = 0x20,
    kTalkerCapabilities = 0x40,
    kListenerStreamSinks = 0x80,
    kListenerCapabilities = 0x100,
    kControllerCapabilities = 0x200,
    kAvailableIndex = 0x400,
    kGPTPGrandmasterID = 0x800,
    kMACAddresses = 0x1000,
    kAssociationID = 0x8000,
    kIdentifyControlIndex = 0x20000,
    kInterfaceIndex = 0x40000,
    kGPTPDomainNumber = 0x80000,
  };
};

/// Whoever advertises a local entity, and wants to hear what the driver changes in it.
class AVB17221EntityPublisher {
 public:
  virtual ~AVB17221EntityPublisher() = default;

  /// The record has read its service again. The mask, of `AVB17221EntityPropertyChanged` bits, may be 0.
  virtual void didUpdateProperites(std::uint32_t changedProperties) = 0;
};

/// The ADP record of an entity: one heard on the network, or one that this host advertises.
///
/// Entity discovery makes a record for each entity it sees and keeps it current. To advertise an entity, fill one in
/// (`std::make_shared<AVB17221Entity>()`) and pass it to `AVB17221EntityDiscovery::addLocalEntity`. Any thread may
/// read, write and observe its properties.
class AVB17221Entity : public AdvertisedProperties<Observable>, public std::enable_shared_from_this<AVB17221Entity> {
 public:
  /// Every field zero.
  AVB17221Entity() = default;

  /// The record of one of the driver's entity services. Given a queue, it follows the service's changes there.
  /// For the library's own use.
  static std::shared_ptr<AVB17221Entity> entityWithService(const ServiceHandle& service, std::optional<Queue> queue);

  /// Ties a local record that has been added to entity discovery to the driver's service for it, so that it follows
  /// the service's changes on `queue` and tells its publisher; without a queue, unties it. True if it is now tied.
  /// The record must live in a `shared_ptr`. For the library's own use.
  bool registerForChangeNotificationsWithNotificationPort(const std::optional<Queue>& queue);

  /// An indented text of an entity service's properties.
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

  std::string description() const;

  /// Whether this host advertises the entity.
  bool isLocalEntity() const { return get(localEntity_); }
  void setLocalEntity(bool local) { set(localEntity_, local); }

  /// How long an advertisement stays valid, in seconds: 2 to 62, in steps of 2.
  std::uint8_t timeToLive() const { return get(timeToLive_); }
  void setTimeToLive(std::uint8_t value) { set(timeToLive_, value); }
  /// What `availableIndex` was before the driver last changed it. Greater than it after the entity has restarted.
  std::uint32_t lastAvailableIndex() const { return get(lastAvailableIndex_); }
  void setLastAvailableIndex(std::uint32_t value) { set(lastAvailableIndex_, value); }
  std::uint64_t gPTPGrandmasterID() const { return get(gPTPGrandmasterID_); }
  void setGPTPGrandmasterID(std::uint64_t value) { set(gPTPGrandmasterID_, value); }
  std::uint8_t gPTPDomainNumber() const { return get(gPTPDomainNumber_); }
  void setGPTPDomainNumber(std::uint8_t value) { set(gPTPDomainNumber_, value); }
  std::uint16_t identifyControlIndex() const { return get(identifyControlIndex_); }
  void setIdentifyControlIndex(std::uint16_t value) { set(identifyControlIndex_, value); }
  std::uint16_t interfaceIndex() const { return get(interfaceIndex_); }
  void setInterfaceIndex(std::uint16_t value) { set(interfaceIndex_, value); }

  /// Where the entity has been heard from. Commands go to the first.
  List<AVBMACAddress> macAddresses() const { return get(macAddresses_); }
  void setMacAddresses(List<AVBMACAddress> addresses) { set(macAddresses_, std::move(addresses)); }

  /// The service that made the record. Not owned.
  std::shared_ptr<AVB17221EntityDiscovery> entityDiscovery() const { return get(entityDiscovery_).lock(); }
  void setEntityDiscovery(std::weak_ptr<AVB17221EntityDiscovery> discovery) {
    set(entityDiscovery_, std::move(discovery));
  }

  /// Not owned.
  std::shared_ptr<AVB17221EntityPublisher> entityPublisher() const { return get(entityPublisher_).lock(); }
  void setEntityPublisher(std::weak_ptr<AVB17221EntityPublisher> publisher) {
    set(entityPublisher_, std::move(publisher));
  }

  // Older names.
  std::uint64_t guid() const { return entityID(); }
  void setGuid(std::uint64_t value) { setEntityID(value); }
  std::uint64_t asGrandmasterID() const { return gPTPGrandmasterID(); }
  void setAsGrandmasterID(std::uint64_t value) { setGPTPGrandmasterID(value); }

  // The halves of `entityModelID`.
  std::uint32_t vendorID() const { return VendorID::of(entityModelID()); }
  void setVendorID(std::uint32_t value) { setBits<VendorID>(entityModelID_, value); }
  std::uint32_t modelID() const { return ModelID::of(entityModelID()); }
  void setModelID(std::uint32_t value) { setBits<ModelID>(entityModelID_, value); }

 private:
  friend AVB17221EntityDiscovery;

  using VendorID = BitField<std::uint32_t, 63, 32>;
  using ModelID = BitField<std::uint32_t, 31, 0>;

  // The service that the record mirrors.
  struct Tie {
    ServiceHandle service;
    std::optional<Queue> queue;
    Notification interest;
  };

  Tie follow(ServiceHandle service, std::optional<Queue> queue);
  void untie();
  std::uint32_t updateProperties(const ServiceHandle& service);
  void registryPropertyChanged(const ServiceHandle& service);

  // Guarded by `Observable`.
  bool localEntity_ = false;
  std::uint8_t timeToLive_ = 0;
  std::uint32_t lastAvailableIndex_ = 0;
  std::uint64_t gPTPGrandmasterID_ = 0;
  std::uint8_t gPTPDomainNumber_ = 0;
  std::uint16_t identifyControlIndex_ = 0;
  std::uint16_t interfaceIndex_ = 0;
  List<AVBMACAddress> macAddresses_;
  std::weak_ptr<AVB17221EntityDiscovery> entityDiscovery_;
  std::weak_ptr<AVB17221EntityPublisher> entityPublisher_;

  std::mutex tieMutex_;  // Guards `tie_`.
  Tie tie_;
};

}  // namespace kelvane
