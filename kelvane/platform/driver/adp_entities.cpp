#include "kelvane/platform/driver/adp_entities.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "kelvane/platform/abi/internal/adp.h"
#include "kelvane/platform/eui64.h"
#include "kelvane/platform/log.h"

namespace kelvane::driver {
namespace {

using namespace std::chrono_literals;
using namespace abi::adp;

constexpr int kAdvertisementsPerLifetime = 4;
constexpr Duration kShortestAdvertisingInterval = 1s;

// However many discovers arrive, an entity answers no more often than this.
constexpr Duration kAnswerHoldOff = 100ms;

bool isValidEntityID(std::uint64_t entityID) { return entityID != 0 && entityID != AVBNullEUI64; }

Duration lifetimeOf(const Advertisement& advertisement) {
  return std::chrono::seconds(representableTimeToLive(advertisement.timeToLive));
}

Plist entityProperties(const Advertisement& entity, Plist::Array addresses) {
  Plist properties;
  properties.set(kTimeToLiveKey, entity.timeToLive);
  properties.set(kEntityIDKey, entity.entityID);
  properties.set(kEntityModelIDKey, entity.entityModelID);
  properties.set(kEntityCapabilitiesKey, entity.entityCapabilities);
  properties.set(kTalkerStreamSourcesKey, entity.talkerStreamSources);
  properties.set(kTalkerCapabilitiesKey, entity.talkerCapabilities);
  properties.set(kListenerStreamSinksKey, entity.listenerStreamSinks);
  properties.set(kListenerCapabilitiesKey, entity.listenerCapabilities);
  properties.set(kControllerCapabilitiesKey, entity.controllerCapabilities);
  properties.set(kAvailableIndexKey, entity.availableIndex);
  properties.set(kGPTPGrandmasterIDKey, entity.gPTPGrandmasterID);
  properties.set(kGPTPDomainNumberKey, entity.gPTPDomainNumber);
  properties.set(kAssociationIDKey, entity.associationID);
  properties.set(kIdentifyControlIndexKey, entity.identifyControlIndex);
  properties.set(kInterfaceIndexKey, entity.interfaceIndex);
  properties.set(kMACAddressesKey, std::move(addresses));
  return properties;
}

}  // namespace

KSReturn sendADP(const Adapter& adapter, const ADPPDU& pdu) {
  const auto payload = pdu.encode();
  return adapter.send(
      OutgoingFrame{.destination = kADPMulticastAddress, .etherType = kEtherTypeAVTP, .payload = payload});
}

KSReturn LocalEntities::add(const Advertisement& advertisement, const UserClient& owner) {
  const std::uint64_t entityID = advertisement.entityID;
  if (!isValidEntityID(entityID) || entities_.contains(entityID)) return KSReturn::BadArgument;

  Entity& entity = entities_[entityID];
  entity.advertisement = advertisement;
  entity.owner = &owner;
  entity.service = Service::create(Service::Classes{kLocalEntityClass, kEntityClass}, propertiesOf(entity));
  entity.service->publish(parent_);
  advertise(entity);
  return KSReturn::Success;
}

KSReturn LocalEntities::changeGrandmaster(std::uint64_t entityID, std::uint64_t grandmasterID) {
  const auto entry = entities_.find(entityID);
  if (entry == entities_.end()) return KSReturn::NotFound;
  Entity& entity = entry->second;
  if (std::exchange(entity.advertisement.gPTPGrandmasterID, grandmasterID) != grandmasterID) advertise(entity);
  return KSReturn::Success;
}

KSReturn LocalEntities::changeAssociationID(std::uint64_t entityID, std::uint64_t associationID,
                                            std::uint32_t entityCapabilities) {
  const auto entry = entities_.find(entityID);
  if (entry == entities_.end()) return KSReturn::NotFound;
  Advertisement& advertisement = entry->second.advertisement;
  if (advertisement.associationID != associationID || advertisement.entityCapabilities != entityCapabilities) {
    advertisement.associationID = associationID;
    advertisement.entityCapabilities = entityCapabilities;
    advertise(entry->second);
  }
  return KSReturn::Success;
}

void LocalEntities::answerDiscover(std::uint64_t entityID) {
  if (entityID == kAllEntities) {
    for (auto& [id, entity] : entities_) advertiseSoon(entity);
  } else if (const auto entry = entities_.find(entityID); entry != entities_.end()) {
    advertiseSoon(entry->second);
  }
}

KSReturn LocalEntities::remove(std::uint64_t entityID) {
  const auto node = entities_.extract(entityID);
  if (!node) return KSReturn::NotFound;
  Advertisement farewell = node.mapped().advertisement;
  farewell.timeToLive = 0;
  farewell.availableIndex = 0;
  sendADP(parent_.adapter(), {ADPMessageType::EntityDeparting, farewell});
  node.mapped().service->terminate();
  return KSReturn::Success;
}

void LocalEntities::removeAllOf(const UserClient& owner) {
  for (auto entry = entities_.begin(); entry != entities_.end();) {
    const auto& [entityID, entity] = *entry++;
    if (entity.owner == &owner) remove(entityID);
  }
}

void LocalEntities::clear() {
  while (!entities_.empty()) remove(entities_.begin()->first);
}

Plist LocalEntities::propertiesOf(const Entity& entity) const {
  return entityProperties(entity.advertisement, {Plist(bytesOfMAC(parent_.adapter().macAddress()))});
}

// A frame that cannot be sent is as good as lost: the next one makes up for it.
void LocalEntities::advertise(Entity& entity) {
  entity.service->setProperties(propertiesOf(entity));
  sendADP(parent_.adapter(), {ADPMessageType::EntityAvailable, entity.advertisement});
  ++entity.advertisement.availableIndex;
  entity.lastSent = Clock::now();
  const Duration interval = lifetimeOf(entity.advertisement) / kAdvertisementsPerLifetime;
  schedule(entity, entity.lastSent + std::max(interval, kShortestAdvertisingInterval));
}

void LocalEntities::advertiseSoon(Entity& entity) {
  const TimePoint earliest = entity.lastSent + kAnswerHoldOff;
  if (earliest <= Clock::now()) {
    advertise(entity);
  } else if (earliest < entity.nextDue) {
    schedule(entity, earliest);
  }
}

void LocalEntities::schedule(Entity& entity, TimePoint due) {
  entity.nextDue = due;
  entity.timer.start(parent_.queue(), due - Clock::now(), [this, &entity] { advertise(entity); });
}

// Counts the services of remote entities for as long as anything, a queued notification included, holds them.
class RemoteEntities::Quota : public std::enable_shared_from_this<Quota> {
 public:
  std::shared_ptr<Service> makeService(MAC address, Plist properties) {
    return Service::create<CountedService>(shared_from_this(), address, std::move(properties));
  }

