#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/interface/interface_delegate.h"
#include "kelvane/interface/mac_address.h"
#include "kelvane/platform/managed.h"
#include "kelvane/platform/plist.h"
#include "kelvane/platform/queue.h"
#include "kelvane/platform/registry.h"

namespace kelvane {

class AVB17221AEMAVBInterface;
class ServiceSlot;
enum class ServiceSlotID;

/// One network interface, and the owner of its protocol services. `AVBEthernetInterface` and `AVBWiFiInterface` add
/// what depends on the hardware.
///
/// A new interface opens nothing. Each service is attached and created when its getter is first called, and is created
/// anew whenever the driver publishes it again after a termination. Releasing the interface detaches them all.
/// Every operation may be called from any thread.
class AVBInterface : public Managed {
 public:
  /// Throws `std::invalid_argument` if the name is empty.
  template <std::derived_from<AVBInterface> T = AVBInterface, class... Arguments>
  static std::shared_ptr<T> create(Arguments&&... arguments) {
    return make<T>(std::forward<Arguments>(arguments)...);
  }

  AVBInterface(Key key, std::string interfaceName);
  ~AVBInterface() override;

  const std::string& interfaceName() const { return interfaceName_; }

  /// Looked up until it has been found, and again once the interface it was found on has left the host: an interface of
  /// the same name that takes its place may have another. Meanwhile the last one found stands.
  std::optional<AVBMACAddress> macAddress() const;

  /// In bits per second; 0 when unknown.
  virtual std::uint64_t linkSpeed() const { return 0; }

  /// The nanoseconds that the longest frame takes at the link's speed, or at 100 Mbit/s when that is unknown.
  std::uint32_t maximumFrameTime() const;

  bool isStreamingCapable() const { return isAVBCapableInterfaceNamed(interfaceName_); }
  bool isStreamingEnabled() const { return isAVBEnabledOnInterfaceNamed(interfaceName_); }
  std::string localizedDisplayName() const { return localizedDisplayNameForInterfaceNamed(interfaceName_); }

  /// A new AVB_INTERFACE descriptor for this interface. Creates the link-layer port if need be.
  std::shared_ptr<AVB17221AEMAVBInterface> avbInterfaceDescriptor();

  std::string description() const;

  // The services. A getter that has to create its service does so on that service's queue and announces it before it
  // returns. If the driver does not publish the service, the first call blocks for 5 s and gives null. Once the
  // interface itself has gone, every call that finds no service gives null at once.
  std::shared_ptr<AVBInterfaceStreamingManager> streamingManager();
  std::shared_ptr<AVBMVRP> mvrp();
  std::shared_ptr<AVBMSRPDomain> msrpDomain();
  std::shared_ptr<AVBMSRPListener> msrpListener();
  std::shared_ptr<AVBMSRPTalker> msrpTalker();
  std::shared_ptr<AVB17221EntityDiscovery> entityDiscovery();
  std::shared_ptr<AVBgPTPEthernetPort> linkLayerPort();
  std::shared_ptr<AVB17221AECPInterface> aecp();
  std::shared_ptr<AVB17221ACMPInterface> acmp();
  std::shared_ptr<AVB1722MAAP> maap();

  // How a service object reports that the driver has terminated its service. These return at once; the delegate is
  // told and the object dropped on the service's queue. A report from any but the current object is ignored.
  void interfaceStreamingManagerTerminated(std::shared_ptr<AVBInterfaceStreamingManager> service);
  void mvrpTerminated(std::shared_ptr<AVBMVRP> service);
  void msrpDomainTerminated(std::shared_ptr<AVBMSRPDomain> service);
  void msrpListenerTerminated(std::shared_ptr<AVBMSRPListener> service);
  void msrpTalkerTerminated(std::shared_ptr<AVBMSRPTalker> service);
  void entityDiscoveryTerminated(std::shared_ptr<AVB17221EntityDiscovery> service);
  void linkLayerPortTerminated(std::shared_ptr<AVBgPTPEthernetPort> service);
  void aecpTerminated(std::shared_ptr<AVB17221AECPInterface> service);
  void acmpTerminated(std::shared_ptr<AVB17221ACMPInterface> service);
  void maapTerminated(std::shared_ptr<AVB1722MAAP> service);

