#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "kelvane/platform/clock.h"

namespace kelvane {

namespace detail {
struct Waiter;
}

/// A counting semaphore that serves its waiters in order, keeps to `Clock`, and tells the pool when a task blocks.
///
/// It may be destroyed as soon as the last wait has returned, even if the `signal` that ended it has not.
class Semaphore {
 public:
  explicit Semaphore(std::size_t count = 0) : count_(count) {}

  void signal();
  void wait();

  /// False if `timeout` passed first. A timeout of zero never blocks.
  [[nodiscard]] bool waitFor(Duration timeout);

 private:
  bool acquire(std::optional<Duration> timeout);

  std::mutex mutex_;  // Guards the rest.
  std::size_t count_;
  std::vector<detail::Waiter*> waiters_;
};

}  // namespace kelvane
