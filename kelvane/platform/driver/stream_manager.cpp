/*
 * Creates and ends an interface's streams for its clients, hands out stream indexes and accounts
 * for bandwidth. A client's call is carried to the manager's queue, where a selector picks the
 * operation and a `ScalarReader` takes the arguments apart in order. A new stream is checked,
 * entered by its ID and published below its parent; destroying it or stopping the manager takes it
 * out of the same map and terminates its node. Output streams must also be admitted against a
 * limit that they share with the reservations made on request.
 */
#include <algorithm>
#include <limits>
#include <map>
#include <ranges>
#include <set>
#include <utility>

#include "kelvane/platform/driver/reservation_services.h"
#include "kelvane/platform/driver/scalar_reader.h"
#include "kelvane/platform/driver/stream_service.h"

namespace kelvane::driver {
namespace {

using namespace abi::stream_manager;
namespace queues = abi::stream_queue;

// Taken for a link that does not tell its speed: the slowest that AVB runs on.
constexpr std::uint64_t kAssumedLinkSpeed = 100'000'000;
constexpr std::uint32_t kTransmitQueueIndex = 0;

// The lowest free one of the 65,536.
class StreamIndexes {
 public:
  KSReturn take(MutableScalars outputs) {
    // Checked first, so that a malformed call does not use up an index.
    if (outputs.size() != 1) return KSReturn::BadArgument;
    // `fresh_` is wider than an index so that it can reach 65,536, which means that all have been
    // handed out.
    if (returned_.empty() && fresh_ > std::numeric_limits<std::uint16_t>::max()) return KSReturn::NoResources;
    // Returned indexes are all below `fresh_`, so the smallest of them is the lowest free one.
    // After 0, 1 and 2 are taken and 1 is given back, the next are 1 and then 3.
    outputs[0] = returned_.empty() ? fresh_++ : returned_.extract(returned_.begin()).value();
    return KSReturn::Success;
  }

  KSReturn giveBack(std::uint64_t index) {
    // An index that was never handed out fails the first test, and one given back twice fails the
    // second.
    return index < fresh_ && returned_.insert(index).second ? KSReturn::Success : KSReturn::NotFound;
  }

 private:
  std::uint64_t fresh_ = 0;  // No index from here on has ever been handed out.
  std::set<std::uint64_t> returned_;
};

StreamAddress readAddress(ScalarReader& in) {
  // Braces evaluate from left to right, so this is the order of the inputs: stream ID, VLAN,
  // priority, destination. Callers test `complete` once, after their last read.
  return {.streamID = in.next(), .vlan = {in.next(kMaxVLANID), in.next(kMaxPriority)}, .destination = in.next(kMaxMAC)};
}

RingLayout readRing(ScalarReader& in) {
  return {in.next<std::uint32_t>(), in.next<std::uint32_t>(), in.next<std::uint32_t>()};
}

SurfaceLayout readSurfaces(ScalarReader& in) {
  // Unused, but it has to be read to reach the two values behind it.
  in.next<std::uint32_t>();  // Surfaces per second, which only a shaper would need.
  return {in.next<std::uint32_t>(), in.next<std::uint32_t>()};
}

std::shared_ptr<Service> publishNode(std::string_view className, Service& parent, Plist properties = {}) {
  const auto node = Service::create(Service::Classes{className}, std::move(properties));
  node->publish(parent);
  return node;
}

// All state is guarded by the queue.
class StreamManager final : public InterfaceService {
 public:
  /// Output streams are published below `transmitQueue`, video-surface streams below `surfaceParent`.
  StreamManager(Key key, std::shared_ptr<Adapter> adapter, std::shared_ptr<Service> transmitQueue,
                std::shared_ptr<Service> surfaceParent)
      : InterfaceService(key, std::move(adapter), {kServiceClass}),
        transmitQueue_(std::move(transmitQueue)),
        surfaceParent_(std::move(surfaceParent)) {}

  std::shared_ptr<UserClient> newUserClient() override { return std::make_shared<Client>(sharedSelf(this)); }

 private:
  class Client final : public UserClient {
   public:
    explicit Client(std::shared_ptr<StreamManager> manager) : manager_(std::move(manager)) {}

    KSReturn call(std::uint32_t selector, Scalars inputs, MutableScalars outputs) override {
      // The lambda borrows the caller's inputs and outputs, which works because `perform` returns
      // its result and so has run it by then.
      return manager_->perform([&] { return manager_->call(Selector{selector}, inputs, outputs); });
    }

   private:
    const std::shared_ptr<StreamManager> manager_;
  };

  // By stream ID, the node whose termination ends the stream: the stream itself, or its receive queue.
  using Streams = std::map<std::uint64_t, std::shared_ptr<Service>>;
  // By stream ID, in bits per second.
  using Bandwidths = std::map<std::uint64_t, std::uint64_t>;

