#include "kelvane/platform/internal/scheduler.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "kelvane/platform/internal/thread.h"

namespace kelvane::detail {
namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

constexpr auto kWatchInterval = 4ms;
constexpr int kChecksUntilStalled = 2;
constexpr auto kSpareWorkerLifetime = 1s;
constexpr Duration kLongestDelay = std::chrono::years(100);  // Keeps deadlines from overflowing.

constexpr std::size_t kMostBriefTasksWaiting = 16;

thread_local Worker* currentWorker = nullptr;
thread_local bool inBurst = false;

}  // namespace

Scheduler& Scheduler::shared() {
  static Scheduler* const scheduler = new Scheduler;  // Never destroyed: its threads outlive `main`.
  return *scheduler;
}

Scheduler::Scheduler() : width_(std::max(2U, availableProcessors())) {}

// The pool

void Scheduler::submit(Task task, Urgency urgency) {
  Lock lock(mutex_);
  if (urgency == Urgency::First) {
    ready_.pushFront({std::move(task)});
  } else {
    ready_.push({std::move(task), urgency == Urgency::Brief});
  }
  if (urgency == Urgency::Brief) ++briefReady_;
  if (!inBurst) callWorker(std::move(lock));
}

Scheduler::Burst::Burst() { inBurst = true; }

Scheduler::Burst::~Burst() {
  inBurst = false;
  shared().callWorker(Lock(shared().mutex_));
}

void Scheduler::callWorker(Lock lock) {
  const auto wakeUp = engageWorker();
  lock.unlock();  // The worker often takes over this very processor, and would find the mutex held.
  if (wakeUp) wakeUp->notify_one();
}

void Scheduler::callWorker() {
  if (const auto wakeUp = engageWorker()) wakeUp->notify_one();
}

// One worker is called at a time; on arrival it calls the next if there is more to do. A short task is often taken by
// a worker that has just finished before anybody arrives, and this keeps such chains from waking the whole pool.
// Returns what to notify, if the worker is an idle one.
std::shared_ptr<std::condition_variable> Scheduler::engageWorker() {
  if (ready_.empty() || arriving_ > 0) return nullptr;
  if (!canWaitForBriefTask()) {
    if (running_ < width_ && !idle_.empty()) {
      Worker& worker = *idle_.back();
      idle_.pop_back();
      setState(worker, Worker::State::Running);
      ++arriving_;
      return worker.wakeUp;
    }
    if ((workers_.size() < width_ || running_ == 0) && startWorker()) return nullptr;
  }
  watchWanted_ = true;
  armWatchdog();
  return nullptr;
}

// Should the running task prove not to be brief after all, the watchdog's next tick ends the wait.
bool Scheduler::canWaitForBriefTask() const {
  return briefRunning_ > 0 && briefReady_ == ready_.size() && briefReady_ <= kMostBriefTasksWaiting;
}

void Scheduler::setBrief(Worker& worker, bool brief) {
  if (std::exchange(worker.inBriefTask, brief)) --briefRunning_;
  if (brief) ++briefRunning_;
}

void Scheduler::armWatchdog() {
  if (nextWatch_) return;
  nextWatch_ = steady_clock::now() + kWatchInterval;
  wakeTimerThreadBy(*nextWatch_);
}

bool Scheduler::startWorker() {
  const auto worker = workers_.emplace(workers_.end());
  const bool started = startThread("kelvane.worker", [this, worker] {
    Lock lock(mutex_);
    work(*worker, lock);
    workers_.erase(worker);
  });
  if (started) {
    ++running_;
    ++arriving_;
  } else {
    workers_.erase(worker);
  }
  return started;
}

void Scheduler::setState(Worker& worker, Worker::State state) {
  if (worker.state == Worker::State::Running) --running_;
  if (worker.state == Worker::State::Stalled) --stalled_;
  worker.state = state;
  worker.checksAsleep = 0;
  setBrief(worker, false);
  ++worker.changes;
  if (state == Worker::State::Running) ++running_;
  if (state == Worker::State::Stalled) ++stalled_;
}

