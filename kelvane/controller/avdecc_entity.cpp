#include "kelvane/controller/avdecc_entity.h"

#include <algorithm>
#include <string>

#include "kelvane/controller/avdecc_controller.h"
#include "kelvane/controller/completion.h"
#include "kelvane/controller/internal/command_window.h"
#include "kelvane/platform/log.h"
#include "kelvane/protocol/acmp_interface.h"
#include "kelvane/protocol/aem_payloads.h"

// The handle's interfaces, its acquisition and its two roads to the network. Connections are in
// avdecc_entity_connections.cpp, and reads in avdecc_entity_reads.cpp.

namespace kelvane {
namespace {

using Pair = AVBAVDECCEntityInterface;
using Pairs = List<Pair>;

template <class Predicate>
std::optional<std::size_t> positionIf(const Pairs& pairs, Predicate matches) {
  const auto* pair = std::ranges::find_if(pairs, matches);
  return pair == pairs.end() ? std::nullopt : std::optional<std::size_t>(pair - pairs.begin());
}

std::optional<std::size_t> positionOf(const Pairs& pairs, const std::shared_ptr<AVBInterface>& interface) {
  return positionIf(pairs, [&](const Pair& pair) { return pair.isOn(interface); });
}

// Each failure is logged twice, the second time under the name that the protocol has for the attempt.
void logAcquisitionFailure(bool release, std::uint64_t entityID, const std::string& reason) {
  for (const char* attempt : {release ? "relinquish" : "acquire", release ? "release" : "acquire"}) {
    logDefault("Attempting to %s entity 0x%011" PRIx64 " failed with %s.", attempt, entityID, reason.c_str());
  }
}

}  // namespace

AVBAVDECCEntity::AVBAVDECCEntity(Key key, const std::shared_ptr<AVB17221Entity>& entity,
                                 const std::shared_ptr<AVBInterface>& interface)
    : Managed(key) {
  addEntity(entity, interface);
}

bool AVBAVDECCEntity::startUp() {
  const Pairs pairs = interfaces();
  if (pairs.empty()) return false;
  entityID_ = pairs.front().entity()->entityID();
  const std::string prefix =
      formatted("varnuco.Kelvane.%s.0x%016" PRIx64 ".", className(typeid(*this)).c_str(), entityID_);
  controllerQueue_ = Queue(prefix + "controller");
  aecpLimiter_ = std::make_shared<CommandWindow>(prefix + "aecp");
  acquireQueue_ = Queue(prefix + "acquire");
  acmpLimiter_ = std::make_shared<CommandWindow>(prefix + "acmp");
  return true;
}

const Queue& AVBAVDECCEntity::aecpQueue() const { return aecpLimiter_->queue(); }
const Queue& AVBAVDECCEntity::acmpQueue() const { return acmpLimiter_->queue(); }

// Interfaces

void AVBAVDECCEntity::setInterfaces(Pairs interfaces) {
  modify([&] {
    if (active_) active_ = positionIf(interfaces, [&](const Pair& pair) { return pair == interfaces_[*active_]; });
    std::swap(interfaces_, interfaces);
  });
}

std::shared_ptr<AVB17221Entity> AVBAVDECCEntity::entityForInterface(
    const std::shared_ptr<AVBInterface>& interface) const {
  const Pairs pairs = interfaces();
  const auto position = positionOf(pairs, interface);
  return position ? pairs[*position].entity() : nullptr;
}

bool AVBAVDECCEntity::addEntity(const std::shared_ptr<AVB17221Entity>& entity,
                                const std::shared_ptr<AVBInterface>& interface) {
  bool added = false;
  modify([&] {
    added = entity && interface && !positionOf(interfaces_, interface);
    if (added) interfaces_ = interfaces_.appending({entity, interface});
  });
  return added;
}

void AVBAVDECCEntity::removeInterface(const std::shared_ptr<AVBInterface>& interface) {
  Pairs old;  // Dies outside the lock.
  controllerQueue().sync([&] {
    modify([&] {
      const auto position = positionOf(interfaces_, interface);
      if (!position) return;
      auto remaining = interfaces_.toVector();
      remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(*position));
      if (active_ > position) --*active_;
      if (active_ == remaining.size()) active_ = remaining.empty() ? std::nullopt : std::optional<std::size_t>(0);
      old = std::exchange(interfaces_, std::move(remaining));
    });
  });
}

