#include "kelvane/platform/driver/driver.h"

#include <algorithm>
#include <ranges>
#include <set>

#include "kelvane/platform/abi/network.h"
#include "kelvane/platform/driver/host_interfaces.h"
#include "kelvane/platform/driver/nub.h"
#include "kelvane/platform/driver/service_tree.h"
#include "kelvane/platform/driver/time_sync.h"
#include "kelvane/platform/internal/host.h"

namespace kelvane::driver {
namespace {

enum class HostVisibility { Undecided, Visible, Hidden };
std::atomic<HostVisibility> hostVisibility = HostVisibility::Undecided;

bool decideHostVisibility(HostVisibility visibility) {
  HostVisibility undecided = HostVisibility::Undecided;
  return hostVisibility.compare_exchange_strong(undecided, visibility);
}

void publishPlatformDevice() {
  const auto device = Service::create(Service::Classes{abi::kPlatformDeviceClass});
  if (const auto model = host::model()) device->setProperty(abi::kPlatformModelKey, toBytes(bytesOf(*model + '\0')));
  device->publish(ServiceTree::shared().root());
}

void showWanted(const Adapter& adapter, const Attachment& attachment, bool wanted) {
  if (!attachment.wantsKey.empty()) adapter.interfaceService().setProperty(attachment.wantsKey, wanted);
}

bool isWithin(Service& service, const Service& ancestor) {
  for (auto node = sharedSelf(&service); node; node = node->parent()) {
    if (node.get() == &ancestor) return true;
  }
  return false;
}

}  // namespace

bool Driver::Request::concerns(const Adapter& adapter) const {
  return isPrefix ? adapter.name().starts_with(name) : adapter.name() == name;
}

Driver& Driver::shared() {
  static Driver* const driver = [] {
    auto* const started = new Driver;  // Never destroyed: its queues outlive `main`.
    publishPlatformDevice();
    publishLoader();
    loadResources();
    loadNub();
    publishTimeSync();
    if (decideHostVisibility(HostVisibility::Visible)) followHostInterfaces(*started);
    return started;
  }();
  return *driver;
}

void Driver::hideHost() { decideHostVisibility(HostVisibility::Hidden); }

bool Driver::isHostHidden() { return hostVisibility == HostVisibility::Hidden; }

// Interfaces

Driver::Port* Driver::portNamed(std::string_view name) {
  const auto port = std::ranges::find_if(ports_, [&](const Port& other) { return other.adapter->name() == name; });
  return port == ports_.end() ? nullptr : &*port;
}

std::shared_ptr<Adapter> Driver::adapterNamed(std::string_view name) {
  return queue_.sync([&] {
    const Port* port = portNamed(name);
    return port ? port->adapter : nullptr;
  });
}

bool Driver::addAdapter(const std::shared_ptr<Adapter>& adapter) {
  return queue_.sync([&] {
    if (portNamed(adapter->name())) return false;
    for (const Attachment& attachment : attachments()) showWanted(*adapter, attachment, false);
    adapter->controllerService().publish(ServiceTree::shared().root());
    adapter->interfaceService().publish(adapter->controllerService());
    adapter->adapterService().publish(adapter->interfaceService());
    reconcile(ports_.emplace_back(Port{.adapter = adapter}));
    return true;
  });
}

void Driver::removeAdapter(const Adapter& adapter) {
  queue_.sync([&] {
    const auto port = std::ranges::find_if(ports_, [&](const Port& other) { return other.adapter.get() == &adapter; });
    if (port == ports_.end()) return;
    adapter.queue().sync([&] {
      port->adapter->closeLink();
      adapter.controllerService().terminate();
      port->attached.clear();
    });
    ports_.erase(port);
  });
}

void Driver::setAVEnabled(std::string_view name, bool enabled) {
  queue_.sync([&] {
    Port* port = portNamed(name);
    if (!port) return;
    port->adapter->setAVEnabled(enabled);
    reconcile(*port);
  });
}

// Requests

KSReturn Driver::addRequest(const Request& request) {
  return queue_.sync([&] {
    ++requests_[request];
    KSReturn result = KSReturn::NoDevice;
    for (Port& port : ports_) {
      if (!request.concerns(*port.adapter)) continue;
      detachIfBroken(port, *request.attachment);
      const KSReturn portResult = reconcile(port);
      if (result != KSReturn::Success) result = portResult;
    }
    if (result != KSReturn::Success && !request.attachment->standsWhenRefused) removeRequest(request);
    return result;
  });
}

KSReturn Driver::removeRequest(const Request& request) {
  return queue_.sync([&] {
    const auto entry = requests_.find(request);
    if (entry == requests_.end()) return KSReturn::NotFound;
    if (--entry->second == 0) requests_.erase(entry);
    for (Port& port : ports_) {
      if (request.concerns(*port.adapter)) reconcile(port);
    }
    return KSReturn::Success;
  });
}

// Brings an interface's services and link into line with the requests.
KSReturn Driver::reconcile(Port& port) {
  Adapter& adapter = *port.adapter;
  std::set<const Attachment*> wanted;
  bool needsLink = false;
  bool askedFor = false;
  for (const Request& request : std::views::keys(requests_)) {
    if (!request.concerns(adapter)) continue;
    wanted.insert(request.attachment);
    if (!request.attachment->usesLink) continue;
    needsLink = true;
    // A cut name may mean a neighbour. Then the interface stays silent until a client opens one of its services.
    askedFor = askedFor || !request.isPrefix || adapter.isAVEnabled();
  }

  return adapter.queue().sync([&] {
    for (auto entry = port.attached.begin(); entry != port.attached.end();) {
      const Attachment* attachment = (entry++)->first;
      if (!wanted.contains(attachment)) detach(port, *attachment);
    }
    if (!needsLink) adapter.closeLink();
    const KSReturn result = askedFor ? adapter.openLink() : KSReturn::Success;
    for (const Attachment* attachment : wanted) {
      if (port.attached.contains(attachment)) continue;
      showWanted(adapter, *attachment, true);
      port.attached[attachment] = attachment->attach(port.adapter);
    }
    return result;
  });
}

void Driver::detach(Port& port, const Attachment& attachment) {
  port.adapter->queue().sync([&] {
    const auto entry = port.attached.extract(&attachment);
    for (const auto& service : std::views::reverse(entry.mapped())) service->terminate();
    showWanted(*port.adapter, attachment, false);
  });
}

void Driver::detachIfBroken(Port& port, const Attachment& attachment) {
  const auto entry = port.attached.find(&attachment);
  if (entry != port.attached.end() && std::ranges::any_of(entry->second, &Service::isTerminated)) {
    detach(port, attachment);
  }
}

void Driver::terminate(Service& service) {
  queue_.sync([&] {
    const auto port = std::ranges::find_if(
        ports_, [&](const Port& other) { return isWithin(service, other.adapter->controllerService()); });
    const Queue& queue = port == ports_.end() ? queue_ : port->adapter->queue();
    queue.sync([&] { service.terminate(); });
  });
}

void Driver::republish(std::string_view name) {
  queue_.sync([&] {
    Port* port = portNamed(name);
    if (!port) return;
    for (const Request& request : std::views::keys(requests_)) detachIfBroken(*port, *request.attachment);
    reconcile(*port);
  });
}

}  // namespace kelvane::driver
