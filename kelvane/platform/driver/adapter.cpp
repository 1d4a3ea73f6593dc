#include "kelvane/platform/driver/adapter.h"

#include <algorithm>
#include <array>

#include "kelvane/platform/abi/network.h"

namespace kelvane::driver {
namespace {

std::shared_ptr<Service> makeNode(std::string_view ethernetClass, std::string_view wiFiClass, bool wiFi) {
  return Service::create(wiFi ? Service::Classes{wiFiClass, ethernetClass} : Service::Classes{ethernetClass});
}

}  // namespace

struct Adapter::Subscriber {
  const FrameFilter filter;
  const FrameHandler handler;
  const std::function<void()> afterBatch;

  // Guarded by the adapter's queue.
  bool ended = false;
  bool servedInBatch = false;
};

Adapter::Subscription& Adapter::Subscription::operator=(Subscription&& other) noexcept {
  Subscription previous(std::move(other));
  std::swap(adapter_, previous.adapter_);
  std::swap(subscriber_, previous.subscriber_);
  return *this;
}

Adapter::Subscription::~Subscription() {
  if (const auto adapter = adapter_.lock()) adapter->unsubscribe(*subscriber_);
}

Adapter::Adapter(Key key, AdapterDescription description, std::shared_ptr<Link> link)
    : Managed(key),
      description_(std::move(description)),
      link_(std::move(link)),
      queue_("kelvane.driver." + name()),
      controller_(makeNode(abi::kEthernetControllerClass, abi::kWiFiControllerClass, description_.wiFi)),
      interface_(makeNode(abi::kEthernetInterfaceClass, abi::kWiFiInterfaceClass, description_.wiFi)),
      adapter_(Service::create(Service::Classes{abi::kInterfaceAdapterClass})),
      avEnabled_(description_.avCapable && description_.avEnabled) {
  interface_->setProperty(abi::kInterfaceNameKey, name());
  adapter_->setProperty(abi::kInterfaceNameKey, name());
  update(description_.macAddress, description_.linkSpeed);
}

std::shared_ptr<Adapter> Adapter::create(AdapterDescription description, std::shared_ptr<Link> link) {
  return make<Adapter>(std::move(description), std::move(link));
}

void Adapter::update(MAC macAddress, std::uint64_t linkSpeed) {
  macAddress_ = macAddress;
  linkSpeed_ = linkSpeed;
  interface_->setProperty(abi::kMACAddressKey, bytesOfMAC(macAddress));
  controller_->setProperty(abi::kMACAddressKey, bytesOfMAC(macAddress));
  controller_->setProperty(abi::kLinkSpeedKey, linkSpeed);
}

KSReturn Adapter::openLink() {
  return queue_.sync([this] {
    if (linkOpen_) return KSReturn::Success;
    const KSReturn result = link_->open(queue_, weakly([this](std::span<const Frame> frames) { receive(frames); }));
    linkOpen_ = result == KSReturn::Success;
    updateFilters();
    return result;
  });
}

void Adapter::closeLink() {
  queue_.sync([this] {
    if (std::exchange(linkOpen_, false)) link_->close();
  });
}

KSReturn Adapter::send(std::span<const OutgoingFrame> frames) const {
  if (!std::ranges::all_of(frames, &OutgoingFrame::fits)) return KSReturn::BadArgument;

  std::array<std::array<std::uint8_t, kMaxFrameSize>, Link::kBatchSize> buffers;
  std::array<ByteView, Link::kBatchSize> batch;
  while (!frames.empty()) {
    const std::size_t count = std::min(frames.size(), batch.size());
    for (std::size_t i = 0; i < count; ++i) batch[i] = frames[i].write(macAddress_, buffers[i]);
    if (const KSReturn result = link_->send({batch.data(), count}); result != KSReturn::Success) return result;
    frames = frames.subspan(count);
  }
  return KSReturn::Success;
}

Adapter::Subscription Adapter::subscribe(FrameFilter filter, FrameHandler handler, std::function<void()> afterBatch) {
  Subscription subscription;
  subscription.adapter_ = weakSelf(this);
  subscription.subscriber_ = std::make_shared<Subscriber>(filter, std::move(handler), std::move(afterBatch));
  queue_.sync([&] {
    auto subscribers = std::make_shared<Subscribers>(*subscribers_);
    subscribers->push_back(subscription.subscriber_);
    subscribers_ = std::move(subscribers);
    updateFilters();
  });
  return subscription;
}

void Adapter::unsubscribe(Subscriber& subscriber) {
  queue_.sync([&] {
    subscriber.ended = true;
    auto subscribers = std::make_shared<Subscribers>(*subscribers_);
    std::erase_if(*subscribers, [](const auto& other) { return other->ended; });
    subscribers_ = std::move(subscribers);
    updateFilters();
  });
}

void Adapter::updateFilters() {
  if (!linkOpen_) return;
  std::vector<FrameFilter> filters;
  for (const auto& subscriber : *subscribers_) filters.push_back(subscriber->filter);
  link_->setFilters(filters);
}

void Adapter::receive(std::span<const Frame> frames) {
  const auto subscribers = subscribers_;
  for (const Frame& frame : frames) {
    // No station sends from a group address: such a frame is forged, and an answer to it would reach every station.
    if (isMulticast(frame.source)) continue;
    for (const auto& subscriber : *subscribers) {
      if (subscriber->ended || !subscriber->filter.accepts(frame)) continue;
      subscriber->servedInBatch = true;
      subscriber->handler(frame);
    }
  }
  for (const auto& subscriber : *subscribers) {
    const bool served = std::exchange(subscriber->servedInBatch, false);
    if (served && !subscriber->ended && subscriber->afterBatch) subscriber->afterBatch();
  }
}

}  // namespace kelvane::driver
