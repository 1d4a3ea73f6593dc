#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kelvane/platform/driver/adapter.h"
#include "kelvane/platform/driver/adp_pdu.h"
#include "kelvane/platform/queue.h"

// The two halves of an ADP service. Each entity is published as a service below it. Both tables live on the adapter's
// queue and must be emptied there before they are destroyed.

namespace kelvane::driver {

inline constexpr MAC kADPMulticastAddress = 0x91E0'F001'0000;

KSReturn sendADP(const Adapter& adapter, const ADPPDU& pdu);

/// The entities that this interface advertises.
class LocalEntities {
 public:
  explicit LocalEntities(InterfaceService& parent) : parent_(parent) {}

  /// Advertises the entity at once, and then four times in each of its lifetimes.
  KSReturn add(const Advertisement& advertisement, const UserClient& owner);
  KSReturn changeGrandmaster(std::uint64_t entityID, std::uint64_t grandmasterID);
  KSReturn changeAssociationID(std::uint64_t entityID, std::uint64_t associationID, std::uint32_t entityCapabilities);

  /// Has the entity advertise, or all of them for ID 0.
  void answerDiscover(std::uint64_t entityID);

  // These announce the departure.
  KSReturn remove(std::uint64_t entityID);
  void removeAllOf(const UserClient& owner);
  void clear();

 private:
  struct Entity {
    Advertisement advertisement;  ///< As it will be sent next.
    const UserClient* owner = nullptr;
    std::shared_ptr<Service> service;
    TimePoint lastSent;
    TimePoint nextDue;
    Timer timer;
  };

  Plist propertiesOf(const Entity& entity) const;
  void advertise(Entity& entity);
  void advertiseSoon(Entity& entity);
  void schedule(Entity& entity, TimePoint due);

  InterfaceService& parent_;
  std::map<std::uint64_t, Entity> entities_;
};

/// The entities that others advertise, until they depart or their lifetime passes.
class RemoteEntities {
 public:
  // Beyond these, new entities are ignored; the known ones are unaffected. An entity counts until the clients have
  // heard of its departure, so no flood can outrun them either.
  static constexpr std::size_t kMaxEntities = 4096;
  static constexpr std::size_t kMaxEntitiesPerAddress = 2048;

  static constexpr std::size_t kMaxAddressesPerEntity = 8;

  explicit RemoteEntities(InterfaceService& parent);

  void available(const Advertisement& advertisement, MAC address);
  void departing(std::uint64_t entityID, MAC address);
  void clear() { entities_.clear(); }

 private:
  class Quota;

  // An entity with several ports on this network advertises from each, with an available index for each.
  struct Port {
    MAC address = 0;
    Advertisement advertisement;
    TimePoint expiry;
  };

  struct Entity {
    std::vector<Port> ports;  ///< The first speaks for the entity.
    std::shared_ptr<Service> service;
    Timer timer;
  };

  using Entities = std::unordered_map<std::uint64_t, Entity>;

  void refresh(Entities::iterator entry);
  void publish(Entity& entity);

  InterfaceService& parent_;
  const std::shared_ptr<Quota> quota_;
  Entities entities_;
  bool hasLoggedOverflow_ = false;
};

}  // namespace kelvane::driver
