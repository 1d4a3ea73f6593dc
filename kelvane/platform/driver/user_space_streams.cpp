/*
 * Moves packets between an adapter and a ring in shared memory made of headers, payloads and one
 * descriptor per packet. The input stream copies each matching frame into the next slot, reports
 * slots in batches and counts them as on loan until the client's callback for that batch has
 * returned; when the whole ring is taken, frames are dropped. The output stream takes a range of
 * slots that the client has filled, sends them and writes the outcome back into the descriptors.
 * Input state belongs to the stream's queue, output state mostly to a mutex.
 */
#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <utility>

#include "kelvane/platform/driver/stream_service.h"
#include "kelvane/platform/internal/fifo.h"

namespace kelvane::driver {
namespace {

using namespace abi::stream;

constexpr std::uint64_t kMaximumRingBytes = 256 << 20;
constexpr std::size_t kAVTPStreamIDOffset = 4;

std::uint64_t timestamp() { return static_cast<std::uint64_t>(Clock::now().time_since_epoch().count()); }

// The memory and the selectors that both directions have.
class UserSpaceStream : public StreamService {
 public:
  UserSpaceStream(Key key, std::shared_ptr<Adapter> adapter, Classes classes, const StreamAddress& address,
                  RingLayout layout)
      : StreamService(key, std::move(adapter), std::move(classes), address),
        layout_(layout),
        headers_(std::size_t{layout.packets} * layout.headerSize),
        payloads_(std::size_t{layout.packets} * layout.payloadSize),
        descriptors_(layout.packets * sizeof(PacketDescriptor)) {
    setProperty(kNumberOfPacketsKey, layout.packets);
  }

 protected:
  KSReturn call(std::uint32_t selector, Scalars /*inputs*/, MutableScalars /*outputs*/) override {
    switch (Selector{selector}) {
      case Selector::DeregisterCallback:
        setEvents({});
        return KSReturn::Success;
      case Selector::Start:
        return setStreaming(true);
      case Selector::Stop:
        return setStreaming(false);
      case Selector::Reset:
        return perform([this] {
          if (isStreaming()) return KSReturn::Error;
          reset();
          return KSReturn::Success;
        });
      default:
        return KSReturn::Unsupported;
    }
  }

  /// Replaces the callback, and cancels the events that the old one has yet to get.
  virtual void setEvents(AsyncReference events) = 0;
  /// On the queue.
  virtual void reset() = 0;

  // The index is not checked here, so callers keep it below layout_.packets.
  PacketDescriptor& descriptor(std::size_t index) const {
    return reinterpret_cast<PacketDescriptor*>(descriptors_.bytes().data())[index];
  }

  const RingLayout layout_;
  const SharedMemory headers_;
  const SharedMemory payloads_;

 private:
  KSReturn callAsync(std::uint32_t selector, AsyncReference events) override {
    if (Selector{selector} != Selector::RegisterCallback) return KSReturn::Unsupported;
    setEvents(std::move(events));
    return KSReturn::Success;
  }

  SharedMemory memory(std::uint32_t type) const override {
    switch (Memory{type}) {
      case Memory::Headers:
        return headers_;
      case Memory::Payloads:
        return payloads_;
      case Memory::Descriptors:
        return descriptors_;
    }
    return {};
  }

  void didClose() override {
    // The order matters for input: setEvents() clears the loans first, so reset() finds none and
    // does not mark the whole ring as taken. It also syncs to the queue itself and therefore stays
    // outside the block below.
    setEvents({});
    queue().sync([this] { reset(); });
  }

  const SharedMemory descriptors_;
};

class InputStream final : public UserSpaceStream {
 public:
  InputStream(Key key, std::shared_ptr<Adapter> adapter, const StreamAddress& address, RingLayout layout)
      : UserSpaceStream(key, std::move(adapter), {kUserSpaceInputClass, kInputClass}, address, layout) {}

 private:
  // Packets that have been reported, and are the client's until the callback has returned.
  struct Loan {
    std::uint64_t event = 0;
    std::uint32_t packets = 0;
  };

  void didChangeStreaming() override {
    subscription_ = {};
    if (!isStreaming()) return;
    FrameFilter filter{.etherType = address().etherType};
    if (isMulticast(address().destination)) filter.group = address().destination;
    subscription_ = adapter().subscribe(filter, [this](const Frame& frame) { receive(frame); }, [this] { report(); });
  }

  void setEvents(AsyncReference events) override {
    queue().sync([&] {
      // The loans wait for the old callback's events, so they go with it and the ring is empty
      // again. occupied_ may become 0 because nothing is unreported between batches.
      events_.cancel();
      std::swap(events_, events);  // The old callback dies off the queue.
      loans_ = {};
      occupied_ = 0;
    });
  }