Pair AVBAVDECCEntity::activePair() const {
  return inspect([&] { return active_ ? interfaces_[*active_] : Pair(); });
}

void AVBAVDECCEntity::setActiveInterface(const std::shared_ptr<AVBInterface>& interface) {
  modify([&] { active_ = positionOf(interfaces_, interface); });
}

void AVBAVDECCEntity::setActiveEntity(const std::shared_ptr<AVB17221Entity>& entity) {
  modify([&] { active_ = positionIf(interfaces_, [&](const Pair& pair) { return pair.entity() == entity; }); });
}

// `choose` runs as one access with the change, and gives a position or nothing.
bool AVBAVDECCEntity::activate(auto choose) {
  std::optional<std::size_t> position;
  modify([&] {
    if (!interfaces_.empty()) position = choose();
    if (position) active_ = position;
  });
  return position.has_value();
}

bool AVBAVDECCEntity::makeFirstInterfaceActive() {
  return activate([&] { return active_ == 0 ? std::nullopt : std::optional<std::size_t>(0); });
}

bool AVBAVDECCEntity::makeInterfaceActive(const std::shared_ptr<AVBInterface>& interface) {
  return activate([&] { return positionOf(interfaces_, interface); });
}

bool AVBAVDECCEntity::makeNextInterfaceActive() {
  return activate([&] { return active_ ? (*active_ + 1) % interfaces_.size() : 0; });
}

std::optional<AVBAVDECCEntity::Route> AVBAVDECCEntity::route() const {
  const Pair pair = activePair();
  auto interface = pair.interface();
  const auto controller = entityController();
  if (!interface || !pair.entity() || !controller) return std::nullopt;
  return Route{std::move(interface), pair.entity(), controller->controllerEntityID()};
}

// The model

// A failed enumeration takes the cached model away; a refused one changes nothing.
void AVBAVDECCEntity::enumerate() {
  if (const auto way = route(); way && mayAwaitResponse(__func__)) {
    setEntityModel(AVB17221AEMEntity::entityWithAVBEntity(way->entity, way->interface, way->controllerEntityID));
  }
}

void AVBAVDECCEntity::enumerateIfNecessary() {
  if (!entityModel()) enumerate();
}

// Acquisition

bool AVBAVDECCEntity::mayAwaitResponse(const char* operation) const {
  const auto way = route();
  const auto service = way ? way->interface->aecp() : nullptr;
  return !service || service->mayAwaitResponse(operation);
}

// Both check first, as another acquisition may hold the queues while it waits for a response.
bool AVBAVDECCEntity::acquire() {
  if (!mayAwaitResponse(__func__)) return false;
  return acquireQueue().sync([this] {
    const std::int32_t count = acquireCount();
    if (!entityModel() || !entityController() || (count == 0 && !exchangeAcquisition(false))) return false;
    setAcquireCount(count + 1);
    return true;
  });
}

bool AVBAVDECCEntity::relinquish() {
  if (!mayAwaitResponse(__func__)) return false;
  return acquireQueue().sync([this] {
    const std::int32_t count = acquireCount();
    if (!entityModel() || count <= 0 || (count == 1 && !exchangeAcquisition(true))) return false;
    setAcquireCount(count - 1);
    return true;
  });
}

