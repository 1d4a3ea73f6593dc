/*
 * Keeps the list of published services, matches them against clients' descriptions and queues
 * notifications. `Service` calls `add`, `remove` and `announceChange` with the mutex held, while
 * the public methods lock it themselves. Watches without a subject sit in the tree's own list and
 * must be armed before they report, whereas interests hang from their subject and report at once.
 */
#include "kelvane/platform/driver/service_tree.h"

#include <algorithm>

#include "kelvane/platform/internal/immortal.h"

namespace kelvane::driver {
namespace {

constexpr std::string_view kRootClass = "KSRegistryRoot";

void report(const std::shared_ptr<Watch>& watch, std::shared_ptr<Service> service, ServiceMessage message = {}) {
  // The block holds the service through its handle, so it outlives its termination until the
  // callback has run. `ended` is tested when the block runs, which also silences reports queued
  // before the watch was removed.
  watch->queue.async([watch, service = ServiceHandle(std::move(service)), message] {
    // Clearing the flag before the callback lets a change made during it queue another message
    // instead of being lost.
    if (message == ServiceMessage::PropertiesChanged) watch->changeIsQueued = false;
    if (!watch->ended) watch->callback(service, message);
  });
}

}  // namespace

ServiceTree& ServiceTree::shared() {
  static const Immortal<ServiceTree> tree;
  return *tree;
}

// The root never passes through `add`, so searches do not return it, though a parent match can
// still test it.
ServiceTree::ServiceTree() : root_(Service::create(Service::Classes{kRootClass})) {}

bool ServiceTree::matches(const Service& service, const Plist& matching) {
  if (const std::string* className = matching.string()) return service.conformsTo(*className);
  if (!matching.isDictionary()) return false;
  // Every entry must hold, so an empty dictionary matches any service.
  return std::ranges::all_of(*matching.dictionary(), [&](const auto& entry) {
    const auto& [key, value] = entry;
    if (key == kProviderClassKey) return value.isString() && matches(service, value);
    if (key == kPropertyMatchKey) return hasProperties(service, value);
    if (key == kPropertyExistsMatchKey) return value.isString() && service.properties_.contains(*value.string());
    // The value is a full description in its own right, so parent matches can nest and climb
    // several levels.
    if (key == kParentMatchKey) return service.parent_ && matches(*service.parent_, value);
    return service.properties_[key] == value;
  });
}

bool ServiceTree::hasProperties(const Service& service, const Plist& properties) {
  const auto isEqual = [&](const auto& entry) { return service.properties_[entry.first] == entry.second; };
  return properties.isDictionary() && std::ranges::all_of(*properties.dictionary(), isEqual);
}

std::vector<ServiceHandle> ServiceTree::matchingServices(const Plist& matching) const {
  std::vector<ServiceHandle> found;
  for (const auto& service : published_) {
    if (matches(*service, matching)) found.emplace_back(service);
  }
  return found;
}

std::vector<ServiceHandle> ServiceTree::find(const Plist& matching) const {
  const std::lock_guard lock(mutex_);
  return matchingServices(matching);
}

void ServiceTree::addWatch(const std::shared_ptr<Watch>& watch) {
  const std::lock_guard lock(mutex_);
  if (!watch->subject) {
    watches_.push_back(watch);
  } else if (watch->subject->isTerminated()) {
    // The subject's termination has already been announced, so the watch would otherwise never
    // hear of it.
    report(watch, watch->subject, ServiceMessage::Terminated);
  } else {
    watch->subject->interests_.push_back(watch);
  }
}

void ServiceTree::removeWatch(const std::shared_ptr<Watch>& watch) {
  watch->ended = true;
  const std::lock_guard lock(mutex_);
  std::erase(watch->subject ? watch->subject->interests_ : watches_, watch);
}

std::vector<ServiceHandle> ServiceTree::arm(Watch& watch) {
  const std::lock_guard lock(mutex_);
  // Arming and listing share one lock. A service published earlier is in the returned list and one
  // published later is reported by `add`, so none is missed or seen twice. Arming again returns
  // nothing.
  if (std::exchange(watch.armed, true)) return {};
  if (watch.kind == Watch::Kind::Matched) return matchingServices(watch.matching);

  std::vector<ServiceHandle> terminated;
  for (const auto& weak : std::exchange(watch.terminatedUnarmed, {})) {
    // Services destroyed in the meantime are left out.
    if (auto service = weak.lock()) terminated.emplace_back(std::move(service));
  }
  return terminated;
}

void ServiceTree::add(const std::shared_ptr<Service>& service, Service& parent) {
  // The parent link must be set before the loop, since a watch may match on the parent.
  service->parent_ = &parent;
  parent.children_.push_back(service);
  published_.push_back(service);
  for (const auto& watch : watches_) {
    if (watch->kind == Watch::Kind::Matched && watch->armed && matches(*service, watch->matching)) {
      report(watch, service);
    }
  }
}

// Returns the subtree, children first.
ServiceTree::ServiceList ServiceTree::remove(const std::shared_ptr<Service>& service) {
  // The list keeps every member alive while the links below are cut, so no destructor runs under
  // the mutex.
  ServiceList terminated;
  if (service->isTerminated()) return terminated;
  announceTermination(service, terminated);

  // The links go last, since matching the children needs their parents.
  if (service->parent_) std::erase(service->parent_->children_, service);
  for (const auto& member : terminated) {
    member->parent_ = nullptr;
    member->children_.clear();
  }
  std::erase_if(published_, [](const auto& member) { return member->isTerminated(); });
  return terminated;
}

void ServiceTree::announceTermination(const std::shared_ptr<Service>& service, ServiceList& terminated) {
  // Reports go out parents first, but the list is filled after the recursion. For A with children
  // B and C, the messages run A, B, C and the list reads B, C, A, the order in which `stop` is
  // called.
  service->terminated_ = true;
  for (const auto& watch : service->interests_) report(watch, service, ServiceMessage::Terminated);
  for (const auto& watch : watches_) {
    // A service with no parent never entered the tree, so its end is of no concern to these
    // watches.
    if (watch->kind != Watch::Kind::Terminated || !service->parent_ || !matches(*service, watch->matching)) continue;
    if (watch->armed) {
      report(watch, service);
    } else {
      // A notification may never be armed, and must not hoard the departed.
      std::erase_if(watch->terminatedUnarmed, [](const auto& weak) { return weak.expired(); });
      watch->terminatedUnarmed.push_back(service);
    }
  }
  for (const auto& child : service->children_) announceTermination(child, terminated);
  terminated.push_back(service);
}

void ServiceTree::announceChange(const Service& service) {
  if (service.isTerminated()) return;
  for (const auto& watch : service.interests_) {
    // `exchange` returns the old flag, so only the first of several changes queues a message.
    // Three changes before the block runs give one callback, which finds the latest values.
    if (!watch->changeIsQueued.exchange(true)) report(watch, watch->subject, ServiceMessage::PropertiesChanged);
  }
}

}  // namespace kelvane::driver