  // The packets still on loan are no longer those before the next one, so the whole ring waits for the last of them.
  void reset() override {
    // Suppose 8 slots, next_ at 5 and slots 3 and 4 on loan. Moving next_ to 0 would make those
    // two count as slots 6 and 7, so all 8 are lent to the last event instead. Frames are dropped
    // until reclaim() sees that event completed, and then the ring is freed at once.
    if (!loans_.empty()) {
      loans_ = {};
      loans_.push({lastEvent_, layout_.packets});
      occupied_ = layout_.packets;
    }
    next_ = 0;
    sequence_ = 0;
    dropped_ = false;
  }

  bool belongs(const Frame& frame) const {
    if (frame.destination != address().destination) return false;
    if (frame.etherType != kEtherTypeAVTP) return true;
    // The stream ID fills bytes 4 to 11, so a payload shorter than 12 bytes fails ok() and does
    // not belong.
    ByteReader reader(frame.payload);
    reader.seek(kAVTPStreamIDOffset);
    return reader.u64() == address().streamID && reader.ok();
  }

  void receive(const Frame& frame) {
    if (!belongs(frame)) return;
    reclaim();
    if (occupied_ == layout_.packets) {
      dropped_ = true;
      return;
    }
    store(frame.payload);
    ++occupied_;
    ++unreported_;
    // The report comes before the wrap because it derives the first slot from next_. With 8 slots
    // and 2 packets unreported at next_ 8 it posts {6, 2}; after the wrap the subtraction would
    // fall below zero. A batch thus never runs across the ring's end.
    if (++next_ == layout_.packets) {
      report();
      next_ = 0;
    }
  }

  void store(ByteView packet) {
    // With headerSize 24 and payloadSize 192, a packet of 230 bytes gives 24 to the header, leaves
    // 206, stores 192 of them and sets truncated. One of 20 bytes gives a header of 20 and a
    // payload of 0.
    const ByteView header = packet.first(std::min<std::size_t>(packet.size(), layout_.headerSize));
    const ByteView rest = packet.subspan(header.size());
    const ByteView payload = rest.first(std::min<std::size_t>(rest.size(), layout_.payloadSize));
    // Dropped frames take no sequence number; the next stored packet carries followsGap instead,
    // and the exchange clears the flag so that only this one does.
    const PacketDescriptor stored{
        .headerOffset = next_ * layout_.headerSize,
        .headerLength = static_cast<std::uint32_t>(header.size()),
        .payloadOffset = next_ * layout_.payloadSize,
        .payloadLength = static_cast<std::uint32_t>(payload.size()),
        .timestamp = timestamp(),
        .transferred = true,
        .truncated = payload.size() < rest.size(),
        .followsGap = std::exchange(dropped_, false),
        .sequence = sequence_++,
    };
    std::ranges::copy(header, headers_.bytes().subspan(stored.headerOffset).begin());
    std::ranges::copy(payload, payloads_.bytes().subspan(stored.payloadOffset).begin());
    descriptor(next_) = stored;
  }

  void report() {
    const std::uint32_t count = std::exchange(unreported_, 0);
    if (count == 0) return;
    // Without a callback nobody could return the slots, so the else branch frees them at once.
    if (events_) {
      lastEvent_ = events_.post({next_ - count, count});
      loans_.push({lastEvent_, count});
    } else {
      occupied_ -= count;
    }
  }

  // Loans stand in the order of their events, so the loop can stop at the first one not completed.
  // With loans of 3 packets for event 7 and 2 for event 8, completion up to 7 frees 3.
  void reclaim() {
    while (!loans_.empty() && loans_.front().event <= events_.completed()) occupied_ -= loans_.pop().packets;
  }

  // Guarded by the queue.
  Adapter::Subscription subscription_;
  AsyncReference events_;
  Fifo<Loan> loans_;
  std::uint64_t lastEvent_ = 0;
  std::uint32_t next_ = 0;
  std::uint32_t occupied_ = 0;    // The packets just before `next_` that are on loan or unreported.
  std::uint32_t unreported_ = 0;  // 0 between batches.
  std::uint64_t sequence_ = 0;
  bool dropped_ = false;
};

// Sends on the caller's thread, so that streams wait neither for one another nor for control traffic.
class OutputStream final : public UserSpaceStream {
 public:
  OutputStream(Key key, std::shared_ptr<Adapter> adapter, const StreamAddress& address, RingLayout layout)
      : UserSpaceStream(key, std::move(adapter), {kUserSpaceOutputClass, kOutputClass}, address, layout) {}

