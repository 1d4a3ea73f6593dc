#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/platform/error.h"
#include "kelvane/platform/managed.h"
#include "kelvane/platform/registry.h"

// The host's view of gPTP. The library runs no gPTP itself: while linuxptp's ptp4l answers on its management socket
// the values are ptp4l's, and otherwise the domain runs free with this host as grandmaster. Everything here may be
// used from any thread.

namespace kelvane {

class CNgPTPDomain;

/// Hears of changes in the domain, on the domain's serial queue.
class CNClockClient {
 public:
  virtual ~CNClockClient() = default;
  virtual void didEndClockGrandmasterChangeForClock(CNgPTPDomain& /*clock*/) {}
  virtual void didChangeASCapable(bool /*asCapable*/, CNgPTPDomain& /*clock*/) {}
};

/// What is known of the link at one interface.
struct GPTPPortState {
  std::uint16_t portNumber = 1;
  bool asCapable = false;
  std::uint32_t propagationDelay = 0;  ///< Nanoseconds.
  std::uint64_t remoteClockIdentity = 0;
  std::uint16_t remotePortNumber = 0;

  bool operator==(const GPTPPortState&) const = default;
};

/// What is known of the domain.
struct GPTPState {
  std::uint64_t clockIdentity = 0;
  std::uint64_t grandmasterIdentity = 0;
  /// From the grandmaster to this host; when empty, just those two.
  std::vector<std::uint64_t> path;
  /// By interface name. A port that is not listed has the default state.
  std::map<std::string, GPTPPortState, std::less<>> ports;
};

class CNgPTPDomain {
 public:
  std::uint64_t clockIdentity() const;
  std::uint64_t grandmasterIdentity() const;
  /// The clock identities from the grandmaster to this host.
  std::vector<std::uint64_t> gptpPath() const;

  /// The client is not owned.
  void addClient(std::weak_ptr<CNClockClient> client);
  /// May be called while the client is being destroyed.
  void removeClient(const CNClockClient* client);

  /// Counted: the port's service exists from the first request until the last has been given back.
  Result<> addLinkLayerPortOnInterfaceNamed(std::string_view interfaceName);
  Result<> removeLinkLayerPortFromInterfaceNamed(std::string_view interfaceName);

  GPTPState state() const;
  /// Replaces the values and tells the clients what changed; for tests and simulations.
  void setState(const GPTPState& state);
  void setGrandmasterIdentity(std::uint64_t identity);
  void setPortState(std::string_view interfaceName, GPTPPortState port);

 private:
  friend class CNgPTPManager;
  friend class CNClockManager;
  struct Implementation;

  CNgPTPDomain();

  Implementation& implementation_;  // Never destroyed, like the domain.
};

class CNgPTPManager {
 public:
  static constexpr std::string_view kDefaultManagementSocketPath = "/var/run/ptp4l";

  static CNgPTPManager& sharedgPTPManager();

  CNgPTPDomain& systemDomain() { return domain_; }

  /// Where ptp4l is looked for; an empty path for nowhere. The first value is that of the environment variable
  /// KELVANE_PTP4L_SOCKET, or else the default. A process that lives on an `InMemoryNetwork` looks nowhere at first.
  void setManagementSocketPath(std::string path);

 private:
  CNgPTPManager() = default;

  CNgPTPDomain domain_;
};

class CNClockManager {
 public:
  static CNClockManager& sharedClockManager();

  /// Counted. ptp4l is followed while there is such a request or a link-layer port.
  Result<> addgPTPServices();
  Result<> removegPTPServices();

  [[nodiscard]] Result<std::uint64_t> nextAvailableDynamicClockID();
  Result<> releaseDynamicClockID(std::uint64_t clockID);

  /// Identifies the host's monotonic nanosecond clock.
  std::uint64_t monotonicClockIdentifier() const;

 private:
  CNClockManager() = default;
};

/// The link-layer port on one interface. Creation fails unless the domain has been asked for that port.
class CNgPTPEthernetPort : public Managed {
 public:
  CNgPTPEthernetPort(Key key, std::string interfaceName);
  static std::shared_ptr<CNgPTPEthernetPort> create(std::string interfaceName);

  static Plist ksregMatchingDictionaryForInterfaceName(std::string_view interfaceName);

  /// Describes the service of a port of any class.
  static std::string diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent);

  const std::string& interfaceName() const { return interfaceName_; }
  const ServiceHandle& service() const { return service_; }

  std::uint16_t portNumber() const { return state().portNumber; }
  bool isASCapable() const { return state().asCapable; }
  std::uint32_t propagationDelay() const { return state().propagationDelay; }
  std::uint64_t remoteClockIdentity() const { return state().remoteClockIdentity; }
  std::uint16_t remotePortNumber() const { return state().remotePortNumber; }

  /// From now on the values follow the domain's; until then they are those at creation.
  void startAutomaticPropertyUpdates();

 protected:
  bool startUp() override;

  /// Called on a queue of the port's own when its service has been terminated.
  virtual void serviceTerminated() {}

 private:
  GPTPPortState state() const;

  const std::string interfaceName_;
  ServiceHandle service_;  // Like the next two, fixed after `startUp`.
  GPTPPortState initialState_;
  Notification interest_;
  std::atomic<bool> updatesAutomatically_ = false;
};

}  // namespace kelvane