  KSReturn call(Selector selector, Scalars inputs, MutableScalars outputs) {
    using enum Selector;
    const bool single = inputs.size() == 1;
    switch (selector) {
      case NextStreamIndex:
        return indexes_.take(outputs);
      case ReleaseStreamIndex:
        return single ? indexes_.giveBack(inputs[0]) : KSReturn::BadArgument;
      case CreateUserSpaceInput:
        return createUserSpaceInput(ScalarReader(inputs));
      case CreateUserSpaceOutput:
        return createUserSpaceOutput(ScalarReader(inputs));
      case CreateIIDCInput:
        return createIIDCInput(ScalarReader(inputs));
      case CreateIIDCOutput:
        return createIIDCOutput(ScalarReader(inputs));
      case DestroyInput:
        return single ? destroy(inputs_, inputs[0]) : KSReturn::BadArgument;
      case DestroyOutput:
        if (!single) return KSReturn::BadArgument;
        // The bandwidth goes with the stream. For an unknown ID nothing is erased, and `destroy`
        // reports NotFound.
        registered_.erase(inputs[0]);
        return destroy(outputs_, inputs[0]);
      case GetBufferLaunchTimeOffset:
      case GetPhysicalLaunchTimeOffset:
        if (!single || inputs[0] != kTransmitQueueIndex || outputs.size() != 1) return KSReturn::BadArgument;
        outputs[0] = 0;  // Frames leave at once.
        return KSReturn::Success;
      case AllocateBandwidth:
        // A second request for the same ID replaces the first instead of adding to it.
        return inputs.size() == 2 ? admit(reserved_, inputs[0], inputs[1]) : KSReturn::BadArgument;
      case ReleaseBandwidth:
        if (!single) return KSReturn::BadArgument;
        return reserved_.erase(inputs[0]) > 0 ? KSReturn::Success : KSReturn::NotFound;
    }
    // The selector is cast from any number a client passes, so values outside the enumeration end
    // up here.
    return KSReturn::Unsupported;
  }

  KSReturn createUserSpaceInput(ScalarReader in) {
    StreamAddress address = readAddress(in);
    const RingLayout ring = readRing(in);
    // The EtherType is an optional last input; without it the address keeps its default, AVTP.
    if (in.hasMore()) address.etherType = in.next<std::uint16_t>();
    // Everything is checked before the first node is published, so a refused call leaves nothing
    // behind.
    if (!in.complete() || !ring.isValid() || inputs_.contains(address.streamID)) return KSReturn::BadArgument;

    Plist properties;
    properties.set(queues::kConfiguredKey, true);
    properties.set(abi::stream::kEtherTypeKey, address.etherType);
    properties.set(queues::kVLANIDKey, address.vlan.vlanID);
    properties.set(queues::kPCPKey, address.vlan.priority);
    const auto receiveQueue = publishNode(queues::kReceiveClass, adapter().adapterService(), std::move(properties));
    makeUserSpaceInputStream(sharedSelf(&adapter()), address, ring)->publish(*receiveQueue);
    inputs_[address.streamID] = receiveQueue;
    return KSReturn::Success;
  }

  KSReturn createUserSpaceOutput(ScalarReader in) {
    StreamAddress address = readAddress(in);
    const RingLayout ring = readRing(in);
    in.next();  // Reserved.
    const std::uint64_t bandwidth = in.next();
    if (in.hasMore()) address.etherType = in.next<std::uint16_t>();
    if (!in.complete() || !ring.isValid()) return KSReturn::BadArgument;
    // The stream exists before it is admitted, but if `addOutput` refuses it, it is dropped
    // without having been published.
    return addOutput(makeUserSpaceOutputStream(sharedSelf(&adapter()), address, ring), bandwidth, *transmitQueue_);
  }

  KSReturn createIIDCInput(ScalarReader in) {
    const StreamAddress address = readAddress(in);
    // Read and checked like an output's, though an input stream is made without them.
    const SurfaceLayout surfaces = readSurfaces(in);
    if (!in.complete() || !surfaces.isValid() || inputs_.contains(address.streamID)) return KSReturn::BadArgument;
    (inputs_[address.streamID] = makeIIDCInputStream(sharedSelf(&adapter()), address))->publish(*surfaceParent_);
    return KSReturn::Success;
  }

  KSReturn createIIDCOutput(ScalarReader in) {
    const StreamAddress address = readAddress(in);
    const SurfaceLayout surfaces = readSurfaces(in);
    const std::uint64_t bandwidth = in.next();
    if (!in.complete() || !surfaces.isValid()) return KSReturn::BadArgument;
    return addOutput(makeIIDCOutputStream(sharedSelf(&adapter()), address, surfaces), bandwidth, *surfaceParent_);
  }

  KSReturn addOutput(const std::shared_ptr<StreamService>& stream, std::uint64_t bandwidth, Service& parent) {
    const std::uint64_t streamID = stream->address().streamID;
    // This has to come before `admit`, which would overwrite the bandwidth of the stream that
    // already has the ID.
    if (outputs_.contains(streamID)) return KSReturn::BadArgument;
    // Nothing is entered or published until the bandwidth is granted, so a refusal needs no
    // undoing here.
    if (const KSReturn result = admit(registered_, streamID, bandwidth); result != KSReturn::Success) return result;
    outputs_[streamID] = stream;
    stream->publish(parent);
    return KSReturn::Success;
  }