void Scheduler::work(Worker& worker, Lock& lock) {
  currentWorker = &worker;
  worker.thread = gettid();
  do {
    --arriving_;
    while (!ready_.empty()) {
      auto [task, brief] = ready_.pop();
      if (brief) --briefReady_;
      setBrief(worker, brief);
      callWorker();
      worker.inTask = true;
      lock.unlock();
      task();
      task = nullptr;
      lock.lock();
      worker.inTask = false;
      setState(worker, Worker::State::Running);
    }
  } while (rest(worker, lock));
  currentWorker = nullptr;
}

// Waits to be called. False if the worker is spare and should end.
bool Scheduler::rest(Worker& worker, Lock& lock) {
  setState(worker, Worker::State::Idle);
  idle_.push_back(&worker);
  noteIfQuiet();
  const auto called = [&] { return worker.state != Worker::State::Idle; };
  if (workers_.size() > width_ && !worker.wakeUp->wait_for(lock, kSpareWorkerLifetime, called) &&
      workers_.size() > width_) {
    std::erase(idle_, &worker);
    return false;
  }
  worker.wakeUp->wait(lock, called);
  return true;
}

void Scheduler::watch(Lock& lock) {
  if (!ready_.empty()) findStalledWorkers(lock);
  nextWatch_.reset();
  if (std::exchange(watchWanted_, false)) armWatchdog();  // Ticking on is cheaper than being woken to start again.
  // Only workers that have stayed blocked for a whole interval are replaced.
  std::size_t blocked = stalled_;
  for (Worker& worker : workers_) {
    setBrief(worker, false);
    if (worker.state == Worker::State::Parked && worker.checksAsleep++ > 0) ++blocked;
  }
  while (idle_.empty() && arriving_ < ready_.size() && workers_.size() - blocked < width_ && startWorker()) {
  }
  callWorker();
}

// A task that takes long is either computing, which another thread would not help, or asleep. The kernel knows which.
void Scheduler::findStalledWorkers(Lock& lock) {
  struct Suspect {
    pid_t thread;
    std::uint64_t changes;
  };
  std::vector<Suspect> suspects;
  for (Worker& worker : workers_) {
    const bool unchanged = std::exchange(worker.changesWhenWatched, worker.changes) == worker.changes;
    if (unchanged && worker.inTask && worker.state == Worker::State::Running) {
      suspects.push_back({worker.thread, worker.changes});
    }
  }
  if (suspects.empty()) return;

  lock.unlock();
  std::erase_if(suspects, [](const Suspect& suspect) { return !isThreadAsleep(suspect.thread); });
  lock.lock();

  for (Worker& worker : workers_) {
    if (worker.state != Worker::State::Running) continue;
    const auto suspect = std::ranges::find(suspects, worker.thread, &Suspect::thread);
    const bool asleep = suspect != suspects.end() && suspect->changes == worker.changes;
    worker.checksAsleep = asleep ? worker.checksAsleep + 1 : 0;
    if (worker.checksAsleep >= kChecksUntilStalled) setState(worker, Worker::State::Stalled);
  }
}

// Waiting

void Scheduler::park(Waiter& waiter, std::optional<Duration> timeout) {
  Lock lock(mutex_);
  if (waiter.ended) return;
  std::optional<TimerID> timer;
  if (timeout) timer = insertTimer(*timeout, {.waiter = &waiter});

  if (currentWorker) {
    waiter.parkedWorker = currentWorker;
    setState(*currentWorker, Worker::State::Parked);
  }
  callWorker();  // In this worker's place, or for what a `Burst` has held back.
  noteIfQuiet();
  if (manual_ && timeKeeper_ == std::this_thread::get_id()) {
    driveTime(waiter, lock);
  } else {
    waiter.wakeUp.wait(lock, [&] { return waiter.ended; });
  }
  if (timer) timers_.erase(*timer);
}

void Scheduler::wake(Waiter& waiter) {
  const Lock lock(mutex_);
  end(waiter);
}

// The waker counts the worker as running, so that the pool never looks quiet between a signal and its effect.
void Scheduler::end(Waiter& waiter) {
  if (std::exchange(waiter.ended, true)) return;
  if (waiter.parkedWorker) setState(*waiter.parkedWorker, Worker::State::Running);
  waiter.wakeUp.notify_one();
}

// Timers