  /// Whether `discovery` is the entity discovery service that this interface holds now. Creates nothing.
  bool isInterfaceForEntityDiscovery(const AVB17221EntityDiscovery& discovery) const;

  /// Not owned.
  std::shared_ptr<AVBInterfaceDelegate> interfaceDelegate() const;
  void setInterfaceDelegate(std::weak_ptr<AVBInterfaceDelegate> delegate);

  /// Holds `entity`, and announces new services to it, until it is removed.
  void addVirtualEntity(std::shared_ptr<AVBInterfaceListener> entity);
  void removeVirtualEntity(const AVBInterfaceListener& entity);

  /// The serial queue of the interface's notifications, and of its entity discovery's.
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): startUp sets it before the object is handed out.
  const Queue& notificationQueue() const { return *notificationQueue_; }

  // The state of AV mode in the network configuration. An unknown interface is neither capable nor enabled.
  static bool isAVBCapableInterfaceNamed(std::string_view name);
  static bool isAVBEnabledOnInterfaceNamed(std::string_view name);

  /// Switch AV mode. True only if the change was set, committed and applied.
  static bool enableAVBOnInterfaceNamed(std::string_view name);
  static bool disableAVBOnInterfaceNamed(std::string_view name);

  /// The name for people, or else `name` itself.
  static std::string localizedDisplayNameForInterfaceNamed(std::string_view name);

  /// The entity ID of this host; 0 without the driver. `myGUID` is its older name.
  static std::uint64_t myEntityID();
  static std::uint64_t myGUID() { return myEntityID(); }

  // Each kind of interface answers these for itself. This class knows no hardware and finds nothing.
  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view /*name*/) { return {}; }
  static Plist ksregMatchingDictionaryForNetworkController() { return {}; }
  static std::vector<std::string> supportedInterfaces() { return {}; }
  static std::vector<std::string> allInterfaces() { return {}; }
  static std::optional<AVBMACAddress> macAddressForInterfaceNamed(std::string_view /*name*/) { return std::nullopt; }

  // Indented texts of the registry below an interface, its time-sync adapter and the adapter's realtime queues.
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);
  static std::string diagnosticDescriptionForAdapterService(const ServiceHandle& service, std::string_view indent);
  static std::string diagnosticDescriptionForReceiveQueueService(const ServiceHandle& service, std::string_view indent);
  static std::string diagnosticDescriptionForTransmitQueueService(const ServiceHandle& service,
                                                                  std::string_view indent);

 protected:
  bool startUp() override;
  void shutDown() override;

  /// An address and the registry entry that it was read from, whose termination makes it stale.
  struct FoundAddress {
    AVBMACAddress address;
    ServiceHandle source;
  };

  /// What `macAddressForInterfaceNamed` of the object's own class finds, and where.
  virtual std::optional<FoundAddress> lookUpMACAddress() const { return std::nullopt; }

  /// Whether the interface itself has left the host, so that none of its services can come back to this object.
  virtual bool isGone() const { return false; }

 private:
  friend ServiceSlot;

  Queue makeQueue(const char* role) const;
  ServiceSlot& slot(ServiceSlotID id) const;
  std::vector<std::shared_ptr<AVBInterfaceListener>> virtualEntities() const;

  const std::string interfaceName_;

  // Written only while starting up.
  std::vector<std::unique_ptr<ServiceSlot>> slots_;
  std::optional<Queue> notificationQueue_;

  mutable std::mutex mutex_;  // Guards the rest.
  mutable std::optional<FoundAddress> macAddress_;
  std::weak_ptr<AVBInterfaceDelegate> delegate_;
  std::vector<std::shared_ptr<AVBInterfaceListener>> virtualEntities_;
};

}  // namespace kelvane
