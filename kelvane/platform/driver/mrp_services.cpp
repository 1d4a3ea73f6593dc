#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "kelvane/platform/driver/reservation_services.h"
#include "kelvane/platform/driver/scalar_reader.h"
#include "kelvane/platform/driver/srp.h"

namespace kelvane::driver {
namespace {

using namespace abi::mrp;
using namespace mrp;

// How many events a client may fall behind, since a peer can change attributes faster than any client can follow.
constexpr std::uint64_t kMaximumBacklog = 4 * Participant::kMaximumAttributes;

// One kind of attribute of a port: shown in the registry, reported to connections, and declared on their behalf.
// An attribute stays declared while any connection wants it. All state is guarded by the queue.
class AttributeService : public InterfaceService, Port::Observer {
 public:
  AttributeService(Key key, std::shared_ptr<Adapter> adapter, std::string_view className, std::shared_ptr<Port> port,
                   Plist properties = {})
      : InterfaceService(key, std::move(adapter), {className}, std::move(properties)), port_(std::move(port)) {
    port_->addObserver(*this);
  }

  std::shared_ptr<UserClient> newUserClient() override;

 protected:
  /// Until the service has been stopped.
  template <class T = Port>
  T& port() const {
    return static_cast<T&>(*port_);
  }

  virtual bool serves(std::uint8_t type) const = 0;
  virtual Plist describe(const Attribute& attribute) const = 0;
  virtual CallbackWords wordsOf(const Attribute& /*attribute*/) const { return {}; }

  /// `inputs` begin with the attribute's ID. `first` is false if it is declared already.
  virtual KSReturn declare(Scalars /*inputs*/, bool /*first*/) { return KSReturn::Unsupported; }
  virtual void withdraw(std::uint64_t /*id*/) {}

  Plist computedProperty(std::string_view key) const override {
    return queue().sync([&] { return port_ ? liveProperty(key) : Plist(); });
  }

  virtual Plist liveProperty(std::string_view key) const;

 private:
  class Client;

  struct Session {
    AsyncReference events;
    std::uint64_t lastEvent = 0;
    std::set<std::uint64_t> declared;
  };

  void stop() override;
  void indicate(const Attribute& attribute, bool registered) override;
  bool isCongested() const override;
  void report(Session& session, const Attribute& attribute, bool registered) const;
  KSReturn call(Session& session, Selector selector, Scalars inputs);
  KSReturn release(Session& session, std::uint64_t id);
  void close(Session& session);
  bool isDeclared(std::uint64_t id) const;

  std::shared_ptr<Port> port_;
  std::vector<std::shared_ptr<Session>> sessions_;
};

class AttributeService::Client final : public UserClient {
 public:
  Client(std::shared_ptr<AttributeService> service, std::shared_ptr<Session> session)
      : service_(std::move(service)), session_(std::move(session)) {}

  KSReturn call(std::uint32_t selector, Scalars inputs, MutableScalars /*outputs*/) override {
    return service_->perform([&] { return service_->call(*session_, Selector{selector}, inputs); });
  }

  KSReturn callAsync(std::uint32_t selector, AsyncReference events) override {
    if (Selector{selector} != Selector::RegisterCallback) return KSReturn::Unsupported;
    return service_->perform([&] {
      session_->events = std::move(events);
      session_->lastEvent = 0;
      return KSReturn::Success;
    });
  }

  void close() override {
    service_->queue().sync([this] { service_->close(*session_); });
  }

