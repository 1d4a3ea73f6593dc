#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "kelvane/platform/queue.h"

namespace kelvane {

/// Keeps the work that a command starts from outliving the publication during which the command arrived.
///
/// Publishing, unpublishing, re-attachment and every change of a connection take turns on one queue. Slow steps run
/// elsewhere and then `commit` their result, which is refused if the entity has been unpublished in the meantime.
class Publication {
 public:
  using Number = std::uint64_t;

  explicit Publication(Queue queue) : queue_(std::move(queue)) {}

  const Queue& queue() const { return queue_; }
  Number current() const { return current_; }
  bool isCurrent(Number number) const { return number == current_; }

  /// On the queue, once no more commands can arrive.
  void end() { ++current_; }

  /// Runs `change` on the queue and waits for it. False, without running it, if that publication has ended.
  template <class Change>
  [[nodiscard]] bool commit(Number number, Change change) const {
    return queue_.sync([&] {
      if (!isCurrent(number)) return false;
      change();
      return true;
    });
  }

 private:
  const Queue queue_;
  std::atomic<Number> current_ = 0;
};

}  // namespace kelvane
