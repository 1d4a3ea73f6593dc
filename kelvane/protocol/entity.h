#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kelvane/interface/mac_address.h"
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
class AVB17221Entity : public Observable, public std::enable_shared_from_this<AVB17221Entity> {
 public:
  /// Every field zero.
  AVB17221Entity() = default;

  /// The record of one of the driver's entity services. Given a queue, it follows the service's changes there.
  /// For the library's own use.
  static std::shared_ptr<AVB17221Entity> entityWithService(ServiceHandle service, std::optional<Queue> queue);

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
  std::uint64_t entityID() const { return get(entityID_); }
  void setEntityID(std::uint64_t value) { set(entityID_, value); }
  std::uint64_t entityModelID() const { return get(entityModelID_); }
  void setEntityModelID(std::uint64_t value) { set(entityModelID_, value); }
  std::uint32_t entityCapabilities() const { return get(entityCapabilities_); }
  void setEntityCapabilities(std::uint32_t value) { set(entityCapabilities_, value); }
  std::uint16_t talkerStreamSources() const { return get(talkerStreamSources_); }
  void setTalkerStreamSources(std::uint16_t value) { set(talkerStreamSources_, value); }
  std::uint16_t talkerCapabilities() const { return get(talkerCapabilities_); }
  void setTalkerCapabilities(std::uint16_t value) { set(talkerCapabilities_, value); }
  std::uint16_t listenerStreamSinks() const { return get(listenerStreamSinks_); }
  void setListenerStreamSinks(std::uint16_t value) { set(listenerStreamSinks_, value); }
  std::uint16_t listenerCapabilities() const { return get(listenerCapabilities_); }
  void setListenerCapabilities(std::uint16_t value) { set(listenerCapabilities_, value); }
  std::uint32_t controllerCapabilities() const { return get(controllerCapabilities_); }
  void setControllerCapabilities(std::uint32_t value) { set(controllerCapabilities_, value); }
  std::uint32_t availableIndex() const { return get(availableIndex_); }
  void setAvailableIndex(std::uint32_t value) { set(availableIndex_, value); }
  /// What `availableIndex` was before the driver last changed it. Greater than it after the entity has restarted.
  std::uint32_t lastAvailableIndex() const { return get(lastAvailableIndex_); }
  void setLastAvailableIndex(std::uint32_t value) { set(lastAvailableIndex_, value); }
  std::uint64_t gPTPGrandmasterID() const { return get(gPTPGrandmasterID_); }
  void setGPTPGrandmasterID(std::uint64_t value) { set(gPTPGrandmasterID_, value); }
  std::uint8_t gPTPDomainNumber() const { return get(gPTPDomainNumber_); }
  void setGPTPDomainNumber(std::uint8_t value) { set(gPTPDomainNumber_, value); }
  std::uint64_t associationID() const { return get(associationID_); }
  void setAssociationID(std::uint64_t value) { set(associationID_, value); }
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

  bool isDynamicEntityID() const { return Dynamic::of(entityID()); }
  bool isDynamicEntityModelID() const { return Dynamic::of(entityModelID()); }

  // The bits of `entityCapabilities`.
  bool isEfuMode() const { return Flag<0>::of(entityCapabilities()); }
  void setEfuMode(bool on) { setBits<Flag<0>>(entityCapabilities_, on); }
  bool isAddressAccessSupported() const { return Flag<1>::of(entityCapabilities()); }
  void setAddressAccessSupported(bool on) { setBits<Flag<1>>(entityCapabilities_, on); }
  bool isGatewayEntity() const { return Flag<2>::of(entityCapabilities()); }
  void setGatewayEntity(bool on) { setBits<Flag<2>>(entityCapabilities_, on); }
  bool isAEMSupported() const { return Flag<3>::of(entityCapabilities()); }
  void setAEMSupported(bool on) { setBits<Flag<3>>(entityCapabilities_, on); }
  bool isLegacyAVCSupported() const { return Flag<4>::of(entityCapabilities()); }
  void setLegacyAVCSupported(bool on) { setBits<Flag<4>>(entityCapabilities_, on); }
  bool isAssociationIDSupported() const { return Flag<5>::of(entityCapabilities()); }
  void setAssociationIDSupported(bool on) { setBits<Flag<5>>(entityCapabilities_, on); }
  bool isAssociationIDValid() const { return Flag<6>::of(entityCapabilities()); }
  void setAssociationIDValid(bool on) { setBits<Flag<6>>(entityCapabilities_, on); }
  bool isVendorUniqueSupported() const { return Flag<7>::of(entityCapabilities()); }
  void setVendorUniqueSupported(bool on) { setBits<Flag<7>>(entityCapabilities_, on); }
  bool isClassASupported() const { return Flag<8>::of(entityCapabilities()); }
  void setClassASupported(bool on) { setBits<Flag<8>>(entityCapabilities_, on); }
  bool isClassBSupported() const { return Flag<9>::of(entityCapabilities()); }
  void setClassBSupported(bool on) { setBits<Flag<9>>(entityCapabilities_, on); }
  bool isGPTPSupported() const { return Flag<10>::of(entityCapabilities()); }
  void setGPTPSupported(bool on) { setBits<Flag<10>>(entityCapabilities_, on); }
  bool isAuthenticationSupported() const { return Flag<11>::of(entityCapabilities()); }
  void setAuthenticationSupported(bool on) { setBits<Flag<11>>(entityCapabilities_, on); }
  bool isAuthenticationRequired() const { return Flag<12>::of(entityCapabilities()); }
  void setAuthenticationRequired(bool on) { setBits<Flag<12>>(entityCapabilities_, on); }
  bool isPersistentAcquireSupported() const { return Flag<13>::of(entityCapabilities()); }
  void setPersistentAcquireSupported(bool on) { setBits<Flag<13>>(entityCapabilities_, on); }
  bool isIdentifyControlIndexValid() const { return Flag<14>::of(entityCapabilities()); }
  void setIdentifyControlIndexValid(bool on) { setBits<Flag<14>>(entityCapabilities_, on); }
  bool isInterfaceIndexValid() const { return Flag<15>::of(entityCapabilities()); }
  void setInterfaceIndexValid(bool on) { setBits<Flag<15>>(entityCapabilities_, on); }
  bool generalControllerIgnore() const { return Flag<16>::of(entityCapabilities()); }
  void setGeneralControllerIgnore(bool on) { setBits<Flag<16>>(entityCapabilities_, on); }
  bool isEntityNotReady() const { return Flag<17>::of(entityCapabilities()); }
  void setEntityNotReady(bool on) { setBits<Flag<17>>(entityCapabilities_, on); }

