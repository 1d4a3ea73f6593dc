#pragma once

#include <chrono>

namespace kelvane {

using Duration = std::chrono::nanoseconds;

/// The monotonic clock behind every timer, timed wait and sleep in the library.
struct Clock {
  using rep = Duration::rep;
  using period = Duration::period;
  using duration = Duration;
  using time_point = std::chrono::time_point<Clock>;
  static constexpr bool is_steady = true;

  static time_point now() noexcept;

  /// Blocks the caller. A queue's task may sleep: other queues go on.
  static void sleepFor(Duration duration);
};

using TimePoint = Clock::time_point;

/// Puts `Clock` into virtual time for as long as it lives; for tests and simulations. One at a time.
///
/// Time then moves only while the thread that made this object waits: in `advance`, or blocked in a `Semaphore`, a
/// `sync` or a sleep, be it deep inside a blocking call of the library. Whenever it waits and every queue is idle or
/// blocked likewise, the clock jumps to the next timer. Work that should hold the clock back must therefore run on a
/// queue, and a task that blocks must do so by one of those three means.
class ManualClock {
 public:
  ManualClock();
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  ~ManualClock();

  /// Lets `duration` pass, running each timer at its own moment, up to and including those due at the end.
  void advance(Duration duration);

  /// Returns once everything that can run without time passing has run.
  void settle() { advance(Duration::zero()); }

  /// The virtual time that has passed since construction.
  Duration elapsed() const { return Clock::now() - start_; }

 private:
  TimePoint start_;
};

}  // namespace kelvane
