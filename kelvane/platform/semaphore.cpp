#include "kelvane/platform/semaphore.h"

#include "kelvane/platform/internal/scheduler.h"

namespace kelvane {

using detail::Scheduler;

void Semaphore::signal() {
  const std::lock_guard lock(mutex_);
  if (waiters_.empty()) {
    ++count_;
    return;
  }
  Scheduler::shared().wake(*waiters_.front());
  waiters_.erase(waiters_.begin());
}

void Semaphore::wait() { acquire(std::nullopt); }

bool Semaphore::waitFor(Duration timeout) { return acquire(timeout); }

bool Semaphore::acquire(std::optional<Duration> timeout) {
  std::unique_lock lock(mutex_);
  if (count_ > 0) {
    --count_;
    return true;
  }
  if (timeout && *timeout <= Duration::zero()) return false;

  detail::Waiter waiter;
  waiters_.push_back(&waiter);
  lock.unlock();
  Scheduler::shared().park(waiter, timeout);
  // Taking the lock again waits for `signal` to be done with us. If we are no longer listed, it has served us.
  lock.lock();
  return std::erase(waiters_, &waiter) == 0;
}

}  // namespace kelvane
