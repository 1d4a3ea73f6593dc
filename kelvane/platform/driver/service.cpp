/*
 * Implements a registry node's properties, links and life cycle. `publish` and `terminate` leave
 * the linking and the messages to `ServiceTree`, whose mutex also guards each node's properties.
 * That mutex is not recursive, so it is released before `stop`, `computedProperty` or a nested
 * `terminate` runs.
 */
#include "kelvane/platform/driver/service.h"

#include <algorithm>

#include "kelvane/platform/driver/service_tree.h"

namespace kelvane::driver {
namespace {

std::atomic<std::uint32_t> lastServiceNumber = 0;

}  // namespace

Service::Service(Key key, Classes classes, Plist properties)
    : Managed(key), classes_(std::move(classes)), number_(++lastServiceNumber), properties_(std::move(properties)) {}

// Only a service that was never published can still have children here.
Service::~Service() {
  // `children()` returns a copy, which matters because each `terminate` erases the child from the
  // original list. Both take the tree's mutex, so the last reference must not be dropped while
  // holding it.
  for (const auto& child : children()) child->terminate();
}

bool Service::conformsTo(std::string_view className) const {
  return std::ranges::find(classes_, className) != classes_.end();
}

Plist Service::property(std::string_view key) const {
  {
    const std::lock_guard lock(ServiceTree::shared().mutex_);
    if (const Plist& stored = properties_[key]; !stored.isNull()) return stored;
  }
  return computedProperty(key);
}

void Service::setProperty(std::string_view key, Plist value) {
  setProperties(Plist::Dictionary{{std::string(key), std::move(value)}});
}

void Service::setProperties(const Plist& properties) {
  if (!properties.isDictionary()) return;
  // One lock spans the dictionary, so readers see all of its changes or none.
  const std::lock_guard lock(ServiceTree::shared().mutex_);
  bool changed = false;
  for (const auto& [key, value] : *properties.dictionary()) {
    // Equal values do not count as changes, so setting the same value again sends no message.
    if (properties_[key] == value) continue;
    properties_.set(key, value);
    changed = true;
  }
  if (changed) ServiceTree::announceChange(*this);
}

std::shared_ptr<Service> Service::parent() const {
  const std::lock_guard lock(ServiceTree::shared().mutex_);
  return parent_ ? sharedSelf(parent_) : nullptr;
}

std::vector<std::shared_ptr<Service>> Service::children() const {
  const std::lock_guard lock(ServiceTree::shared().mutex_);
  return children_;
}

void Service::publish(Service& parent) {
  ServiceTree& tree = ServiceTree::shared();
  const auto self = sharedSelf(this);
  std::unique_lock lock(tree.mutex_);
  if (parent_ || isTerminated()) return;
  if (parent.isTerminated()) {
    // `terminate` locks the same mutex and would deadlock if it were still held here.
    lock.unlock();
    terminate();
  } else {
    tree.add(self, parent);
  }
}

void Service::terminate() {
  ServiceTree& tree = ServiceTree::shared();
  const auto self = sharedSelf(this);
  if (!self) return;
  std::unique_lock lock(tree.mutex_);
  // A second or concurrent call gets an empty list, so `stop` runs once for each service.
  const auto terminated = tree.remove(self);
  lock.unlock();
  for (const auto& service : terminated) service->stop();
}

}  // namespace kelvane::driver
