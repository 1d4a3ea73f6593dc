#pragma once

#include <functional>
#include <string_view>

#include "kelvane/platform/local_services.h"
#include "kelvane/platform/plist.h"

namespace kelvane {

/// The protocol of the device daemon, which is not part of this library. Whatever plays it implements this class and
/// calls `publishLocalService(ORLDeviceService::kName, ...)`; what arguments and replies hold is its affair.
///
/// The requests of one client arrive one at a time and in order, on a queue of that client's.
class ORLDeviceService : public LocalService {
 public:
  static constexpr std::string_view kName = "varnuco.orlend";

  /// May be copied, and called later from any thread.
  using Reply = std::function<void(const Plist& answer)>;

  // Capture devices shared on the network.
  virtual void addVistalDevice(const Plist& device) = 0;
  virtual void removeVistalDevice(const Plist& device) = 0;
  virtual void getVistalDeviceList(const Reply& reply) = 0;

  // Audio devices shared on the network.
  virtual void addSondraDevice(const Plist& device) = 0;
  virtual void removeSondraDevice(const Plist& device) = 0;
  virtual void getSondraDeviceList(const Reply& reply) = 0;

  // Custom virtual audio entities, each known by a UID.
  virtual void addCustomVirtualAudioEntityWithConfig(const Plist& config, const Plist& uid,
                                                     const Reply& completion) = 0;
  virtual void addCustomVirtualAudioEntityInterfaceWithName(const Plist& name, const Plist& uid,
                                                            const Reply& completion) = 0;
  virtual void removeCustomVirtualAudioEntityInterfaceWithName(const Plist& name, const Plist& uid,
                                                               const Reply& completion) = 0;
  virtual void getCustomVirtualAudioEntityConfigForUID(const Plist& uid, const Reply& reply) = 0;
  virtual void getCustomVirtualAudioEntityUIDList(const Reply& reply) = 0;

  // Simple virtual audio.
  virtual void addSimpleVirtualAudioOnInterface(const Plist& interface, const Reply& completion) = 0;
  virtual void removeSimpleVirtualAudioOnInterface(const Plist& interface, const Reply& completion) = 0;
  virtual void getSimpleVirtualAudioInterfaceList(const Reply& reply) = 0;
};

}  // namespace kelvane
