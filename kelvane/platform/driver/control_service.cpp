#include "kelvane/platform/driver/control_service.h"

#include <array>
#include <deque>
#include <map>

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

class ControlClient;

// All its state, and that of its clients, is guarded by the adapter's queue.
class ControlService final : public InterfaceService {
 public:
  ControlService(Key key, std::shared_ptr<Adapter> adapter, const Protocol& protocol)
      : InterfaceService(key, std::move(adapter), {protocol.serviceClass, abi::control::kServiceClass}),
        protocol_(protocol) {}

  std::shared_ptr<UserClient> newUserClient() override;
  void removeClient(const ControlClient& client);
  KSReturn transmit(const ControlFrame& frame);

 private:
  bool startUp() override;
  void stop() override { subscription_ = {}; }
  void receive(const Frame& frame);
  void route(const AVB1722ControlFrameInfo& info, ByteView payload);

  const Protocol& protocol_;
  Adapter::Subscription subscription_;
  std::vector<std::shared_ptr<ControlClient>> clients_;
};

class ControlClient final : public UserClient {
 public:
  // The connection keeps `service` alive.
  ControlClient(ControlService& service, std::size_t ringSize)
      : service_(service), inbox_(ringSize), transmitMemory_(ringSize) {}

  KSReturn call(std::uint32_t selector, Scalars inputs, MutableScalars outputs) override {
    const std::size_t inputCount = Selector{selector} == Selector::Transmit ? 2 : 1;
    if (inputs.size() != inputCount || !outputs.empty()) return KSReturn::BadArgument;
    return service_.perform([&] { return dispatch(Selector{selector}, inputs); });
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

  void offer(const Addressees& addressees, const AVB1722ControlFrameInfo& info, ByteView payload) {
    const auto routes = [this](std::uint64_t entityID) { return routingIDs_.contains(entityID); };
    if (monitoring_ || std::ranges::any_of(addressees, routes)) inbox_.offer(info, payload);
  }

 private:
  KSReturn dispatch(Selector selector, Scalars inputs) {
    switch (selector) {
      case Selector::Transmit:
        if (!FrameRing(transmitMemory_.bytes()).read(inputs[0], inputs[1], outgoing_)) return KSReturn::BadArgument;
        return service_.transmit(outgoing_);
      case Selector::AddRoutingID:
        ++routingIDs_[inputs[0]];
        return KSReturn::Success;
      case Selector::RemoveRoutingID:
        return removeRoutingID(inputs[0]);
      case Selector::SetMonitorMode:
        monitoring_ = inputs[0] != 0;
        return KSReturn::Success;
      default:
        return KSReturn::Unsupported;
    }
  }

  KSReturn removeRoutingID(std::uint64_t entityID) {
    const auto entry = routingIDs_.find(entityID);
    if (entry == routingIDs_.end()) return KSReturn::NotFound;
    if (--entry->second == 0) routingIDs_.erase(entry);
    return KSReturn::Success;
  }

  ControlService& service_;
  Inbox inbox_;
  const SharedMemory transmitMemory_;
  ControlFrame outgoing_;                            // Kept for its capacity.
  std::map<std::uint64_t, std::size_t> routingIDs_;  // How often each has been added.
  bool monitoring_ = false;
};

bool ControlService::startUp() {
  const auto firstByte = controlHeader({.subtype = protocol_.subtype}).front();
  subscription_ = adapter().subscribe({kEtherTypeAVTP, firstByte, protocol_.group},
                                      weakly([this](const Frame& frame) { receive(frame); }));
  return true;
}

std::shared_ptr<UserClient> ControlService::newUserClient() {
  auto client = std::make_shared<ControlClient>(*this, adapter().controlRingSize().value_or(kDefaultRingSize));
  queue().sync([&] { clients_.push_back(client); });
  return client;
}

void ControlService::removeClient(const ControlClient& client) {
  queue().sync([&] { std::erase_if(clients_, [&](const auto& other) { return other.get() == &client; }); });
}

KSReturn ControlService::transmit(const ControlFrame& frame) {
  const auto& [info, payload] = frame;
  if (info.subtype != protocol_.subtype || info.controlDataLength != payload.size()) return KSReturn::BadArgument;

  const auto header = controlHeader(info);
  const KSReturn result = adapter().send(OutgoingFrame{
      .destination = info.destinationMAC, .etherType = kEtherTypeAVTP, .payload = header, .morePayload = payload});
  if (result != KSReturn::Success) return result;

  // Clients on this interface see what a peer would: fields cut to their width on the wire, and our address.
  ByteReader reader(header);
  route(readControlHeader(reader, adapter().macAddress(), info.destinationMAC), payload);
  return KSReturn::Success;
}

void ControlService::receive(const Frame& frame) {
  ByteReader reader(frame.payload);
  const auto info = readControlHeader(reader, frame.source, frame.destination);
  const ByteView payload = reader.bytes(info.controlDataLength);  // What follows is padding.
  if (reader.ok() && payload.size() <= abi::control::kMaximumPayloadSize) route(info, payload);
}

void ControlService::route(const AVB1722ControlFrameInfo& info, ByteView payload) {
  ByteReader reader(payload);
  const Addressees addressees = protocol_.addressees(info, reader);
  if (!reader.ok()) return;
  for (const auto& client : clients_) client->offer(addressees, info, payload);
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