  static KSReturn destroy(Streams& streams, std::uint64_t streamID) {
    // The entry leaves the map before the node is terminated, so the ID is already free by then,
    // and the extracted handle keeps the node alive through the call.
    const auto entry = streams.extract(streamID);
    if (!entry) return KSReturn::NotFound;
    entry.mapped()->terminate();
    return KSReturn::Success;
  }

  void stop() override {
    // `destroy` takes the ID by value, so it stays good after its entry is gone. Each pass removes
    // one entry, which ends the loop.
    for (Streams* streams : {&inputs_, &outputs_}) {
      while (!streams->empty()) destroy(*streams, streams->begin()->first);
    }
  }

  std::uint64_t linkSpeed() const {
    // An adapter reports 0 when the speed is unknown. Used as it is, that would make the limit 0
    // and refuse any stream that needs bandwidth.
    const std::uint64_t speed = adapter().linkSpeed();
    return speed != 0 ? speed : kAssumedLinkSpeed;
  }

  // IEEE 802.1Q leaves a quarter of the link to other traffic.
  std::uint64_t maximumBandwidth() const { return linkSpeed() / 4 * 3; }

  static std::uint64_t bandwidthOf(const Bandwidths& bandwidths, std::uint64_t streamID) {
    const auto found = bandwidths.find(streamID);
    // Zero for a stream without an entry lets `allocatedBandwidth` count its reservation in full.
    return found == bandwidths.end() ? 0 : found->second;
  }

  std::uint64_t registeredBandwidth() const {
    std::uint64_t sum = 0;
    for (const std::uint64_t bandwidth : registered_ | std::views::values) sum += bandwidth;
    return sum;
  }

  // A stream and the reservation for it are the same traffic, so only the larger of the two counts.
  std::uint64_t allocatedBandwidth() const {
    // Each reservation adds only what exceeds its stream's registered figure. With 15 registered,
    // a reservation of 20 adds 5 and makes 20; with 25 registered it adds 0 and makes 25.
    // Subtracting the smaller of the two keeps the unsigned difference from going below zero.
    std::uint64_t sum = registeredBandwidth();
    for (const auto& [streamID, bandwidth] : reserved_)
      sum += bandwidth - std::min(bandwidth, bandwidthOf(registered_, streamID));
    return sum;
  }

  // Enters the new figure, sums up, and restores the old one if the total is too high. At 100 Mb/s
  // the limit is 75: with 40 taken by others, a request for 35 is granted and one for 40 is
  // refused. The old figure for the same ID does not count against the new.
  KSReturn admit(Bandwidths& bandwidths, std::uint64_t streamID, std::uint64_t bandwidth) {
    if (bandwidth > maximumBandwidth()) return KSReturn::NoResources;  // It could make the sum wrap.
    auto previous = bandwidths.extract(streamID);
    bandwidths[streamID] = bandwidth;
    if (allocatedBandwidth() <= maximumBandwidth()) return KSReturn::Success;
    // Inserting a node does not replace an existing key, so the refused figure has to go first. If
    // there was no previous entry, the handle is empty and inserting it does nothing.
    bandwidths.erase(streamID);
    bandwidths.insert(std::move(previous));
    return KSReturn::NoResources;
  }

  Plist computedProperty(std::string_view key) const override {
    if (key == kCurrentBandwidthKey) return linkSpeed();
    if (key == kMaxBandwidthKey) return maximumBandwidth();
    // The two sums walk maps that belong to the queue, so they are taken there; the link's speed
    // and the limit come from the adapter and need none of the manager's state.
    if (key == kAllocatedBandwidthKey) return queue().sync([this] { return allocatedBandwidth(); });
    if (key == kRegisteredBandwidthKey) return queue().sync([this] { return registeredBandwidth(); });
    return {};
  }

  const std::shared_ptr<Service> transmitQueue_;
  const std::shared_ptr<Service> surfaceParent_;
  StreamIndexes indexes_;
  Streams inputs_;
  Streams outputs_;
  Bandwidths reserved_;    // On request.
  Bandwidths registered_;  // For the output streams that exist.
};

}  // namespace

// Builds the nodes from the top down, since the manager needs the parents of its future streams
// when it is made: the transmit queue for user-space output, and the node below the controller for
// video surfaces. The manager is published last, when both are in place.
Services attachStreamManager(const std::shared_ptr<Adapter>& adapter) {
  Plist properties;
  properties.set(queues::kMulticastAllowedKey, true);
  properties.set(queues::kCanTransmitKey, true);
  properties.set(queues::kQueueIndexKey, kTransmitQueueIndex);
  const auto transmitQueue = publishNode(queues::kTransmitClass, adapter->adapterService(), std::move(properties));
  const auto controller = publishNode(abi::iidc_stream::kControllerClass, adapter->adapterService());
  const auto manager =
      Service::create<StreamManager>(adapter, transmitQueue, publishNode(abi::iidc_stream::kParentClass, *controller));
  manager->publish(adapter->adapterService());
  return {transmitQueue, controller, manager};
}

}  // namespace kelvane::driver
