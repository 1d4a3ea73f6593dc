#pragma once

#include <array>
#include <atomic>
#include <mutex>

#include "kelvane/platform/driver/service.h"
#include "kelvane/platform/internal/fifo.h"

namespace kelvane::driver {

/// What stands behind an `AsyncReference`. Events wait here rather than in their tasks, which therefore stay small
/// enough to need no allocation.
struct EventChannel {
  struct Event {
    KSReturn result = KSReturn::Success;
    std::size_t count = 0;
    std::array<std::uint64_t, AsyncReference::kMaxArguments> arguments{};
  };

  EventChannel(Queue callbackQueue, AsyncCallback eventCallback)
      : queue(std::move(callbackQueue)), callback(std::move(eventCallback)) {}

  void deliverNext();

  const Queue queue;
  const AsyncCallback callback;
  std::atomic<bool> cancelled = false;
  std::atomic<std::uint64_t> completed = 0;

  std::mutex mutex;  ///< Guards the rest.
  Fifo<Event> events;
  std::uint64_t posted = 0;
};

}  // namespace kelvane::driver