bool AVBAVDECCEntity::exchangeAcquisition(bool release) {
  return controllerQueue().sync([&] {
    if (!route()) return false;
    logDefault("####%s Entity 0x%016" PRIx64 "\n", release ? "Releasing" : "Acquiring",
               ModelEditor(entityModel()).entityID());
    const std::uint32_t flags = release ? aem::Acquire::kRelease : 0;
    bool result = false;
    sendAndWait(
        [&](Handler handler) {
          return acquireEntityObjectOfType(DescriptorType::Entity, 0, flags, std::move(handler));
        },
        [&](const auto& error, const auto& message) { result = didAnswerAcquisition(release, error, message); });
    return result;
  });
}

bool AVBAVDECCEntity::didAnswerAcquisition(bool release, const std::optional<Error>& error,
                                           const AVB17221AECPAEMMessage& message) {
  const std::uint64_t entityID = message.targetEntityID();
  if (error && !wasAnswered(error)) {
    logAcquisitionFailure(release, entityID,
                          formatted("KSReturn error 0x%08x", static_cast<std::uint32_t>(error->code())));
    // There is nobody left to release it from.
    return release && (error->is(KSReturn::Timeout) || error->is(KSReturn::ServiceGone));
  }
  const std::string status = formatted("AEM status 0x%02hhx", std::to_underlying(message.status()));
  switch (message.status()) {
    case AECPStatus::Success:
      logDefault("%s Entity 0x%016" PRIx64 " with %s", release ? "Relinquished" : "Acquired", entityID, status.c_str());
      setAcquired(!release);
      return true;
    case AECPStatus::NotImplemented:
      for (const char* ending : {"", "\n"}) logDefault("Entity does not support the Acquire command%s", ending);
      return false;
    default:
      logAcquisitionFailure(release, entityID, status);
      return false;
  }
}

// Sending

bool AVBAVDECCEntity::send(const Route& route, std::unique_ptr<AVB17221AECPMessage> message,
                           CompletionHandler<AVB17221AECPMessage> handler) {
  const auto addresses = route.entity->macAddresses();
  auto service = addresses.empty() ? nullptr : route.interface->aecp();
  if (!service) return false;
  aecpLimiter_->submit([service = std::move(service), message = std::move(message), address = addresses.front()](
                           auto completion) { service->sendCommand(*message, address, std::move(completion)); },
                       std::move(handler));
  return true;
}

bool AVBAVDECCEntity::sendAECPMessage(const AVB17221AECPMessage& message,
                                      CompletionHandler<AVB17221AECPMessage> handler) {
  const auto way = route();
  return way && send(*way, message.copy(), std::move(handler));
}

bool AVBAVDECCEntity::sendAddressed(std::optional<std::uint64_t> targetEntityID,
                                    std::unique_ptr<AVB17221AECPMessage> message,
                                    CompletionHandler<AVB17221AECPMessage> handler) {
  const auto way = route();
  if (!way) return false;
  message->setTargetEntityID(targetEntityID.value_or(way->entity->entityID()));
  message->setControllerEntityID(way->controllerEntityID);
  return send(*way, std::move(message), std::move(handler));
}

bool AVBAVDECCEntity::sendAEMCommand(AEMCommandType type, Bytes payload, Handler handler) {
  return sendAEMCommandTo(std::nullopt, type, std::move(payload), std::move(handler));
}

bool AVBAVDECCEntity::sendAEMCommandTo(std::optional<std::uint64_t> targetEntityID, AEMCommandType type, Bytes payload,
                                       Handler handler) {
  auto command = std::make_unique<AVB17221AECPAEMMessage>(AVB17221AECPAEMMessage::commandMessage());
  command->setCommandType(type);
  command->setCommandSpecificData(std::move(payload));
  return sendAddressed(targetEntityID, std::move(command), forAnyKind(std::move(handler)));
}

bool AVBAVDECCEntity::sendACMPMessage(const AVB17221ACMPMessage& message, ACMPHandler handler) {
  const auto way = route();
  auto service = way ? way->interface->acmp() : nullptr;
  if (!service) return false;
  acmpLimiter_->submit([service = std::move(service),
                        message](auto completion) { service->sendACMPCommandMessage(message, std::move(completion)); },
                       std::move(handler));
  return true;
}

}  // namespace kelvane
