#include "kelvane/platform/driver/event_channel.h"

#include <algorithm>

namespace kelvane::driver {

void EventChannel::deliverNext() {
  std::unique_lock lock(mutex);
  const Event event = events.pop();
  lock.unlock();
  if (!cancelled) callback(event.result, Scalars(event.arguments).first(event.count));
  ++completed;
}

std::uint64_t AsyncReference::post(Scalars arguments, KSReturn result) const {
  if (!channel_) return 0;
  EventChannel::Event event{.result = result, .count = std::min(arguments.size(), kMaxArguments)};
  std::copy_n(arguments.begin(), event.count, event.arguments.begin());

  std::unique_lock lock(channel_->mutex);
  channel_->events.push(event);
  const std::uint64_t number = ++channel_->posted;
  lock.unlock();
  channel_->queue.async([channel = channel_] { channel->deliverNext(); });
  return number;
}

std::uint64_t AsyncReference::completed() const { return channel_ ? channel_->completed.load() : 0; }

void AsyncReference::cancel() const {
  if (channel_) channel_->cancelled = true;
}

}  // namespace kelvane::driver
