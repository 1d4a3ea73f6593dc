/*
 * Simulates a network wire in memory. Bytes sent by a link or tap go through `Segment::carry`,
 * which shows a shared copy to the other taps, then schedules it for the other open links that
 * listen to its destination, subject to loss, duplication and delay. The segment's one mutex also
 * guards its links and taps, and their handlers and receivers run on queues without it. Links and
 * taps own the segment, which knows them by raw pointer, so each leaves its list before it dies.
 */
#include "kelvane/platform/link/segment.h"

namespace kelvane::driver {
namespace {

constexpr MAC kBroadcast = 0xFFFFFFFFFFFF;

}  // namespace

class SegmentTap final : public InMemoryNetwork::Tap {
 public:
  SegmentTap(std::shared_ptr<Segment> segment, Handler handler)
      : segment_(std::move(segment)), handler_(handler ? std::make_shared<Handler>(std::move(handler)) : nullptr) {
    const std::lock_guard lock(segment_->mutex_);
    segment_->taps_.push_back(this);
  }

  ~SegmentTap() override {
    {
      const std::lock_guard lock(segment_->mutex_);
      // Off the list first, so that `see` can no longer read `handler_` or queue work for it. The
      // lock ends before the `sync` below, because a handler may itself send, which takes the
      // mutex.
      std::erase(segment_->taps_, this);
    }
    queue_.sync([this] { handler_.reset(); });
  }

  void send(ByteView frame) override { segment_->carry(frame, this); }

  std::vector<Bytes> take() override {
    const std::lock_guard lock(segment_->mutex_);
    return std::exchange(frames_, {});
  }

  // Wants the segment's mutex held.
  void see(const Segment::SharedFrame& frame) {
    if (!handler_) {
      frames_.push_back(*frame);
      return;
    }
    queue_.async([weak = std::weak_ptr(handler_), frame] {
      if (const auto handler = weak.lock()) (*handler)(*frame);
    });
  }

 private:
  const std::shared_ptr<Segment> segment_;
  const Queue queue_{"kelvane.tap"};
  std::shared_ptr<Handler> handler_;  // Fixed while the tap is on the segment.
  std::vector<Bytes> frames_;         // Guarded by the segment's mutex.
};

std::shared_ptr<SegmentLink> Segment::makeLink(MAC address) {
  return std::make_shared<SegmentLink>(shared_from_this(), address);
}

std::unique_ptr<InMemoryNetwork::Tap> Segment::makeTap(InMemoryNetwork::Tap::Handler handler) {
  return std::make_unique<SegmentTap>(shared_from_this(), std::move(handler));
}

void Segment::setConditions(Conditions conditions) {
  auto other = std::make_shared<const Conditions>(std::move(conditions));
  const std::lock_guard lock(mutex_);
  // The swap leaves the old conditions in `other`, declared before the lock, so their `drop`
  // function is destroyed after the mutex is released.
  conditions_.swap(other);
  // Reseeding on every call restarts the random sequence, so equal seeds give equal draws.
  random_.seed(conditions_->seed);
}

void Segment::carry(ByteView bytes, const void* sender) {
  std::unique_lock lock(mutex_);
  const auto conditions = conditions_;
  // `drop` is the client's code and runs unlocked, on a snapshot that a concurrent `setConditions`
  // cannot free.
  lock.unlock();
  const bool dropped = conditions->drop && conditions->drop(bytes);
  const auto frame = std::make_shared<const Bytes>(toBytes(bytes));
  const auto header = Frame::parse(bytes);

  const std::lock_guard again(mutex_);
  for (SegmentTap* tap : taps_) {
    if (tap != sender) tap->see(frame);
  }
  // Taps have by now seen the frame even if it is dropped or has no readable header; links get
  // neither kind.
  if (dropped || !header) return;
  for (const SegmentLink* link : openLinks_) {
    if (link != sender && link->listensTo(header->destination)) carryTo(*link, frame);
  }
}

void Segment::carryTo(const SegmentLink& link, const SharedFrame& frame) {
  // Drawn for each receiving link, so one may lose a frame that another gets.
  if (happens(conditions_->loss)) return;
  for (int copies = happens(conditions_->duplication) ? 2 : 1; copies > 0; --copies) {
    Task delivery = [weak = std::weak_ptr(link.inlet_), frame] {
      // Parsed anew from the shared copy, which outlives the sender's bytes. The dereference
      // relies on `carry` having stopped frames that do not parse.
      const Frame parsed = *Frame::parse(*frame);
      if (const auto inlet = weak.lock()) inlet->receiver({&parsed, 1});
    };
    // Both bounds are included, and each copy draws its own: a delay of 5 and a jitter of 3 give 5
    // to 8, so a duplicate can overtake the first copy.
    std::uniform_int_distribution<Duration::rep> jitter(0, conditions_->jitter.count());
    if (const Duration delay = conditions_->delay + Duration(jitter(random_)); delay > Duration::zero()) {
      link.inlet_->queue.asyncAfter(delay, std::move(delivery));
    } else {
      link.inlet_->queue.async(std::move(delivery));
    }
  }
}

bool Segment::happens(double chance) { return std::uniform_real_distribution()(random_) < chance; }

KSReturn SegmentLink::open(const Queue& queue, Receiver receiver) {
  const std::lock_guard lock(segment_->mutex_);
  inlet_ = std::make_shared<Inlet>(Inlet{queue, std::move(receiver)});
  segment_->openLinks_.push_back(this);
  return KSReturn::Success;
}

void SegmentLink::close() {
  const std::lock_guard lock(segment_->mutex_);
  // Erasing an absent link does nothing, so the destructor can close again after an explicit
  // close.
  std::erase(segment_->openLinks_, this);
  inlet_.reset();
}

void SegmentLink::setFilters(std::span<const FrameFilter> filters) {
  const std::lock_guard lock(segment_->mutex_);
  groups_ = groupsOf(filters);
}

KSReturn SegmentLink::send(std::span<const ByteView> frames) {
  {
    const std::lock_guard lock(segment_->mutex_);
    if (!inlet_) return KSReturn::NotOpen;
    // A disconnected link loses its frames silently, as with a pulled cable.
    if (!connected_) return KSReturn::Success;
  }
  for (const ByteView frame : frames) segment_->carry(frame, this);
  return KSReturn::Success;
}

void SegmentLink::setConnected(bool connected) {
  const std::lock_guard lock(segment_->mutex_);
  connected_ = connected;
}

bool SegmentLink::listensTo(MAC destination) const {
  return connected_ && (destination == address_ || destination == kBroadcast || groups_.contains(destination));
}

}  // namespace kelvane::driver
