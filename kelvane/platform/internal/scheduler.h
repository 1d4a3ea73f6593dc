#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "kelvane/platform/clock.h"
#include "kelvane/platform/internal/fifo.h"
#include "kelvane/platform/queue.h"

namespace kelvane::detail {

struct Worker;

/// One wait of one thread; it lives on that thread's stack. Guarded by the scheduler's mutex.
struct Waiter {
  std::condition_variable wakeUp;
  Worker* parkedWorker = nullptr;
  bool ended = false;
};

/// A thread of the pool. Guarded by the scheduler's mutex.
struct Worker {
  enum class State {
    Idle,
    Running,  ///< In a task or on its way to one.
    Parked,   ///< Its task is blocked in `Scheduler::park`.
    Stalled,  ///< Its task has been found blocked in something else.
  };

  /// Shared, since it may be notified outside the mutex.
  const std::shared_ptr<std::condition_variable> wakeUp = std::make_shared<std::condition_variable>();
  State state = State::Running;
  pid_t thread = 0;
  bool inTask = false;
  bool inBriefTask = false;
  std::uint64_t changes = 0;  ///< Counts tasks and changes of state, so that the watchdog sees progress.
  std::uint64_t changesWhenWatched = 0;
  int checksAsleep = 0;  ///< How often in a row the watchdog has found it asleep.
};

/// The process's pool of threads, its timers and its time. Queues, semaphores and clocks are thin faces of it.
///
/// The pool aims at one running worker for each processor. Blocked workers do not count, but are replaced at once only
/// when nothing else is running; otherwise the watchdog does it, so that a crowd of tasks which each wait a moment for
/// one queue does not become a crowd of threads. The watchdog shares the timer thread and ticks only while work waits.
class Scheduler {
 public:
  using TimerID = std::pair<TimePoint, std::uint64_t>;

  enum class Urgency {
    Brief,  ///< Expected to be over sooner than another thread would wake, so it may wait behind others of its kind.
    Normal,
    First,
  };

  /// Holds back the calling thread's wake-ups until the end of the scope, so that one worker finds a whole burst.
  class Burst {
   public:
    Burst();
    Burst(const Burst&) = delete;
    Burst& operator=(const Burst&) = delete;
    ~Burst();
  };

  static Scheduler& shared();

  void submit(Task task, Urgency urgency = Urgency::Normal);

  /// Runs `action` on the timer thread after `delay`. It must not block.
  TimerID addTimer(Duration delay, Task action);
  void removeTimer(TimerID timer);

  /// Blocks the caller until `wake` is called for `waiter`, perhaps already, or until `timeout` has passed.
  void park(Waiter& waiter, std::optional<Duration> timeout = std::nullopt);
  void wake(Waiter& waiter);

  TimePoint now() const;

  /// Hands time to the calling thread, and back; see `ManualClock`.
  void beginManualTime();
  void endManualTime();
  void advanceManualTime(Duration duration);

 private:
  using Lock = std::unique_lock<std::mutex>;
  using RealTime = std::chrono::steady_clock::time_point;

  struct ReadyTask {
    Task task;
    bool brief = false;
  };

  struct TimerEntry {
    Task action;
    Waiter* waiter = nullptr;  // In place of an action.
  };

  Scheduler();

  // All of these want `mutex_` held; those that take the lock release it meanwhile.
  void callWorker();
  std::shared_ptr<std::condition_variable> engageWorker();
  void callWorker(Lock lock);
  bool canWaitForBriefTask() const;
  void setBrief(Worker& worker, bool brief);
  void armWatchdog();
  bool startWorker();
  void setState(Worker& worker, Worker::State state);
  void work(Worker& worker, Lock& lock);
  bool rest(Worker& worker, Lock& lock);
  void watch(Lock& lock);
  void findStalledWorkers(Lock& lock);

  void keepTime();
  void wakeTimerThreadBy(RealTime time);
  TimerID insertTimer(Duration delay, TimerEntry entry);
  void fireFirstTimer(Lock& lock);
  void end(Waiter& waiter);
  bool isQuiet() const { return ready_.empty() && running_ + stalled_ == 0 && !firing_; }
  void noteIfQuiet();
  void driveTime(Waiter& waiter, Lock& lock);
  RealTime realTime(TimePoint time) const;

  const std::size_t width_;

  std::mutex mutex_;  // Guards everything below; the atomics may be read without it.
  Fifo<ReadyTask> ready_;
  std::size_t briefReady_ = 0;
  std::size_t briefRunning_ = 0;
  std::list<Worker> workers_;
  std::vector<Worker*> idle_;  // The one that worked last is last, and is woken first.
  std::size_t running_ = 0;
  std::size_t stalled_ = 0;
  std::size_t arriving_ = 0;  // Running workers that have been called and have yet to look at `ready_`.

  std::map<TimerID, TimerEntry> timers_;
  std::uint64_t timersAdded_ = 0;
  bool firing_ = false;
  bool hasTimerThread_ = false;
  std::condition_variable timerThreadWakeUp_;
  RealTime timerThreadAlarm_ = RealTime::max();
  std::optional<RealTime> nextWatch_;
  bool watchWanted_ = false;  // Work has had to wait since the last tick.

  std::atomic<bool> manual_ = false;
  std::atomic<TimePoint> manualNow_;
  std::atomic<Duration> lead_{};  // How far earlier manual time has put the clock ahead of the system's.
  std::thread::id timeKeeper_;
  Waiter* timeKeepersWait_ = nullptr;
};

}  // namespace kelvane::detail
