#include "kelvane/interface/internal/service_slot.h"

#include <utility>

#include "kelvane/interface/interface.h"
#include "kelvane/platform/log.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

constexpr int kRetries = 50;
constexpr Duration kRetryInterval = std::chrono::milliseconds(100);

}  // namespace

ServiceSlot::ServiceSlot(AVBInterface& interface, const ServiceKind& kind)
    : interface_(interface), kind_(kind), queue_(interface.makeQueue(kind.queueRole)) {}

ServiceSlot::Object ServiceSlot::get() {
  {
    const std::lock_guard lock(mutex_);
    if (object_ && (!ending_ || kind_.isCallingBack(object_))) return object_;
  }
  return queue_.sync([this] {
    // Retrying is for a service that is still to be published, and nothing more comes from an interface that has gone.
    if (peek() || interface_.isGone()) return peek();
    if (!matched_) {
      attachAndCreate();
    } else if (!create()) {
      kind_.exclusive ? logFailure("first add") : logRetriesExhausted();
    }
    return peek();
  });
}

ServiceSlot::Object ServiceSlot::peek() const {
  const std::lock_guard lock(mutex_);
  return object_;
}

void ServiceSlot::terminated(Object object) {
  const std::lock_guard lock(mutex_);
  if (object == object_) ending_ = true;
  // Posted, because an announcement on the slot's queue may be waiting for the queue that this report comes from.
  queue_.async([this, interface = sharedSelf(&interface_), object = std::move(object)] { drop(object); });
}

void ServiceSlot::tearDown() {
  store(nullptr);
  detach();
}

void ServiceSlot::attachAndCreate() {
  const std::string& name = interface_.interfaceName();
  const bool granted = kind_.requests.attach(name);
  if (kind_.exclusive && !granted) return;

  matched_ = Notification::onMatched(kind_.matchingDictionary(name), queue_,
                                     interface_.weakly([this](const ServiceHandle&) { serviceMatched(); }));
  if (!matched_.drain().empty()) {
    if (create()) return;
    if (kind_.exclusive) logFailure("matched by first iteration");
  }
  for (int retry = 0; retry < kRetries; ++retry) {
    Clock::sleepFor(kRetryInterval);
    if (create()) return;
  }
  logRetriesExhausted();
}

void ServiceSlot::serviceMatched() {
  if (!peek() && !create() && kind_.exclusive) logFailure("matched");
}

bool ServiceSlot::create() {
  const auto interface = sharedSelf(&interface_);
  const Object object = kind_.create(interface);
  if (!object) return false;

  // An entity that registers from here on has got the new object from the getter.
  const auto entities = interface->virtualEntities();
  store(object);
  if (const auto delegate = interface->interfaceDelegate()) kind_.didAdd(*delegate, object, interface);
  for (const auto& entity : entities) kind_.didAdd(*entity, object, interface);
  return true;
}

void ServiceSlot::drop(const Object& object) {
  if (!object || object != peek()) return;
  if (const auto delegate = interface_.interfaceDelegate()) kind_.didRemove(*delegate, object, sharedSelf(&interface_));
  if (kind_.exclusive) detach();
  store(nullptr);

  // A successor published in the meantime was passed over while the slot was still full.
  if (matched_) create();
}

void ServiceSlot::store(Object object) {
  const std::lock_guard lock(mutex_);
  object_.swap(object);  // The old one dies outside the lock.
  ending_ = false;
}

void ServiceSlot::detach() {
  if (!matched_) return;
  matched_ = {};
  kind_.requests.detach(interface_.interfaceName());
}

void ServiceSlot::logFailure(const char* occasion) const {
  logError("Failed to initialise %s for %s after %s", kind_.title, interface_.interfaceName().c_str(), occasion);
}

void ServiceSlot::logRetriesExhausted() const { logFailure(formatted("%d retries", kRetries).c_str()); }

}  // namespace kelvane