 private:
  const std::shared_ptr<AttributeService> service_;
  const std::shared_ptr<Session> session_;
};

std::shared_ptr<UserClient> AttributeService::newUserClient() {
  const auto session = std::make_shared<Session>();
  queue().sync([&] { sessions_.push_back(session); });
  return std::make_shared<Client>(sharedSelf(this), session);
}

Plist AttributeService::liveProperty(std::string_view key) const {
  const bool local = key == kLocalAttributesKey;
  if (!local && key != kRemoteAttributesKey) return {};
  Plist::Array attributes;
  for (const auto& [name, record] : port().participant().records()) {
    if (!serves(name.type)) continue;
    const auto shown = local ? record.declared : record.isRegistered() ? std::optional(record.heard) : std::nullopt;
    if (!shown) continue;
    Plist& attribute = attributes.emplace_back(describe(*shown));
    attribute.set(kRegistrarStateKey, std::to_underlying(record.registrar));
    attribute.set(kApplicantStateKey, std::to_underlying(record.applicant));
  }
  return attributes;
}

void AttributeService::stop() {
  while (!sessions_.empty()) close(*sessions_.back());
  port_->removeObserver(*this);
  port_.reset();
}

void AttributeService::indicate(const Attribute& attribute, bool registered) {
  if (!serves(attribute.type)) return;
  for (const auto& session : sessions_) report(*session, attribute, registered);
}

bool AttributeService::isCongested() const {
  return std::ranges::any_of(sessions_, [](const auto& session) {
    return session->lastEvent > session->events.completed() + kMaximumBacklog;
  });
}

void AttributeService::report(Session& session, const Attribute& attribute, bool registered) const {
  using abi::mrp::Event;
  CallbackWords words = wordsOf(attribute);
  words.set(kEventWord, std::to_underlying(registered ? Event::Registered : Event::Deregistered));
  session.lastEvent = session.events.post(words.arguments());
}

KSReturn AttributeService::call(Session& session, Selector selector, Scalars inputs) {
  if (std::ranges::count(sessions_, &session, &std::shared_ptr<Session>::get) == 0) return KSReturn::NotOpen;
  switch (selector) {
    case Selector::Register: {
      const KSReturn result = inputs.empty() ? KSReturn::BadArgument : declare(inputs, !isDeclared(inputs[0]));
      if (result == KSReturn::Success) session.declared.insert(inputs[0]);
      return result;
    }
    case Selector::Deregister:
      return inputs.size() == 1 ? release(session, inputs[0]) : KSReturn::BadArgument;
    case Selector::SendPreregistered:
      for (const auto& [name, record] : port().participant().records()) {
        if (serves(name.type) && record.isRegistered()) report(session, record.heard, true);
      }
      return KSReturn::Success;
    default:
      return KSReturn::Unsupported;
  }
}

KSReturn AttributeService::release(Session& session, std::uint64_t id) {
  if (session.declared.erase(id) == 0) return KSReturn::NotFound;
  if (!isDeclared(id)) withdraw(id);
  return KSReturn::Success;
}

void AttributeService::close(Session& session) {
  while (!session.declared.empty()) release(session, *session.declared.begin());
  std::erase_if(sessions_, [&](const auto& other) { return other.get() == &session; });
}

bool AttributeService::isDeclared(std::uint64_t id) const {
  return std::ranges::any_of(sessions_, [&](const auto& session) { return session->declared.contains(id); });
}

Plist dictionary(std::initializer_list<std::pair<std::string_view, Plist>> entries) {
  return Plist::Dictionary(entries.begin(), entries.end());
}

class VLANService final : public AttributeService {
 public:
  VLANService(Key key, const std::shared_ptr<Adapter>& adapter)
      : AttributeService(key, adapter, kMVRPClass, MVRPPort::of(adapter)) {}

 private:
  bool serves(std::uint8_t type) const override { return type == VLAN::kType; }

  Plist describe(const Attribute& attribute) const override {
    return dictionary({{kVLANIDKey, VLAN::of(attribute).vlanID}});
  }

  CallbackWords wordsOf(const Attribute& attribute) const override {
    CallbackWords words;
    words.set(kVLANIDWord, VLAN::of(attribute).vlanID);
    return words;
  }

  KSReturn declare(Scalars inputs, bool first) override {
    if (inputs.size() != 1 || !isVLANID(inputs[0])) return KSReturn::BadArgument;
    if (first) port<MVRPPort>().join(static_cast<std::uint16_t>(inputs[0]));
    return KSReturn::Success;
  }

  void withdraw(std::uint64_t id) override { port<MVRPPort>().leave(static_cast<std::uint16_t>(id)); }
};

class TalkerService final : public AttributeService {
 public:
  TalkerService(Key key, const std::shared_ptr<Adapter>& adapter)
      : AttributeService(key, adapter, kTalkerClass, MSRPPort::of(adapter)) {}

 private:
  bool serves(std::uint8_t type) const override {
    return type == Talker::kAdvertiseType || type == Talker::kFailedType;
  }

  Plist describe(const Attribute& attribute) const override {
    const Talker talker = Talker::of(attribute);
    return dictionary({
        {kStreamIDKey, talker.streamID},
        {kDestinationMACKey, bytesOfMAC(talker.destination)},
        {kVLANIDKey, talker.vlanID},
        {kMaxFrameSizeKey, talker.maxFrameSize},
        {kMaxIntervalFramesKey, talker.maxIntervalFrames},
        {kPriorityKey, talker.priority},
        {kRankKey, talker.rank},
        {kAccumulatedLatencyKey, talker.accumulatedLatency},
        {kFailureBridgeIDKey, talker.failureBridgeID},
        {kFailureCodeKey, talker.failureCode},
    });
  }