  // The bits of `talkerCapabilities`.
  bool isTalkerImplemented() const { return Flag<0>::of(talkerCapabilities()); }
  void setTalkerImplemented(bool on) { setBits<Flag<0>>(talkerCapabilities_, on); }
  bool isOtherSource() const { return Flag<9>::of(talkerCapabilities()); }
  void setOtherSource(bool on) { setBits<Flag<9>>(talkerCapabilities_, on); }
  bool isControlSource() const { return Flag<10>::of(talkerCapabilities()); }
  void setControlSource(bool on) { setBits<Flag<10>>(talkerCapabilities_, on); }
  bool isMediaClockSource() const { return Flag<11>::of(talkerCapabilities()); }
  void setMediaClockSource(bool on) { setBits<Flag<11>>(talkerCapabilities_, on); }
  bool isSmpteSource() const { return Flag<12>::of(talkerCapabilities()); }
  void setSmpteSource(bool on) { setBits<Flag<12>>(talkerCapabilities_, on); }
  bool isMidiSource() const { return Flag<13>::of(talkerCapabilities()); }
  void setMidiSource(bool on) { setBits<Flag<13>>(talkerCapabilities_, on); }
  bool isAudioSource() const { return Flag<14>::of(talkerCapabilities()); }
  void setAudioSource(bool on) { setBits<Flag<14>>(talkerCapabilities_, on); }
  bool isVideoSource() const { return Flag<15>::of(talkerCapabilities()); }
  void setVideoSource(bool on) { setBits<Flag<15>>(talkerCapabilities_, on); }

  // The bits of `listenerCapabilities`.
  bool isListenerImplemented() const { return Flag<0>::of(listenerCapabilities()); }
  void setListenerImplemented(bool on) { setBits<Flag<0>>(listenerCapabilities_, on); }
  bool isOtherSink() const { return Flag<9>::of(listenerCapabilities()); }
  void setOtherSink(bool on) { setBits<Flag<9>>(listenerCapabilities_, on); }
  bool isControlSink() const { return Flag<10>::of(listenerCapabilities()); }
  void setControlSink(bool on) { setBits<Flag<10>>(listenerCapabilities_, on); }
  bool isMediaClockSink() const { return Flag<11>::of(listenerCapabilities()); }
  void setMediaClockSink(bool on) { setBits<Flag<11>>(listenerCapabilities_, on); }
  bool isSmpteSink() const { return Flag<12>::of(listenerCapabilities()); }
  void setSmpteSink(bool on) { setBits<Flag<12>>(listenerCapabilities_, on); }
  bool isMidiSink() const { return Flag<13>::of(listenerCapabilities()); }
  void setMidiSink(bool on) { setBits<Flag<13>>(listenerCapabilities_, on); }
  bool isAudioSink() const { return Flag<14>::of(listenerCapabilities()); }
  void setAudioSink(bool on) { setBits<Flag<14>>(listenerCapabilities_, on); }
  bool isVideoSink() const { return Flag<15>::of(listenerCapabilities()); }
  void setVideoSink(bool on) { setBits<Flag<15>>(listenerCapabilities_, on); }

  // The bit of `controllerCapabilities`.
  bool isControllerImplemented() const { return Flag<0>::of(controllerCapabilities()); }
  void setControllerImplemented(bool on) { setBits<Flag<0>>(controllerCapabilities_, on); }

 private:
  friend AVB17221EntityDiscovery;

  using VendorID = BitField<std::uint32_t, 63, 32>;
  using ModelID = BitField<std::uint32_t, 31, 0>;
  using Dynamic = Flag<56>;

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
  std::uint64_t entityID_ = 0;
  std::uint64_t entityModelID_ = 0;
  std::uint32_t entityCapabilities_ = 0;
  std::uint16_t talkerStreamSources_ = 0;
  std::uint16_t talkerCapabilities_ = 0;
  std::uint16_t listenerStreamSinks_ = 0;
  std::uint16_t listenerCapabilities_ = 0;
  std::uint32_t controllerCapabilities_ = 0;
  std::uint32_t availableIndex_ = 0;
  std::uint32_t lastAvailableIndex_ = 0;
  std::uint64_t gPTPGrandmasterID_ = 0;
  std::uint8_t gPTPDomainNumber_ = 0;
  std::uint64_t associationID_ = 0;
  std::uint16_t identifyControlIndex_ = 0;
  std::uint16_t interfaceIndex_ = 0;
  List<AVBMACAddress> macAddresses_;
  std::weak_ptr<AVB17221EntityDiscovery> entityDiscovery_;
  std::weak_ptr<AVB17221EntityPublisher> entityPublisher_;

  std::mutex tieMutex_;  // Guards `tie_`.
  Tie tie_;
};

}  // namespace kelvane