 private:
  KSReturn call(std::uint32_t selector, Scalars inputs, MutableScalars outputs) override {
    switch (Selector{selector}) {
      case Selector::UpdatePackets:
        return inputs.size() == 2 ? update(inputs[0], inputs[1]) : KSReturn::BadArgument;
      case Selector::GetLaunchTimeOffset:
      case Selector::GetPrefetchDelay:
        return answer(outputs, 0);  // Frames leave at once.
      case Selector::OutputFrames:
        return sender_.setOutputFrames(inputs);
      default:
        return UserSpaceStream::call(selector, inputs, outputs);
    }
  }

  void setEvents(AsyncReference events) override {
    const std::lock_guard lock(mutex_);
    events_.cancel();
    std::swap(events_, events);
  }

  void reset() override { sequence_ = 0; }

  // Nothing if the client's descriptor points outside the regions or does not fit a frame.
  std::optional<OutgoingFrame> frameOf(std::size_t index) const {
    const PacketDescriptor& packet = descriptor(index);
    ByteReader headers(headers_.bytes());
    ByteReader payloads(payloads_.bytes());
    headers.seek(packet.headerOffset);
    payloads.seek(packet.payloadOffset);
    const OutgoingFrame frame = sender_.frame(headers.bytes(packet.headerLength), payloads.bytes(packet.payloadLength));
    return headers.ok() && payloads.ok() && frame.fits() ? std::optional(frame) : std::nullopt;
  }

  KSReturn update(std::uint64_t first, std::uint64_t last) {
    if (first >= layout_.packets || last >= layout_.packets) return KSReturn::BadArgument;
    if (!isStreaming()) return KSReturn::NotOpen;
    const std::lock_guard lock(mutex_);
    // Both ends are inclusive and the range may wrap. With 8 slots, 6 to 1 sends 6 and 7, then 0
    // and 1; 5 to 4 sends the whole ring. The bounds check above keeps last + 1 from overflowing.
    if (first <= last) return send(first, last + 1);
    const KSReturn result = send(first, layout_.packets);
    return result == KSReturn::Success ? send(0, last + 1) : result;
  }

  KSReturn send(std::size_t first, std::size_t end) {
    while (first < end) {
      const auto batch = std::span(batch_).first(std::min(batch_.size(), end - first));
      // The whole batch is checked before it is sent, so a bad descriptor holds back its
      // neighbours too. Batches before it have already been sent and marked, so a failed update
      // can be partly done.
      for (std::size_t index = first; OutgoingFrame & slot : batch) {
        const auto frame = frameOf(index++);
        if (!frame) return KSReturn::BadArgument;
        slot = *frame;
      }
      if (const KSReturn result = sender_.send(batch); result != KSReturn::Success) return result;
      markSent(first, batch.size());
      first += batch.size();
    }
    return KSReturn::Success;
  }

  void markSent(std::size_t first, std::size_t count) {
    const std::uint64_t now = timestamp();
    for (std::size_t index = first; index < first + count; ++index) {
      PacketDescriptor& packet = descriptor(index);
      packet.timestamp = now;
      packet.transferred = true;
      packet.sequence = sequence_++;
    }
    if (events_) events_.post({first, count});
  }

  StreamSender sender_{*this};
  // Atomic because reset() runs on the queue without mutex_, while markSent() counts under it.
  std::atomic<std::uint64_t> sequence_ = 0;

  std::mutex mutex_;  // Guards the rest, and keeps one update's frames together.
  AsyncReference events_;
  std::array<OutgoingFrame, Link::kBatchSize> batch_;
};

}  // namespace

bool RingLayout::isValid() const {
  const std::uint64_t packetSize = std::uint64_t{headerSize} + payloadSize;
  // Dividing the limit keeps a product from overflowing: 1024 packets leave 262144 bytes for each,
  // descriptor included. The test for zero packets must stand first, as it guards the division.
  return packets > 0 && packetSize > 0 && packetSize + sizeof(PacketDescriptor) <= kMaximumRingBytes / packets;
}

std::shared_ptr<StreamService> makeUserSpaceInputStream(std::shared_ptr<Adapter> adapter, const StreamAddress& address,
                                                        RingLayout layout) {
  return Service::create<InputStream>(std::move(adapter), address, layout);
}

std::shared_ptr<StreamService> makeUserSpaceOutputStream(std::shared_ptr<Adapter> adapter, const StreamAddress& address,
                                                         RingLayout layout) {
  return Service::create<OutputStream>(std::move(adapter), address, layout);
}

}  // namespace kelvane::driver
