#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/platform/bytes.h"
#include "kelvane/platform/clock.h"
#include "kelvane/platform/registry.h"

namespace kelvane {

/// A simulated LAN inside the process, for demonstrations and tests. It needs no privilege.
///
///     InMemoryNetwork network;
///     network.addInterface({.name = "mem0"});
///     network.addInterface({.name = "mem1"});
///
/// Its interfaces appear in the registry like any other and carry real Ethernet frames: unicast goes to the interface
/// with that address, multicast to those in the group. Delivery is asynchronous and on queues, so a `ManualClock`
/// governs it. Several networks may exist side by side. A process that makes one before it first uses the registry
/// never sees the host's own interfaces. Every operation may be called from any thread.
class InMemoryNetwork {
 public:
  enum class Kind { Ethernet, WiFi };

  struct Interface {
    std::string name;
    std::uint64_t macAddress = 0;  ///< 48 bits, the first byte highest; 0 for the next of 02:00:00:00:00:01 onwards.
    std::uint64_t linkSpeed = 1'000'000'000;
    Kind kind = Kind::Ethernet;
    bool avCapable = true;
    bool avEnabled = true;
    std::string displayName;
    std::optional<std::size_t> controlRingSize;  ///< Bytes in each AECP and ACMP ring, to make them wrap or fill.
  };

  /// What happens to each frame on its way to each interface. The chances are from 0 to 1.
  struct Conditions {
    double loss = 0;
    double duplication = 0;
    Duration delay{};
    Duration jitter{};  ///< A further delay of up to this much, which reorders frames.
    std::uint32_t seed = 1;
    /// Frames for which this answers true are lost too. It runs on the sender's thread and must not block.
    std::function<bool(ByteView frame)> drop;
  };

  /// A raw station. It sees every frame that anyone else sends, in order and untouched by the conditions.
  /// Frames are whole, from the destination address on, a VLAN tag included.
  class Tap {
   public:
    using Handler = std::function<void(ByteView frame)>;

    virtual ~Tap() = default;

    /// Sends `frame` as it is, without padding.
    virtual void send(ByteView frame) = 0;

    /// The frames seen since the last call; none if the tap has a handler.
    virtual std::vector<Bytes> take() = 0;
  };

  InMemoryNetwork();
  InMemoryNetwork(const InMemoryNetwork&) = delete;
  InMemoryNetwork& operator=(const InMemoryNetwork&) = delete;
  /// Removes the interfaces that are left.
  ~InMemoryNetwork();

  /// Returns the MAC address. Throws `std::invalid_argument` if the name is empty or taken.
  std::uint64_t addInterface(Interface interface);

  /// As if it were pulled out: its controller and all below are terminated, and nothing more is sent.
  void removeInterface(std::string_view name);

  /// Pulls the cable, or puts it back: the interface stays, but no frame leaves or reaches it.
  void setConnected(std::string_view name, bool connected);

  void setLinkSpeed(std::string_view name, std::uint64_t linkSpeed);

  void setConditions(Conditions conditions);

  /// `handler`, if given, runs on a serial queue of the tap's own, and never once the tap has been destroyed.
  [[nodiscard]] std::unique_ptr<Tap> addTap(Tap::Handler handler = {});

  /// Terminates the services of that class on that interface. False if there is none.
  bool terminateService(std::string_view interfaceName, std::string_view className);

  /// Publishes anew whatever is still asked for on that interface but has been terminated.
  void republishServices(std::string_view interfaceName);

 private:
  struct State;
  const std::unique_ptr<State> state_;
};

/// Makes the driver misbehave, for tests, until it is destroyed. One at a time.
class DriverFaults {
 public:
  enum class NubLoading {
    Allowed,
    ThroughLoader,  ///< The resources service answers `NotPrivileged`.
    Refused,        ///< Neither it nor the loader does anything.
  };

  /// Sees each call on any connection, on the caller's thread. A result is returned in place of making the call.
  using Interceptor =
      std::function<std::optional<KSReturn>(const ServiceHandle& service, std::uint32_t selector, Scalars inputs)>;

  DriverFaults() = default;
  DriverFaults(const DriverFaults&) = delete;
  DriverFaults& operator=(const DriverFaults&) = delete;
  /// Also brings back the nub and the resources service.
  ~DriverFaults();

  void intercept(Interceptor interceptor);

  /// Makes every attempt to map memory fail.
  void failMappings(bool fail);

  void setNubLoading(NubLoading loading);

  /// Terminates any service, the nub and the resources service included.
  void terminate(const ServiceHandle& service);

  /// Changes any service's property; null removes it.
  void setProperty(const ServiceHandle& service, std::string_view key, Plist value);

  /// Publishes a service that only holds properties, below `parent` or else at the top. `classes` are its class and
  /// then those that it is a kind of, and must be constants. It is terminated with this object.
  ServiceHandle publish(std::vector<std::string_view> classes, Plist properties, const ServiceHandle& parent = {});

 private:
  std::vector<ServiceHandle> published_;
};

}  // namespace kelvane
