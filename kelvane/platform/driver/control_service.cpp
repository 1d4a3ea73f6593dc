#include "kelvane/platform/driver/control_service.h"

#include <array>
#include <deque>
#include <map>
#include <mutex>

#include "kelvane/platform/abi/control.h"
#include "kelvane/platform/bits.h"

namespace kelvane::driver {
namespace {

using abi::control::FrameRing;
using abi::control::Memory;
using abi::control::Selector;

constexpr std::size_t kDefaultRingSize = 128 * 1024;

// The IEEE 1722 control header is this word and a stream ID.
constexpr std::size_t kControlHeaderSize = 12;
using IsControl = Flag<31>;
using Subtype = BitField<std::uint8_t, 30, 24>;
using Version = BitField<std::uint8_t, 22, 20>;
using MessageType = BitField<std::uint8_t, 19, 16>;
using Status = BitField<std::uint8_t, 15, 11>;
using ControlDataLength = BitField<std::uint16_t, 10, 0>;

static_assert(kControlHeaderSize + abi::control::kMaximumPayloadSize == kMaxPayloadSize);

std::array<std::uint8_t, kControlHeaderSize> controlHeader(const AVB1722ControlFrameInfo& info) {
  std::uint32_t word = IsControl::with(std::uint32_t{0}, true);
  word = Subtype::with(word, info.subtype);
  word = MessageType::with(word, info.messageType);
  word = Status::with(word, info.status);
  word = ControlDataLength::with(word, info.controlDataLength);
  std::array<std::uint8_t, kControlHeaderSize> header;
  ByteWriter(header).u32(word).u64(info.streamID);
  return header;
}

// Leaves `reader` at the payload.
AVB1722ControlFrameInfo readControlHeader(ByteReader& reader, MAC source, MAC destination) {
  const std::uint32_t word = reader.u32();
  if (Version::of(word) != 0) reader.fail();
  return {.subtype = Subtype::of(word),
          .messageType = MessageType::of(word),
          .status = Status::of(word),
          .controlDataLength = ControlDataLength::of(word),
          .streamID = reader.u64(),
          .sourceMAC = source,
          .destinationMAC = destination};
}

// The entities that a frame concerns.
using Addressees = std::array<std::uint64_t, 2>;

Addressees aecpAddressees(const AVB1722ControlFrameInfo& info, ByteReader& payload) {
  const bool isResponse = info.messageType % 2 != 0;
  const std::uint64_t controller = payload.u64();
  const std::uint64_t addressee = isResponse ? controller : info.streamID;
  return {addressee, addressee};
}

Addressees acmpAddressees(const AVB1722ControlFrameInfo& /*info*/, ByteReader& payload) {
  payload.skip(sizeof(std::uint64_t));    // The controller.
  return {payload.u64(), payload.u64()};  // Talker and listener.
}

struct Protocol {
  std::string_view serviceClass;
  std::uint8_t subtype;
  std::optional<MAC> group;
  Addressees (*addressees)(const AVB1722ControlFrameInfo& info, ByteReader& payload);
};

constexpr Protocol kAECP{abi::control::kAECPServiceClass, abi::control::kAECPSubtype, std::nullopt, aecpAddressees};
constexpr Protocol kACMP{abi::control::kACMPServiceClass, abi::control::kACMPSubtype,
                         abi::control::kACMPMulticastAddress, acmpAddressees};

// A receive ring with the reports of its frames. A frame keeps its space until the client's callback has returned.
class Inbox {
 public:
  explicit Inbox(std::size_t size) : memory_(size) {}

  const SharedMemory& memory() const { return memory_; }

  KSReturn arm(AsyncReference reports) {
    if (reports_) return KSReturn::Error;
    reports_ = std::move(reports);
    return KSReturn::Success;
  }

  void offer(const AVB1722ControlFrameInfo& info, ByteView payload) {
    if (!reports_) return;
    reclaim();
    const FrameRing ring(memory_.bytes());
    const std::size_t length = AVB1722ControlFrameInfo::kSize + payload.size();
    if (length > ring.size() - occupied_) return;

    const std::size_t offset = std::exchange(writeOffset_, ring.write(writeOffset_, info, payload));
    occupied_ += length;
    unread_.push_back({reports_.post({offset, length}), length});
  }