  CallbackWords wordsOf(const Attribute& attribute) const override {
    const Talker talker = Talker::of(attribute);
    CallbackWords words;
    words.setWide(kStreamIDWord, talker.streamID);
    words.setWide(kDestinationWord, talker.destination);
    words.set(kTalkerVLANIDWord, talker.vlanID);
    words.set(kMaximumFrameSizeWord, talker.maxFrameSize);
    words.set(kMaximumIntervalFramesWord, talker.maxIntervalFrames);
    words.set(kPriorityWord, talker.priority);
    words.set(kRankWord, talker.rank);
    words.set(kAccumulatedLatencyWord, talker.accumulatedLatency);
    words.setWide(kFailureBridgeIDWord, talker.failureBridgeID);
    words.set(kFailureCodeWord, talker.failureCode);
    return words;
  }

  KSReturn declare(Scalars inputs, bool /*first*/) override {
    ScalarReader in(inputs);
    const Talker talker{.streamID = in.next(),
                        .destination = in.next(kMaxMAC),
                        .vlanID = in.next(kMaxVLANID),
                        .maxFrameSize = in.next<std::uint16_t>(),
                        .maxIntervalFrames = in.next<std::uint16_t>(),
                        .priority = in.next(kMaxPriority),
                        .rank = in.next(Talker::kMaxRank),
                        .accumulatedLatency = in.next<std::uint32_t>()};
    if (!in.complete()) return KSReturn::BadArgument;
    port<MSRPPort>().declareTalker(talker);
    return KSReturn::Success;
  }

  void withdraw(std::uint64_t id) override { port<MSRPPort>().withdrawTalker(id); }
};

class ListenerService final : public AttributeService {
 public:
  ListenerService(Key key, const std::shared_ptr<Adapter>& adapter)
      : AttributeService(key, adapter, kListenerClass, MSRPPort::of(adapter)) {}

 private:
  bool serves(std::uint8_t type) const override { return type == Listener::kType; }

  Plist describe(const Attribute& attribute) const override {
    return dictionary({{kStreamIDKey, Listener::of(attribute).streamID}, {kFourPackKey, attribute.subtype}});
  }

  CallbackWords wordsOf(const Attribute& attribute) const override {
    CallbackWords words;
    words.setWide(kStreamIDWord, Listener::of(attribute).streamID);
    words.set(kDeclarationTypeWord, attribute.subtype);
    return words;
  }

  KSReturn declare(Scalars inputs, bool /*first*/) override {
    if (inputs.size() != 1) return KSReturn::BadArgument;
    port<MSRPPort>().declareListener(inputs[0]);
    return KSReturn::Success;
  }

  void withdraw(std::uint64_t id) override { port<MSRPPort>().withdrawListener(id); }
};

// Read through its properties alone.
class DomainService final : public AttributeService {
 public:
  DomainService(Key key, const std::shared_ptr<Adapter>& adapter)
      : AttributeService(key, adapter, kDomainClass, MSRPPort::of(adapter), dictionary({{kMSRPCapableKey, true}})) {}

  std::shared_ptr<UserClient> newUserClient() override { return nullptr; }

 private:
  bool serves(std::uint8_t type) const override { return type == Domain::kType; }

  Plist describe(const Attribute& attribute) const override {
    const Domain domain = Domain::of(attribute);
    return dictionary(
        {{kTrafficClassKey, domain.trafficClass}, {kPCPKey, domain.priority}, {kVLANIDKey, domain.vlanID}});
  }

  Plist liveProperty(std::string_view key) const override {
    const MSRPPort& msrp = port<MSRPPort>();
    if (key == kClassAPCPKey) return msrp.domain(kTrafficClassA).priority;
    if (key == kClassAVLANIDKey) return msrp.domain(kTrafficClassA).vlanID;
    if (key == kClassBPCPKey) return msrp.domain(kTrafficClassB).priority;
    if (key == kClassBVLANIDKey) return msrp.domain(kTrafficClassB).vlanID;
    return AttributeService::liveProperty(key);
  }
};

template <class... Kinds>
Services attach(const std::shared_ptr<Adapter>& adapter) {
  Services services{Service::create<Kinds>(adapter)...};
  for (const auto& service : services) service->publish(adapter->interfaceService());
  return services;
}

}  // namespace

Services attachMVRP(const std::shared_ptr<Adapter>& adapter) { return attach<VLANService>(adapter); }

Services attachMSRP(const std::shared_ptr<Adapter>& adapter) {
  return attach<DomainService, TalkerService, ListenerService>(adapter);
}

}  // namespace kelvane::driver
