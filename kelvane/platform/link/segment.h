#pragma once

#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <vector>

#include "kelvane/platform/in_memory_network.h"
#include "kelvane/platform/link/link.h"

namespace kelvane::driver {

class SegmentLink;
class SegmentTap;

/// The wire of an `InMemoryNetwork`. Any thread may call.
class Segment : public std::enable_shared_from_this<Segment> {
 public:
  using Conditions = InMemoryNetwork::Conditions;

  std::shared_ptr<SegmentLink> makeLink(MAC address);
  std::unique_ptr<InMemoryNetwork::Tap> makeTap(InMemoryNetwork::Tap::Handler handler);
  void setConditions(Conditions conditions);

 private:
  friend SegmentLink;
  friend SegmentTap;
  using SharedFrame = std::shared_ptr<const Bytes>;

  /// `sender` is a link or a tap.
  void carry(ByteView bytes, const void* sender);

  // These want `mutex_` held.
  void carryTo(const SegmentLink& link, const SharedFrame& frame);
  bool happens(double chance);

  std::mutex mutex_;  // Guards the rest, and the state of the links and taps.
  std::vector<SegmentLink*> openLinks_;
  std::vector<SegmentTap*> taps_;
  std::shared_ptr<const Conditions> conditions_ = std::make_shared<Conditions>();
  std::mt19937 random_;
};

/// One interface's attachment to a segment.
class SegmentLink final : public Link {
 public:
  SegmentLink(std::shared_ptr<Segment> segment, MAC address) : segment_(std::move(segment)), address_(address) {}
  ~SegmentLink() override { close(); }

  KSReturn open(const Queue& queue, Receiver receiver) override;
  void close() override;
  void setFilters(std::span<const FrameFilter> filters) override;
  KSReturn send(std::span<const ByteView> frames) override;

  void setConnected(bool connected);

 private:
  friend Segment;

  // Frames on their way hold this weakly, and so are lost when the link closes.
  struct Inlet {
    Queue queue;
    Receiver receiver;
  };

  bool listensTo(MAC destination) const;

  const std::shared_ptr<Segment> segment_;
  const MAC address_;

  // Guarded by the segment's mutex.
  std::shared_ptr<const Inlet> inlet_;
  std::set<MAC> groups_;
  bool connected_ = true;
};

}  // namespace kelvane::driver