 private:
  struct Unread {
    std::uint64_t report;
    std::size_t length;
  };

  void reclaim() {
    const std::uint64_t completed = reports_.completed();
    for (; !unread_.empty() && unread_.front().report <= completed; unread_.pop_front()) {
      occupied_ -= unread_.front().length;
    }
  }

  const SharedMemory memory_;
  AsyncReference reports_;
  std::deque<Unread> unread_;
  std::size_t writeOffset_ = 0;
  std::size_t occupied_ = 0;
};

// Which frames a client wants. Any thread may ask or change it.
class Routes {
 public:
  bool include(const Addressees& addressees) const {
    const std::lock_guard lock(mutex_);
    return monitoring_ || std::ranges::any_of(addressees, [this](auto entityID) { return counts_.contains(entityID); });
  }

  KSReturn add(std::uint64_t entityID) {
    const std::lock_guard lock(mutex_);
    ++counts_[entityID];
    return KSReturn::Success;
  }

  KSReturn remove(std::uint64_t entityID) {
    const std::lock_guard lock(mutex_);
    const auto entry = counts_.find(entityID);
    if (entry == counts_.end()) return KSReturn::NotFound;
    if (--entry->second == 0) counts_.erase(entry);
    return KSReturn::Success;
  }

  KSReturn setMonitoring(bool monitoring) {
    const std::lock_guard lock(mutex_);
    monitoring_ = monitoring;
    return KSReturn::Success;
  }

 private:
  mutable std::mutex mutex_;                     // Guards the rest.
  std::map<std::uint64_t, std::size_t> counts_;  // How often each routing ID has been added.
  bool monitoring_ = false;
};

class ControlClient;

// A client answers a frame while the thread that woke it may still be on the adapter's queue. So that it need not wait
// for that thread, it enters the queue only to deliver to a client on this interface.
class ControlService final : public InterfaceService {
 public:
  ControlService(Key key, std::shared_ptr<Adapter> adapter, const Protocol& protocol)
      : InterfaceService(key, std::move(adapter), {protocol.serviceClass, abi::control::kServiceClass}),
        protocol_(protocol) {}

  std::shared_ptr<UserClient> newUserClient() override;
  void removeClient(const ControlClient& client);
  KSReturn transmit(const ControlFrame& frame);

 private:
  using Clients = std::vector<std::shared_ptr<ControlClient>>;

  bool startUp() override;
  void stop() override { subscription_ = {}; }
  void receive(const Frame& frame);
  Clients recipients(const AVB1722ControlFrameInfo& info, ByteView payload) const;

  const Protocol& protocol_;
  Adapter::Subscription subscription_;  // Guarded by the adapter's queue.
  mutable std::mutex mutex_;            // Guards `clients_`.
  Clients clients_;
};

class ControlClient final : public UserClient {
 public:
  // The connection keeps `service` alive.
  ControlClient(ControlService& service, std::size_t ringSize)
      : service_(service), inbox_(ringSize), transmitMemory_(ringSize) {}

  KSReturn call(std::uint32_t selector, Scalars inputs, MutableScalars outputs) override {
    const std::size_t inputCount = Selector{selector} == Selector::Transmit ? 2 : 1;
    if (inputs.size() != inputCount || !outputs.empty()) return KSReturn::BadArgument;
    switch (Selector{selector}) {
      case Selector::Transmit:
        return transmit(inputs[0], inputs[1]);
      case Selector::AddRoutingID:
        return routes_.add(inputs[0]);
      case Selector::RemoveRoutingID:
        return routes_.remove(inputs[0]);
      case Selector::SetMonitorMode:
        return routes_.setMonitoring(inputs[0] != 0);
      default:
        return KSReturn::Unsupported;
    }
  }

  KSReturn callAsync(std::uint32_t selector, AsyncReference events) override {
    if (Selector{selector} != Selector::ArmReports) return KSReturn::Unsupported;
    return service_.perform([&] { return inbox_.arm(std::move(events)); });
  }

  SharedMemory memory(std::uint32_t type) override {
    if (Memory{type} == Memory::ReceiveRing) return inbox_.memory();
    return Memory{type} == Memory::TransmitRing ? transmitMemory_ : SharedMemory();
  }

  void close() override { service_.removeClient(*this); }

  const Routes& routes() const { return routes_; }
  Inbox& inbox() { return inbox_; }

