/*
 * Runs one interface's MVRP and MSRP ports. Received frames pass from the adapter's subscription
 * through decoding and the port's own filter into the participant, whose indications come back
 * through the virtual `indicate` and go on to the observers. The MSRP port also holds the
 * adapter's MVRP port and joins the VLANs of its streams there, so a stream's declaration and its
 * VLAN have to change together. Listener and domain declarations are worked out afresh from the
 * participant's registrations when an indication touches them.
 */
#include "kelvane/platform/driver/srp.h"

#include <algorithm>
#include <mutex>
#include <ranges>

#include "kelvane/platform/internal/immortal.h"

namespace kelvane::driver::mrp {
namespace {

constexpr Domain kDefaultDomains[] = {
    {.trafficClass = abi::mrp::kTrafficClassA, .priority = 3, .vlanID = 2},
    {.trafficClass = abi::mrp::kTrafficClassB, .priority = 2, .vlanID = 2},
};

constexpr std::uint16_t kNoVLAN = 0;

// The one `T` of an adapter. A port keeps its adapter alive, so a live entry's key is never a reused address.
template <class T>
std::shared_ptr<T> portOf(const std::shared_ptr<Adapter>& adapter) {
  struct Ports {
    std::mutex mutex;
    std::map<const Adapter*, std::weak_ptr<T>> byAdapter;
  };
  static const Immortal<Ports> ports;

  // Ports of different adapters share this map, so their queues alone do not guard it. Making an
  // `MSRPPort` calls `MVRPPort::of` while this lock is held, which cannot deadlock because each
  // `T` has its own mutex.
  const std::lock_guard lock(ports->mutex);
  std::erase_if(ports->byAdapter, [](const auto& entry) { return entry.second.expired(); });
  // NOLINTNEXTLINE(bugprone-pointer-arithmetic-on-polymorphic-object): the pointer is a map's key.
  std::weak_ptr<T>& entry = ports->byAdapter[adapter.get()];
  std::shared_ptr<T> port = entry.lock();
  // The map keeps only a weak reference, so a port ends with its last holder and the next call
  // starts afresh.
  if (!port) entry = port = std::make_shared<T>(adapter);
  return port;
}

}  // namespace

// `application` is kept by reference, here and in the sending callback, so it must outlive the
// port.
Port::Port(const Application& application, const std::shared_ptr<Adapter>& adapter)
    : participant_(
          application, adapter->queue(),
          [&application, adapter](ByteView payload) {
            // A frame that cannot be sent is as good as lost, and the protocol recovers from that.
            adapter->send(
                {.destination = application.groupAddress, .etherType = application.etherType, .payload = payload});
          },
          [this](const Attribute& attribute, bool registered) { indicate(attribute, registered); }),
      application_(application),
      adapter_(adapter),
      subscription_(adapter->subscribe({.etherType = application.etherType, .group = application.groupAddress},
                                       [this](const Frame& frame) { receive(frame); })) {}

void Port::receive(const Frame& frame) {
  // The participant keeps one state for all observers, so a single congested one holds up the
  // frame for the others too.
  if (frame.destination != application_.groupAddress || std::ranges::any_of(observers_, &Observer::isCongested)) return;
  std::optional<Pdu> pdu = decode(application_, frame.payload);
  if (!pdu) return;
  const bool fromThisHost = frame.source == adapter_->macAddress();
  // Items are dropped before the participant sees them, so they leave no record behind.
  std::erase_if(pdu->items, [&](const Pdu::Item& item) { return ignores(item, fromThisHost); });
  participant_.receive(*pdu);
}

void Port::indicate(const Attribute& attribute, bool registered) {
  // The list is walked in place: an observer must not be added or removed during an indication.
  for (Observer* observer : observers_) observer->indicate(attribute, registered);
}

std::shared_ptr<MVRPPort> MVRPPort::of(const std::shared_ptr<Adapter>& adapter) { return portOf<MVRPPort>(adapter); }

void MVRPPort::join(std::uint16_t vlanID) {
  // Only the step from 0 to 1 declares. Two streams on VLAN 2 make a count of 2 but one
  // declaration, which the second `leave` withdraws.
  if (++members_[vlanID] == 1) participant_.declare(VLAN{vlanID}.attribute());
}

void MVRPPort::leave(std::uint16_t vlanID) {
  // Each call must undo an earlier `join`; `at` throws for a VLAN that has none.
  if (--members_.at(vlanID) > 0) return;
  members_.erase(vlanID);
  participant_.withdraw({VLAN::kType, vlanID});
}

bool MVRPPort::ignores(const Pdu::Item& item, bool /*fromThisHost*/) const {
  return !isVLANID(VLAN::of(item.attribute).vlanID);
}

std::shared_ptr<MSRPPort> MSRPPort::of(const std::shared_ptr<Adapter>& adapter) { return portOf<MSRPPort>(adapter); }

MSRPPort::MSRPPort(const std::shared_ptr<Adapter>& adapter) : Port(kMSRP, adapter), mvrp_(MVRPPort::of(adapter)) {
  updateDomains();
}

MSRPPort::~MSRPPort() {
  // The MVRP port may have other holders and live on, so the joins made here must be undone one by
  // one.
  for (const std::uint16_t vlanID : vlans_ | std::views::values) mvrp_->leave(vlanID);
}

void MSRPPort::declareTalker(const Talker& talker) {
  setVLAN({Talker::kAdvertiseType, talker.streamID}, talker.vlanID);
  participant_.declare(talker.attribute());
}

void MSRPPort::withdrawTalker(std::uint64_t streamID) {
  // The stream is withdrawn while its VLAN is still joined, the reverse of the order in
  // `declareTalker`.
  participant_.withdraw({Talker::kAdvertiseType, streamID});
  setVLAN({Talker::kAdvertiseType, streamID}, kNoVLAN);
}

void MSRPPort::declareListener(std::uint64_t streamID) {
  listeners_.insert(streamID);
  updateListener(streamID);
  // A talker is usually registered before a sink, first or not, has learnt the stream's ID, and so went unnoticed.
  for (const std::uint8_t type : {Talker::kAdvertiseType, Talker::kFailedType}) {
    // The qualified call tells the observers only; the override would run `updateListener` a
    // second time.
    if (const Attribute* talker = participant_.registered({type, streamID})) Port::indicate(*talker, true);
  }
}

void MSRPPort::withdrawListener(std::uint64_t streamID) {
  // Forgotten first, so that a later talker indication does not declare the listener again.
  listeners_.erase(streamID);
  participant_.withdraw({Listener::kType, streamID});
  setVLAN({Listener::kType, streamID}, kNoVLAN);
}

// Each process on an interface repeats the bridge's domain. If they believed one another, they would never leave it.
bool MSRPPort::ignores(const Pdu::Item& item, bool fromThisHost) const {
  return fromThisHost && item.attribute.type == Domain::kType && isDeclaration(item.event);
}

void MSRPPort::indicate(const Attribute& attribute, bool registered) {
  if (attribute.type == Domain::kType) {
    // Our own declarations are brought up to date before the observers hear, so one that asks for
    // `domain` gets the new value.
    updateDomains();
  } else if (attribute.type != Listener::kType) {
    const std::uint64_t streamID = Talker::of(attribute).streamID;
    if (listeners_.contains(streamID)) updateListener(streamID);
  }
  Port::indicate(attribute, registered);
}

void MSRPPort::updateListener(std::uint64_t streamID) {
  // A failed talker has another type and is not found here. An advertisement on VLAN 5 thus joins
  // 5 and declares Ready; once it is gone or has failed, 5 is left and the listener declares
  // AskingFailed.
  const Attribute* talker = participant_.registered({Talker::kAdvertiseType, streamID});
  setVLAN({Listener::kType, streamID}, talker ? Talker::of(*talker).vlanID : kNoVLAN);
  participant_.declare(
      Listener{streamID, talker ? ListenerDeclaration::Ready : ListenerDeclaration::AskingFailed}.attribute());
}

// An end station that disagrees with its bridge lies outside the domain and gets no reservation, so we give way.
void MSRPPort::updateDomains() {
  for (const Domain& fallback : kDefaultDomains) {
    const Domain wanted = neighboursDomainOr(fallback);
    // On the first run this creates a zeroed entry, which differs from both defaults, so the
    // constructor declares both classes.
    Domain& current = domains_[fallback.trafficClass];
    if (current == wanted) continue;
    // A domain's key spans its whole value, so a changed domain is another attribute and does not
    // replace the old declaration.
    participant_.withdraw(participant_.keyOf(current.attribute()));
    current = wanted;
    participant_.declare(current.attribute());
  }
}

Domain MSRPPort::neighboursDomainOr(const Domain& fallback) const {
  const auto& records = participant_.records();
  const Participant::Key first = participant_.keyOf(Domain{fallback.trafficClass}.attribute());
  const Participant::Key end =
      participant_.keyOf(Domain{static_cast<std::uint8_t>(fallback.trafficClass + 1)}.attribute());
  // Keys sort by class first, so the range from this class to the next, with priority and VLAN
  // zero at both ends, holds the class's domains.
  for (auto entry = records.lower_bound(first); entry != records.end() && entry->first < end; ++entry) {
    const Domain domain = Domain::of(entry->second.heard);
    const bool usable = entry->second.isRegistered() && isPriority(domain.priority) && isVLANID(domain.vlanID);
    // A neighbour that repeats the default does not end the search. If one registers priority 3 on
    // VLAN 2 for class A and another priority 3 on VLAN 5, the second is returned.
    if (usable && domain != fallback) return domain;
  }
  return fallback;
}

void MSRPPort::setVLAN(Participant::Key declaration, std::uint16_t vlanID) {
  // The new VLAN is joined before the old one is left. If both are the same, the count goes from 1
  // to 2 and back, and the VLAN is never withdrawn in between. An ID out of range, such as
  // `kNoVLAN`, only leaves.
  const auto previous = vlans_.extract(declaration);
  if (isVLANID(vlanID)) {
    mvrp_->join(vlanID);
    vlans_[declaration] = vlanID;
  }
  if (previous) mvrp_->leave(previous.mapped());
}

}  // namespace kelvane::driver::mrp
