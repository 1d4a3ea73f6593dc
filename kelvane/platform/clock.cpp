#include "kelvane/platform/clock.h"

#include "kelvane/platform/internal/scheduler.h"

namespace kelvane {

using detail::Scheduler;

TimePoint Clock::now() noexcept { return Scheduler::shared().now(); }

void Clock::sleepFor(Duration duration) {
  detail::Waiter waiter;
  Scheduler::shared().park(waiter, duration);
}

ManualClock::ManualClock() {
  Scheduler::shared().beginManualTime();
  start_ = Clock::now();
}

ManualClock::~ManualClock() { Scheduler::shared().endManualTime(); }

void ManualClock::advance(Duration duration) { Scheduler::shared().advanceManualTime(duration); }

}  // namespace kelvane