 private:
  KSReturn transmit(std::uint64_t offset, std::uint64_t length) {
    return transmitQueue_.sync([&] {
      const bool valid = FrameRing(transmitMemory_.bytes()).read(offset, length, outgoing_);
      return valid ? service_.transmit(outgoing_) : KSReturn::BadArgument;
    });
  }

  ControlService& service_;
  Routes routes_;
  Inbox inbox_;  // Guarded by the adapter's queue.
  const SharedMemory transmitMemory_;
  const Queue transmitQueue_{"kelvane.driver.control.transmit"};
  ControlFrame outgoing_;  // Guarded by that queue. Kept for its capacity.
};

bool ControlService::startUp() {
  const auto firstByte = controlHeader({.subtype = protocol_.subtype}).front();
  subscription_ = adapter().subscribe({kEtherTypeAVTP, firstByte, protocol_.group},
                                      weakly([this](const Frame& frame) { receive(frame); }));
  return true;
}

std::shared_ptr<UserClient> ControlService::newUserClient() {
  auto client = std::make_shared<ControlClient>(*this, adapter().controlRingSize().value_or(kDefaultRingSize));
  const std::lock_guard lock(mutex_);
  clients_.push_back(client);
  return client;
}

void ControlService::removeClient(const ControlClient& client) {
  const std::lock_guard lock(mutex_);
  std::erase_if(clients_, [&](const auto& other) { return other.get() == &client; });
}

KSReturn ControlService::transmit(const ControlFrame& frame) {
  const auto& [info, payload] = frame;
  if (info.subtype != protocol_.subtype || info.controlDataLength != payload.size()) return KSReturn::BadArgument;
  // Cut to its width, a message type or a status would say something else.
  if (!MessageType::fits(info.messageType) || !Status::fits(info.status)) return KSReturn::BadArgument;

  const auto header = controlHeader(info);
  const OutgoingFrame outgoing{
      .destination = info.destinationMAC, .etherType = kEtherTypeAVTP, .payload = header, .morePayload = payload};
  if (!outgoing.fits()) return KSReturn::BadArgument;  // Even if it would not leave the host.

  // Clients on this interface see what a peer would: the header as it is on the wire, and our address.
  ByteReader reader(header);
  const auto asReceived = readControlHeader(reader, adapter().macAddress(), info.destinationMAC);
  const Clients local = recipients(asReceived, payload);
  // A switch floods a frame to the all-zero address to every port: without an address, it stays on this host.
  const auto sendOnLink = [&] { return info.destinationMAC != 0 ? adapter().send(outgoing) : KSReturn::Success; };
  if (local.empty()) return sendOnLink();

  // One turn for both, so that they get the frame before any answer to it.
  return perform([&] {
    const KSReturn result = sendOnLink();
    if (result != KSReturn::Success) return result;
    for (const auto& client : local) client->inbox().offer(asReceived, frame.payload);
    return result;
  });
}

void ControlService::receive(const Frame& frame) {
  ByteReader reader(frame.payload);
  const auto info = readControlHeader(reader, frame.source, frame.destination);
  const ByteView payload = reader.bytes(info.controlDataLength);  // What follows is padding.
  if (!reader.ok() || payload.size() > abi::control::kMaximumPayloadSize) return;
  for (const auto& client : recipients(info, payload)) client->inbox().offer(info, payload);
}

auto ControlService::recipients(const AVB1722ControlFrameInfo& info, ByteView payload) const -> Clients {
  ByteReader reader(payload);
  const Addressees addressees = protocol_.addressees(info, reader);
  if (!reader.ok()) return {};

  Clients found;
  const std::lock_guard lock(mutex_);
  for (const auto& client : clients_) {
    if (client->routes().include(addressees)) found.push_back(client);
  }
  return found;
}

Services attach(const std::shared_ptr<Adapter>& adapter, const Protocol& protocol) {
  const auto service = Service::create<ControlService>(adapter, protocol);
  service->publish(adapter->interfaceService());
  return {service};
}

}  // namespace

Services attachAECP(const std::shared_ptr<Adapter>& adapter) { return attach(adapter, kAECP); }
Services attachACMP(const std::shared_ptr<Adapter>& adapter) { return attach(adapter, kACMP); }

}  // namespace kelvane::driver
