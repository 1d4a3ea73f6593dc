#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "kelvane/platform/error.h"
#include "kelvane/platform/queue.h"
#include "kelvane/virtual/device_service.h"

// The clients of the device daemon. Any thread may use them. A request returns at once and reaches the daemon
// unchanged; its reply runs wherever and whenever the daemon calls it.

namespace kelvane {

/// The key of the model, as a property list, in a custom virtual audio entity's configuration.
inline constexpr std::string_view kEntityModelKey = "EntityModel";

/// The keys of the validator's messages in the user information of the error for a model that fails.
inline constexpr std::string_view kValidationErrorsKey = "ValidationErrors";
inline constexpr std::string_view kValidationWarningsKey = "ValidationWarnings";

/// A connection to the daemon, with the requests that both clients offer. It never reconnects.
class DeviceServiceClient {
 public:
  using Reply = ORLDeviceService::Reply;

  void addSimpleVirtualAudioOnInterface(const Plist& interface, const Reply& completion) const {
    send(&Service::addSimpleVirtualAudioOnInterface, interface, completion);
  }
  void removeSimpleVirtualAudioOnInterface(const Plist& interface, const Reply& completion) const {
    send(&Service::removeSimpleVirtualAudioOnInterface, interface, completion);
  }
  void getSimpleVirtualAudioInterfaceList(const Reply& reply) const {
    send(&Service::getSimpleVirtualAudioInterfaceList, reply);
  }

 protected:
  using Service = ORLDeviceService;

  explicit DeviceServiceClient(std::shared_ptr<Service> service) : service_(std::move(service)) {}

  template <class... Arguments>
  void send(void (Service::*operation)(const Arguments&...), const Arguments&... arguments) const {
    requests_.async([service = service_, operation, ... arguments = deliverable(arguments)] {
      (*service.*operation)(arguments...);
    });
  }

 private:
  // The daemon may always answer, whether or not the caller cares.
  static Reply deliverable(const Reply& reply) {
    return reply ? reply : [](const Plist&) {};
  }
  static Plist deliverable(const Plist& argument) { return argument; }

  std::shared_ptr<Service> service_;
  Queue requests_{"varnuco.Kelvane.DeviceServiceClient.requests"};
};

/// The client for simple virtual audio alone.
class AVBSimpleVirtualAudio final : public DeviceServiceClient {
 public:
  /// A new client; null if no daemon is published.
  static std::shared_ptr<AVBSimpleVirtualAudio> create();

  /// The process's shared client: what `create` gave on the first call, even if that was null.
  static std::shared_ptr<AVBSimpleVirtualAudio> simpleVirtualAudio();

 private:
  explicit AVBSimpleVirtualAudio(std::shared_ptr<Service> service) : DeviceServiceClient(std::move(service)) {}
};

/// The client for all that the daemon does.
class AVBAudioDeviceSharing final : public DeviceServiceClient {
 public:
  /// A new client; null if no daemon is published.
  static std::shared_ptr<AVBAudioDeviceSharing> create();

  /// The process's shared client: what `create` gave on the first call, even if that was null.
  static std::shared_ptr<AVBAudioDeviceSharing> audioDeviceSharing();

  // Capture devices shared on the network.
  void addVistalDevice(const Plist& device) const { send(&Service::addVistalDevice, device); }
  void removeVistalDevice(const Plist& device) const { send(&Service::removeVistalDevice, device); }
  void getVistalDeviceList(const Reply& reply) const { send(&Service::getVistalDeviceList, reply); }

  // Audio devices shared on the network.
  void addSondraDevice(const Plist& device) const { send(&Service::addSondraDevice, device); }
  void removeSondraDevice(const Plist& device) const { send(&Service::removeSondraDevice, device); }
  void getSondraDeviceList(const Reply& reply) const { send(&Service::getSondraDeviceList, reply); }

  /// Sends the request if the model under "EntityModel" in `config` passes validation, which runs on the caller's
  /// thread. Otherwise nothing is sent and `completion` is not called; the error's user information says why.
  [[nodiscard]] Result<> addCustomVirtualAudioEntityWithConfig(const Plist& config, const Plist& uid,
                                                               const Reply& completion) const;
  void addCustomVirtualAudioEntityInterfaceWithName(const Plist& name, const Plist& uid,
                                                    const Reply& completion) const {
    send(&Service::addCustomVirtualAudioEntityInterfaceWithName, name, uid, completion);
  }
  void removeCustomVirtualAudioEntityInterfaceWithName(const Plist& name, const Plist& uid,
                                                       const Reply& completion) const {
    send(&Service::removeCustomVirtualAudioEntityInterfaceWithName, name, uid, completion);
  }
  void getCustomVirtualAudioEntityConfigForUID(const Plist& uid, const Reply& reply) const {
    send(&Service::getCustomVirtualAudioEntityConfigForUID, uid, reply);
  }
  void getCustomVirtualAudioEntityUIDList(const Reply& reply) const {
    send(&Service::getCustomVirtualAudioEntityUIDList, reply);
  }

 private:
  explicit AVBAudioDeviceSharing(std::shared_ptr<Service> service) : DeviceServiceClient(std::move(service)) {}
};

}  // namespace kelvane
