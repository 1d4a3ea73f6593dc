#include "kelvane/protocol/entity.h"

#include <utility>
#include <vector>

#include "kelvane/platform/abi/internal/adp.h"
#include "kelvane/platform/text.h"
#include "kelvane/protocol/entity_discovery.h"

namespace kelvane {
namespace {

using namespace abi::adp;

// An item that is not six bytes of data keeps its place as the zero address.
List<AVBMACAddress> addressesOf(const Plist& items) {
  std::vector<AVBMACAddress> addresses;
  for (const Plist& item : items.elements()) {
    AVBMACAddress& address = addresses.emplace_back();
    if (const Bytes* data = item.data()) address.setDataRepresentation(*data);
  }
  return addresses;
}

}  // namespace

std::shared_ptr<AVB17221Entity> AVB17221Entity::entityWithService(const ServiceHandle& service,
                                                                  std::optional<Queue> queue) {
  auto record = std::make_shared<AVB17221Entity>();
  record->tie_ = record->follow(service, std::move(queue));
  record->updateProperties(service);
  return record;
}

bool AVB17221Entity::registerForChangeNotificationsWithNotificationPort(const std::optional<Queue>& queue) {
  if (!isLocalEntity()) return false;
  if (!queue) {
    untie();
    return false;
  }

  const std::uint64_t wanted = entityID();
  const std::lock_guard lock(tieMutex_);
  // A terminated service still shows its ID, but the entity has a new one by now.
  const bool isCurrent = tie_.queue && !tie_.service.isTerminated() && tie_.service.property(kEntityIDKey) == wanted;
  if (isCurrent && tie_.queue == queue) return true;

  Plist identity;
  identity.set(kEntityIDKey, wanted);
  tie_ = follow(isCurrent ? tie_.service : findService(matching(kLocalEntityClass, identity)), queue);
  return static_cast<bool>(tie_.interest);
}

AVB17221Entity::Tie AVB17221Entity::follow(ServiceHandle service, std::optional<Queue> queue) {
  if (!service || !queue || weak_from_this().expired()) return {};
  auto interest = Notification::onInterest(service, *queue, [weak = weak_from_this(), service](ServiceMessage message) {
    const auto record = weak.lock();
    if (record && message == ServiceMessage::PropertiesChanged) record->registryPropertyChanged(service);
  });
  return {std::move(service), std::move(queue), std::move(interest)};
}

void AVB17221Entity::untie() {
  const std::lock_guard lock(tieMutex_);
  tie_ = {};
}

std::uint32_t AVB17221Entity::updateProperties(const ServiceHandle& service) {
  using Changed = AVB17221EntityPropertyChanged;
  std::uint32_t changed = 0;
  const auto store = [&]<class T>(T& field, T value, std::uint32_t bits, T* previous = nullptr) {
    if (value == get(field)) return;
    modify([&] {
      if (previous) *previous = field;
      field = std::move(value);
    });
    changed |= bits;
  };
  const auto read = [&]<class T>(std::string_view key, T& field, std::uint32_t bits, T* previous = nullptr) {
    if (const auto value = service.property(key).number<T>()) store(field, *value, bits, previous);
  };

  read(kTimeToLiveKey, timeToLive_, Changed::kTimeToLive);
  read(kEntityIDKey, entityID_, Changed::kEntityID);
  read(kEntityModelIDKey, entityModelID_, Changed::kEntityModelID);
  read(kEntityCapabilitiesKey, entityCapabilities_, Changed::kEntityCapabilities);
  read(kTalkerStreamSourcesKey, talkerStreamSources_, Changed::kTalkerStreamSources);
  read(kTalkerCapabilitiesKey, talkerCapabilities_, Changed::kTalkerCapabilities);
  read(kListenerStreamSinksKey, listenerStreamSinks_, Changed::kListenerStreamSinks);
  read(kListenerCapabilitiesKey, listenerCapabilities_, Changed::kListenerCapabilities);
  read(kControllerCapabilitiesKey, controllerCapabilities_, Changed::kControllerCapabilities);
  read(kAvailableIndexKey, availableIndex_, Changed::kAvailableIndex, &lastAvailableIndex_);
  read(kAnnounceIndexKey, availableIndex_, Changed::kAvailableIndex, &lastAvailableIndex_);
  read(kASGrandmasterIDKey, gPTPGrandmasterID_, Changed::kGPTPGrandmasterID);
  read(kGPTPGrandmasterIDKey, gPTPGrandmasterID_, Changed::kGPTPGrandmasterID);
  read(kAssociationIDKey, associationID_, Changed::kAssociationID);
  if (const Plist items = service.property(kMACAddressesKey); items.isArray()) {
    store(macAddresses_, addressesOf(items), Changed::kMACAddresses);
  }
  read(kIdentifyControlIndexKey, identifyControlIndex_, Changed::kIdentifyControlIndex);
  read(kInterfaceIndexKey, interfaceIndex_, Changed::kInterfaceIndex);
  read(kGPTPDomainNumberKey, gPTPDomainNumber_, Changed::kGPTPDomainNumber);
  return changed;
}

void AVB17221Entity::registryPropertyChanged(const ServiceHandle& service) {
  const std::uint32_t changed = updateProperties(service);
  if (const auto publisher = entityPublisher()) publisher->didUpdateProperites(changed);

  const auto discovery = entityDiscovery();
  const auto delegate = discovery ? discovery->discoveryDelegate() : nullptr;
  if (!delegate) return;
  if (isLocalEntity()) {
    delegate->didUpdateLocalEntity(shared_from_this(), changed, discovery);
  } else {
    delegate->didUpdateRemoteEntity(shared_from_this(), changed, discovery);
  }
}

std::string AVB17221Entity::description() const {
  return inspect([this] {
    return formatted("<%s(%p) entityID:0x%016" PRIx64 " entityModelID:0x%016" PRIx64
                     " entityCapabilities:0x%08x talkerStreamSources:0x%04x talkerCapabilities:0x%04x"
                     " listenerStreamSinks:0x%04x listenerCapabilities:0x%04x controllerCapabilities:0x%08x"
                     " availableIndex:0x%08x gPTPGrandmasterID:0x%016" PRIx64 " ttl:%hhu>",
                     className(typeid(*this)).c_str(), static_cast<const void*>(this), entityID_, entityModelID_,
                     entityCapabilities_, talkerStreamSources_, talkerCapabilities_, listenerStreamSinks_,
                     listenerCapabilities_, controllerCapabilities_, availableIndex_, gPTPGrandmasterID_, timeToLive_);
  });
}

}  // namespace kelvane
