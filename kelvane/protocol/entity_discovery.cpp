/*
 * Turns the arrivals and departures of the driver's entity services into entity records and
 * delegate messages, and passes requests about entities to the driver. Local and remote entities
 * share one code path: each kind has a table, and a `Side` that supplies its service class,
 * messages and log words. `didOpen` sets up both watches, `primeIterators` drains what they
 * already hold, and `entityArrived` and `entityDeparted` keep the tables current. The tables have
 * no lock and belong to the callback queue, while the delegate has a mutex of its own.
 */
#include "kelvane/protocol/entity_discovery.h"

#include <optional>
#include <utility>

#include "kelvane/interface/interface.h"
#include "kelvane/platform/abi/internal/adp.h"
#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/log.h"

namespace kelvane {
namespace {

using abi::adp::Selector;
using Delegate = AVB17221EntityDiscoveryDelegate;

// Nothing for a service without an ID, or with ID 0.
std::optional<std::uint64_t> entityIDOf(const ServiceHandle& service, const char* event) {
  const auto entityID = service.property(abi::adp::kEntityIDKey).number<std::uint64_t>();
  if (!entityID) logDefault("Could not get EntityID for %s service %u\n", event, service.number());
  // An empty optional does not equal 0, so a missing ID passes through as empty. An ID of 0 is
  // dropped without a log line.
  return entityID == 0 ? std::nullopt : entityID;
}

}  // namespace

// How local and remote entities differ.
struct AVB17221EntityDiscovery::Side {
  using Message = decltype(&Delegate::didAddLocalEntity);