  bool hasRoomFor(MAC address) const {
    const std::lock_guard lock(mutex_);
    const auto entry = counts_.find(address);
    return total_ < kMaxEntities && (entry == counts_.end() || entry->second < kMaxEntitiesPerAddress);
  }

 private:
  class CountedService final : public Service {
   public:
    CountedService(Key key, std::shared_ptr<Quota> quota, MAC address, Plist properties)
        : Service(key, {kRemoteEntityClass, kEntityClass}, std::move(properties)),
          quota_(std::move(quota)),
          address_(address) {
      const std::lock_guard lock(quota_->mutex_);
      ++quota_->total_;
      ++quota_->counts_[address_];
    }

    ~CountedService() override {
      const std::lock_guard lock(quota_->mutex_);
      --quota_->total_;
      if (--quota_->counts_[address_] == 0) quota_->counts_.erase(address_);
    }

   private:
    const std::shared_ptr<Quota> quota_;
    const MAC address_;
  };

  mutable std::mutex mutex_;  // Guards the rest.
  std::size_t total_ = 0;
  std::unordered_map<MAC, std::size_t> counts_;
};

RemoteEntities::RemoteEntities(InterfaceService& parent) : parent_(parent), quota_(std::make_shared<Quota>()) {}

void RemoteEntities::available(const Advertisement& advertisement, MAC address) {
  if (!isValidEntityID(advertisement.entityID)) return;
  if (!entities_.contains(advertisement.entityID) && !quota_->hasRoomFor(address)) {
    if (!std::exchange(hasLoggedOverflow_, true)) {
      logError("Too many entities on %s: ignoring new ones until others have gone", parent_.adapter().name().c_str());
    }
    return;
  }

  const auto entry = entities_.try_emplace(advertisement.entityID).first;
  auto& ports = entry->second.ports;
  const Port heard{address, advertisement, Clock::now() + lifetimeOf(advertisement)};
  if (const auto port = std::ranges::find(ports, address, &Port::address); port != ports.end()) {
    *port = heard;
  } else if (ports.size() < kMaxAddressesPerEntity) {
    ports.push_back(heard);
  }
  refresh(entry);
}

void RemoteEntities::departing(std::uint64_t entityID, MAC address) {
  const auto entry = entities_.find(entityID);
  if (entry == entities_.end()) return;
  std::erase_if(entry->second.ports, [&](const Port& port) { return port.address == address; });
  refresh(entry);
}

// Drops the ports that have fallen silent, and the entity with the last of them.
void RemoteEntities::refresh(Entities::iterator entry) {
  auto& [entityID, entity] = *entry;
  const TimePoint now = Clock::now();
  std::erase_if(entity.ports, [&](const Port& port) { return port.expiry <= now; });
  if (entity.ports.empty()) {
    if (entity.service) entity.service->terminate();
    entities_.erase(entry);
    return;
  }

  publish(entity);
  const TimePoint expiry = std::ranges::min_element(entity.ports, {}, &Port::expiry)->expiry;
  entity.timer.start(parent_.queue(), expiry - now, [this, id = entityID] { refresh(entities_.find(id)); });
}

void RemoteEntities::publish(Entity& entity) {
  Plist::Array addresses;
  for (const Port& port : entity.ports) addresses.emplace_back(bytesOfMAC(port.address));
  const Port& first = entity.ports.front();
  Plist properties = entityProperties(first.advertisement, std::move(addresses));

  if (entity.service && !entity.service->isTerminated()) return entity.service->setProperties(properties);
  entity.service = quota_->makeService(first.address, std::move(properties));
  entity.service->publish(parent_);
}

}  // namespace kelvane::driver