Scheduler::TimerID Scheduler::addTimer(Duration delay, Task action) {
  const Lock lock(mutex_);
  return insertTimer(delay, {.action = std::move(action)});
}

void Scheduler::removeTimer(TimerID timer) {
  Lock lock(mutex_);
  const auto entry = timers_.extract(timer);
  lock.unlock();  // The action dies outside the lock.
}

Scheduler::TimerID Scheduler::insertTimer(Duration delay, TimerEntry entry) {
  const TimerID timer(now() + std::clamp(delay, Duration::zero(), kLongestDelay), ++timersAdded_);
  timers_.emplace_hint(timers_.end(), timer, std::move(entry));
  if (manual_) {
    noteIfQuiet();
  } else {
    wakeTimerThreadBy(realTime(timer.first));
  }
  return timer;
}

void Scheduler::wakeTimerThreadBy(RealTime time) {
  if (!hasTimerThread_) hasTimerThread_ = startThread("kelvane.timer", [this] { keepTime(); });
  if (time >= timerThreadAlarm_) return;
  timerThreadAlarm_ = time;
  timerThreadWakeUp_.notify_one();
}

void Scheduler::keepTime() {
  Lock lock(mutex_);
  while (true) {
    const RealTime nextTimer = manual_ || timers_.empty() ? RealTime::max() : realTime(timers_.begin()->first.first);
    const RealTime nextWatch = nextWatch_.value_or(RealTime::max());
    timerThreadAlarm_ = std::min(nextTimer, nextWatch);
    if (timerThreadAlarm_ == RealTime::max()) {
      timerThreadWakeUp_.wait(lock);
    } else if (timerThreadAlarm_ > steady_clock::now()) {
      timerThreadWakeUp_.wait_until(lock, RealTime(timerThreadAlarm_));
    } else if (nextWatch < nextTimer) {
      watch(lock);
    } else {
      fireFirstTimer(lock);
    }
  }
}

void Scheduler::fireFirstTimer(Lock& lock) {
  TimerEntry entry = std::move(timers_.extract(timers_.begin()).mapped());
  if (entry.waiter) {
    end(*entry.waiter);
    return;
  }
  firing_ = true;
  lock.unlock();
  entry.action();
  entry.action = nullptr;
  lock.lock();
  firing_ = false;
  noteIfQuiet();
}

// Time

TimePoint Scheduler::now() const {
  return manual_ ? manualNow_.load() : TimePoint(steady_clock::now().time_since_epoch() + lead_.load());
}

Scheduler::RealTime Scheduler::realTime(TimePoint time) const {
  return RealTime(time.time_since_epoch() - lead_.load());
}

void Scheduler::beginManualTime() {
  const Lock lock(mutex_);
  if (manual_) throw std::logic_error("there is a ManualClock already");
  manualNow_ = now();
  manual_ = true;
  timeKeeper_ = std::this_thread::get_id();
}

void Scheduler::endManualTime() {
  const Lock lock(mutex_);
  lead_ = manualNow_.load().time_since_epoch() - steady_clock::now().time_since_epoch();
  manual_ = false;
  if (!timers_.empty()) wakeTimerThreadBy(realTime(timers_.begin()->first.first));
}

void Scheduler::advanceManualTime(Duration duration) {
  Lock lock(mutex_);
  // The last possible sequence number puts this timer behind all that are due at the same moment.
  Waiter waiter;
  timers_.emplace(TimerID(now() + duration, UINT64_MAX), TimerEntry{.waiter = &waiter});
  driveTime(waiter, lock);
}

void Scheduler::driveTime(Waiter& waiter, Lock& lock) {
  while (!waiter.ended) {
    if (isQuiet() && !timers_.empty()) {
      manualNow_ = std::max(manualNow_.load(), timers_.begin()->first.first);
      fireFirstTimer(lock);
    } else {
      timeKeepersWait_ = &waiter;
      waiter.wakeUp.wait(lock);
      timeKeepersWait_ = nullptr;
    }
  }
}

void Scheduler::noteIfQuiet() {
  if (timeKeepersWait_ && isQuiet()) timeKeepersWait_->wakeUp.notify_one();
}

}  // namespace kelvane::detail