  bool local;
  std::string_view serviceClass;
  // The six add, rediscover and remove messages share one signature, so a single member pointer
  // type fits them all.
  Message didAdd;
  Message didRediscover;
  Message didRemove;
  const char* arrival;
  const char* departure;
};

std::shared_ptr<AVB17221EntityDiscovery> AVB17221EntityDiscovery::create(
    const std::shared_ptr<AVBInterface>& interface) {
  return interface ? make<AVB17221EntityDiscovery>(interface) : nullptr;
}

std::shared_ptr<AVB17221EntityDiscovery> AVB17221EntityDiscovery::create(std::string interfaceName) {
  return make<AVB17221EntityDiscovery>(std::move(interfaceName));
}

Plist AVB17221EntityDiscovery::ksregMatchingDictionaryForInterfaceName(std::string_view name) {
  return abi::interfaceServiceMatching(abi::adp::kServiceClass, name);
}

std::shared_ptr<Delegate> AVB17221EntityDiscovery::discoveryDelegate() const {
  const std::lock_guard lock(delegateMutex_);
  // The strong pointer keeps the delegate alive for the caller after the mutex is released.
  return delegate_.lock();
}

void AVB17221EntityDiscovery::setDiscoveryDelegate(std::weak_ptr<Delegate> delegate) {
  const std::lock_guard lock(delegateMutex_);
  delegate_ = std::move(delegate);
}

void AVB17221EntityDiscovery::primeIterators() {
  // `self` keeps the client alive until the block has run.
  callbackQueue().async([this, self = shared_from_this()] {
    for (Table& table : tables_) {
      // Departures are armed first, so that none can overtake its own arrival.
      const auto departed = table.departures.drain();
      for (const auto& service : table.arrivals.drain()) entityArrived(table, service);
      for (const auto& service : departed) entityDeparted(table, service);
    }
  });
}

bool AVB17221EntityDiscovery::discoverEntities() const { return discoverEntity(abi::adp::kAllEntities); }

bool AVB17221EntityDiscovery::discoverEntity(std::uint64_t entityID) const {
  // The error is dropped here; callers learn only whether the request succeeded.
  return call(Selector::Discover, {entityID}).has_value();
}

// The record is only read. The one that the delegate receives is made in `entityArrived`, once the
// driver's service for the entity appears.
Result<> AVB17221EntityDiscovery::addLocalEntity(const AVB17221Entity& entity) const {
  return call(
      Selector::AddLocalEntity,
      {entity.timeToLive(), entity.entityID(), entity.entityModelID(), entity.entityCapabilities(),
       entity.talkerStreamSources(), entity.talkerCapabilities(), entity.listenerStreamSinks(),
       entity.listenerCapabilities(), entity.controllerCapabilities(), entity.gPTPGrandmasterID(),
       entity.gPTPDomainNumber(), entity.associationID(), entity.identifyControlIndex(), entity.interfaceIndex()});
}

Result<> AVB17221EntityDiscovery::removeLocalEntity(std::uint64_t entityID) const {
  return call(Selector::RemoveLocalEntity, {entityID});
}

Result<> AVB17221EntityDiscovery::changeEntityWithEntityID(std::uint64_t entityID,
                                                           std::uint64_t gPTPGrandmasterID) const {
  return call(Selector::ChangeGrandmaster, {entityID, gPTPGrandmasterID});
}

Result<> AVB17221EntityDiscovery::changeAssociationIDOfEntity(std::uint64_t entityID, std::uint64_t associationID,
                                                              std::uint32_t entityCapabilities) const {
  return call(Selector::ChangeAssociationID, {entityID, associationID, entityCapabilities});
}

Plist AVB17221EntityDiscovery::matchingDictionary() const {
  return ksregMatchingDictionaryForInterfaceName(interfaceName());
}

Queue AVB17221EntityDiscovery::makeCallbackQueue() const {
  const auto owner = interface();
  // Sharing the interface's queue puts these callbacks in line with its notifications. Without an
  // interface the client gets a queue from the base class.
  return owner ? owner->notificationQueue() : KernelClient::makeCallbackQueue();
}

bool AVB17221EntityDiscovery::didOpen() {
  // Static, because `watch` stores the address of the side in the table, which outlives this call.
  static constexpr Side kLocal{true,
                               abi::adp::kLocalEntityClass,
                               &Delegate::didAddLocalEntity,
                               &Delegate::didRediscoverLocalEntity,
                               &Delegate::didRemoveLocalEntity,
                               "arrival of local",
                               "departure of local"};
  static constexpr Side kRemote{false,
                                abi::adp::kRemoteEntityClass,
                                &Delegate::didAddRemoteEntity,
                                &Delegate::didRediscoverRemoteEntity,
                                &Delegate::didRemoveRemoteEntity,
                                "arrivale of remote",
                                "departure of remote"};
  watch(tables_.front(), kLocal);
  watch(tables_.back(), kRemote);
  return true;
}

void AVB17221EntityDiscovery::watch(Table& table, const Side& side) {
  const Plist entities = matching(side.serviceClass, {}, matchingDictionary());
  const auto arrived = weakly([this, &table](const ServiceHandle& service) { entityArrived(table, service); });
  const auto departed = weakly([this, &table](const ServiceHandle& service) { entityDeparted(table, service); });
  // Set before the notifications exist, since both handlers read it.
  table.side = &side;
  table.arrivals = Notification::onMatched(entities, callbackQueue(), arrived);
  table.departures = Notification::onTerminated(entities, callbackQueue(), departed);
}

void AVB17221EntityDiscovery::report(auto message, const std::shared_ptr<AVB17221Entity>& record) {
  // The delegate's mutex is already free during the call, so a delegate may replace itself from
  // within a message.
  if (const auto delegate = discoveryDelegate()) (*delegate.*message)(record, sharedSelf(this));
}

void AVB17221EntityDiscovery::entityArrived(Table& table, const ServiceHandle& service) {
  const auto entityID = entityIDOf(service, table.side->arrival);
  if (!entityID) return;

  // An unknown ID gets an empty entry here, and the null record marks it as new.
  Known& known = table.entities[*entityID];
  if (known.record) {
    // The record goes on mirroring the first service. This one waits in case the first departs.
    known.others.push_back(service);
    return report(table.side->didRediscover, known.record);
  }
  known.service = service;
  known.record = AVB17221Entity::entityWithService(service, callbackQueue());
  known.record->setLocalEntity(table.side->local);
  // Weak, because the table owns the record and a strong pointer back would form a cycle.
  known.record->setEntityDiscovery(weakSelf(this));
  report(table.side->didAdd, known.record);
}

void AVB17221EntityDiscovery::entityDeparted(Table& table, const ServiceHandle& service) {
  const auto entityID = entityIDOf(service, table.side->departure);
  const auto entry = entityID ? table.entities.find(*entityID) : table.entities.end();
  if (entry == table.entities.end()) return;

  Known& known = entry->second;
  // Only the end of the mirrored service ends the entity. If A is mirrored and B waits, B's
  // departure just shortens the list and reports nothing.
  if (known.service != service) {
    std::erase(known.others, service);
    return;
  }
  report(table.side->didRemove, known.record);
  known.record->untie();

  // An entity that came back before its departure was reported is a new arrival.
  const auto successors = std::move(known.others);
  // The entry must go before the successors arrive, or they would find the old record and count as
  // rediscoveries. `known` dangles from here on, which is why the list was moved out first.
  table.entities.erase(entry);
  // With B and C waiting, B gets a new record and an add message, then C is reported as a
  // rediscovery and waits behind B.
  for (const auto& successor : successors) entityArrived(table, successor);
}

void AVB17221EntityDiscovery::serviceTerminated() {
  for (Table& table : tables_) {
    // Removals are reported first, as `stopWatching` empties the tables.
    for (const auto& [entityID, known] : table.entities) report(table.side->didRemove, known.record);
  }
  stopWatching();
  connection().close();
  if (const auto owner = interface()) owner->entityDiscoveryTerminated(sharedSelf(this));
}

// Unlike `serviceTerminated`, this sends the delegate no removals.
void AVB17221EntityDiscovery::shutDown() {
  stopWatching();
  KernelClient::shutDown();
}

// Records that clients still hold fall silent too.
void AVB17221EntityDiscovery::stopWatching() {
  for (Table& table : tables_) {
    for (const auto& [entityID, known] : table.entities) known.record->untie();
    // Assigning an empty table drops both notifications along with the records and services.
    table = {};
  }
}

}  // namespace kelvane
