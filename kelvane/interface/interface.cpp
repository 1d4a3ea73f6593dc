#include "kelvane/interface/interface.h"

#include <algorithm>
#include <utility>

#include "kelvane/interface/internal/service_slot.h"
#include "kelvane/interface/kernel_client.h"
#include "kelvane/interface/nub.h"
#include "kelvane/platform/log.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

using enum ServiceSlotID;

// A tagged frame of 1,522 bytes with its preamble and the gap that follows it.
constexpr std::uint64_t kLongestFrameBits = 12'336;
constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;
constexpr std::uint64_t kAssumedLinkSpeed = 100'000'000;

template <class Service>
std::shared_ptr<Service> objectIn(ServiceSlot& slot) {
  return std::static_pointer_cast<Service>(slot.get());
}

}  // namespace

AVBInterface::AVBInterface(Key key, std::string interfaceName)
    : Managed(key), interfaceName_(requireInterfaceName(std::move(interfaceName))) {}

AVBInterface::~AVBInterface() = default;

bool AVBInterface::startUp() {
  for (const ServiceKind& kind : serviceKinds()) slots_.push_back(std::make_unique<ServiceSlot>(*this, kind));
  notificationQueue_ = makeQueue("notifications");
  return true;
}

void AVBInterface::shutDown() {
  for (const auto& slot : slots_) slot->tearDown();
}

Queue AVBInterface::makeQueue(const char* role) const {
  return Queue(formatted("varnuco.kelvane.%s.%s.%s", className(typeid(*this)).c_str(), interfaceName_.c_str(), role));
}

ServiceSlot& AVBInterface::slot(ServiceSlotID id) const { return *slots_[static_cast<std::size_t>(id)]; }

std::optional<AVBMACAddress> AVBInterface::macAddress() const {
  std::unique_lock lock(mutex_);
  const auto isStale = [this] { return !macAddress_ || macAddress_->source.isTerminated(); };
  if (isStale()) {
    lock.unlock();
    auto found = lookUpMACAddress();
    lock.lock();
    if (found && isStale()) macAddress_ = std::move(found);
  }
  return macAddress_ ? std::optional(macAddress_->address) : std::nullopt;
}

std::uint32_t AVBInterface::maximumFrameTime() const {
  std::uint64_t speed = linkSpeed();
  if (speed == 0) {
    logDefault("Maximum frame time being determined from 100Mbit since link speed is currently 0\n");
    speed = kAssumedLinkSpeed;
  }
  return static_cast<std::uint32_t>((kLongestFrameBits * kNanosecondsPerSecond + speed - 1) / speed);
}

std::string AVBInterface::description() const {
  return formatted("<%s(%p): %s>", className(typeid(*this)).c_str(), static_cast<const void*>(this),
                   interfaceName_.c_str());
}

std::uint64_t AVBInterface::myEntityID() {
  const auto nub = AVBNub::sharedNub();
  return nub ? nub->myEntityID() : 0;
}

std::shared_ptr<AVBInterfaceStreamingManager> AVBInterface::streamingManager() {
  return objectIn<AVBInterfaceStreamingManager>(slot(StreamingManager));
}

std::shared_ptr<AVBMVRP> AVBInterface::mvrp() { return objectIn<AVBMVRP>(slot(MVRP)); }

std::shared_ptr<AVBMSRPDomain> AVBInterface::msrpDomain() { return objectIn<AVBMSRPDomain>(slot(MSRPDomain)); }

std::shared_ptr<AVBMSRPListener> AVBInterface::msrpListener() { return objectIn<AVBMSRPListener>(slot(MSRPListener)); }

std::shared_ptr<AVBMSRPTalker> AVBInterface::msrpTalker() { return objectIn<AVBMSRPTalker>(slot(MSRPTalker)); }

std::shared_ptr<AVB17221EntityDiscovery> AVBInterface::entityDiscovery() {
  return objectIn<AVB17221EntityDiscovery>(slot(EntityDiscovery));
}

std::shared_ptr<AVBgPTPEthernetPort> AVBInterface::linkLayerPort() {
  return objectIn<AVBgPTPEthernetPort>(slot(LinkLayerPort));
}

std::shared_ptr<AVB17221AECPInterface> AVBInterface::aecp() { return objectIn<AVB17221AECPInterface>(slot(AECP)); }

std::shared_ptr<AVB17221ACMPInterface> AVBInterface::acmp() { return objectIn<AVB17221ACMPInterface>(slot(ACMP)); }

std::shared_ptr<AVB1722MAAP> AVBInterface::maap() { return objectIn<AVB1722MAAP>(slot(MAAP)); }

void AVBInterface::interfaceStreamingManagerTerminated(std::shared_ptr<AVBInterfaceStreamingManager> service) {
  slot(StreamingManager).terminated(std::move(service));
}

void AVBInterface::mvrpTerminated(std::shared_ptr<AVBMVRP> service) { slot(MVRP).terminated(std::move(service)); }

void AVBInterface::msrpDomainTerminated(std::shared_ptr<AVBMSRPDomain> service) {
  slot(MSRPDomain).terminated(std::move(service));
}

void AVBInterface::msrpListenerTerminated(std::shared_ptr<AVBMSRPListener> service) {
  slot(MSRPListener).terminated(std::move(service));
}

void AVBInterface::msrpTalkerTerminated(std::shared_ptr<AVBMSRPTalker> service) {
  slot(MSRPTalker).terminated(std::move(service));
}

void AVBInterface::entityDiscoveryTerminated(std::shared_ptr<AVB17221EntityDiscovery> service) {
  slot(EntityDiscovery).terminated(std::move(service));
}

void AVBInterface::linkLayerPortTerminated(std::shared_ptr<AVBgPTPEthernetPort> service) {
  slot(LinkLayerPort).terminated(std::move(service));
}

void AVBInterface::aecpTerminated(std::shared_ptr<AVB17221AECPInterface> service) {
  slot(AECP).terminated(std::move(service));
}

void AVBInterface::acmpTerminated(std::shared_ptr<AVB17221ACMPInterface> service) {
  slot(ACMP).terminated(std::move(service));
}

void AVBInterface::maapTerminated(std::shared_ptr<AVB1722MAAP> service) { slot(MAAP).terminated(std::move(service)); }

bool AVBInterface::isInterfaceForEntityDiscovery(const AVB17221EntityDiscovery& discovery) const {
  return slot(EntityDiscovery).peek().get() == &discovery;
}

std::shared_ptr<AVBInterfaceDelegate> AVBInterface::interfaceDelegate() const {
  const std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void AVBInterface::setInterfaceDelegate(std::weak_ptr<AVBInterfaceDelegate> delegate) {
  const std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void AVBInterface::addVirtualEntity(std::shared_ptr<AVBInterfaceListener> entity) {
  const std::lock_guard lock(mutex_);
  if (entity) virtualEntities_.push_back(std::move(entity));
}

void AVBInterface::removeVirtualEntity(const AVBInterfaceListener& entity) {
  std::shared_ptr<AVBInterfaceListener> removed;  // May be the last reference, so it outlives the lock.
  const std::lock_guard lock(mutex_);
  std::erase_if(virtualEntities_, [&](const auto& held) {
    if (held.get() == &entity) removed = held;
    return held.get() == &entity;
  });
}

std::vector<std::shared_ptr<AVBInterfaceListener>> AVBInterface::virtualEntities() const {
  const std::lock_guard lock(mutex_);
  return virtualEntities_;
}

}  // namespace kelvane
