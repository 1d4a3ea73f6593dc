#include "kelvane/platform/queue.h"

#include <atomic>
#include <mutex>

#include "kelvane/platform/internal/fifo.h"
#include "kelvane/platform/internal/immortal.h"
#include "kelvane/platform/internal/scheduler.h"

namespace kelvane {

using detail::Scheduler;

// At any moment a serial queue is free or has one owner: a `sync` caller, a worker that drains it, or the pool until a
// worker has claimed it. An owner that is done passes the queue to whatever is first in the backlog.
class Queue::State : public std::enable_shared_from_this<State> {
 public:
  State(std::string queueLabel, bool serial) : label(std::move(queueLabel)), serial_(serial) {}

  void async(Task task) {
    if (!serial_) {
      Scheduler::shared().submit([self = shared_from_this(), task = std::move(task)]() mutable { self->run(task); });
      return;
    }
    Lock lock(mutex_);
    backlog_.push({.task = std::move(task)});
    if (use_.exchange(Use::Contended) == Use::Free) passOn(std::move(lock));
  }

  void acquire() {
    if (Use free = Use::Free; !serial_ || use_.compare_exchange_strong(free, Use::Taken)) return;

    Lock lock(mutex_);
    if (use_.exchange(Use::Contended) == Use::Free) return;
    detail::Waiter waiter;
    backlog_.push({.waiter = &waiter});
    if (++waiters_ == 1 && unclaimed_) {
      offerToPool(std::move(lock));  // Again, now urgently.
    } else {
      lock.unlock();
    }
    Scheduler::shared().park(waiter);
  }

  void release() {
    if (Use taken = Use::Taken; !serial_ || use_.compare_exchange_strong(taken, Use::Free)) return;
    passOn(Lock(mutex_));
  }

  bool isCurrent() const {
    for (const Frame* frame = innermost; frame; frame = frame->outer) {
      if (frame->queue == this) return true;
    }
    return false;
  }

  void enter(Frame& frame) const {
    frame = {this, innermost};
    innermost = &frame;
  }

  static void leave(const Frame& frame) { innermost = frame.outer; }

  const std::string label;

 private:
  using Lock = std::unique_lock<std::mutex>;
  enum class Use { Free, Taken, Contended };

  struct Item {
    Task task;
    detail::Waiter* waiter = nullptr;  // A `sync` caller, in place of a task.
  };

  // How many tasks a worker runs before it lets other queues have their turn.
  static constexpr int kBatch = 64;

  // About what it costs to wake a thread. A queue whose last spell on a worker was shorter is expected to be so again.
  static constexpr std::chrono::microseconds kBriefSpell{25};

  void run(Task& task) const noexcept {
    Frame frame;
    enter(frame);
    task();
    task = nullptr;  // What the task owns also dies on the queue.
    leave(frame);
  }

  void passOn(Lock lock) {
    if (backlog_.empty()) {
      use_ = Use::Free;
    } else if (backlog_.front().waiter) {
      detail::Waiter& waiter = *backlog_.pop().waiter;
      --waiters_;
      lock.unlock();
      Scheduler::shared().wake(waiter);
    } else {
      unclaimed_ = true;
      offerToPool(std::move(lock));
    }
  }

  // Tasks that hold up a `sync` caller's thread go before the pool's other work.
  void offerToPool(Lock lock) {
    using enum Scheduler::Urgency;
    const auto urgency = waiters_ > 0 ? First : wasBrief_ ? Brief : Normal;
    Task drainer = [self = shared_from_this()] { self->drain(); };
    lock.unlock();
    Scheduler::shared().submit(std::move(drainer), urgency);
  }

  void drain() {
    Lock lock(mutex_);
    if (!std::exchange(unclaimed_, false)) return;  // It was offered twice, and the other offer was taken.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch && !backlog_.empty() && !backlog_.front().waiter; ++i) {
      Task task = backlog_.pop().task;
      lock.unlock();
      run(task);
      lock.lock();
    }
    wasBrief_ = std::chrono::steady_clock::now() - start < kBriefSpell;
    passOn(std::move(lock));
  }

  static inline constinit thread_local const Frame* innermost = nullptr;

  const bool serial_;
  std::atomic<Use> use_ = Use::Free;  // Becomes and stops being `Contended` only under `mutex_`.
  std::mutex mutex_;                  // Guards the rest.
  Fifo<Item> backlog_;
  int waiters_ = 0;
  bool unclaimed_ = false;
  bool wasBrief_ = false;
};

Queue::Queue(std::string label) : state_(std::make_shared<State>(std::move(label), true)) {}

Queue Queue::concurrent(std::string label) { return Queue(std::make_shared<State>(std::move(label), false)); }

const Queue& Queue::global() {
  static const Immortal<Queue> queue(concurrent("global"));
  return *queue;
}

const Queue& Queue::main() {
  static const Immortal<Queue> queue("main");
  return *queue;
}

const std::string& Queue::label() const { return state_->label; }

void Queue::async(Task task) const { state_->async(std::move(task)); }

void Queue::asyncAfter(Duration delay, Task task) const {
  Scheduler::shared().addTimer(delay,
                               [queue = *this, task = std::move(task)]() mutable { queue.async(std::move(task)); });
}

bool Queue::isCurrent() const { return state_->isCurrent(); }

Queue::Turn::Turn(const Queue& queue) {
  if (queue.isCurrent()) return;
  state_ = queue.state_;
  state_->acquire();
  state_->enter(frame_);
}

Queue::Turn::~Turn() {
  if (!state_) return;
  State::leave(frame_);
  state_->release();
}

// Whoever clears `pending` first, the queue or `cancel`, takes the task.
struct Timer::Shot {
  Task claim() { return pending.exchange(false) ? std::move(task) : nullptr; }

  std::atomic<bool> pending = true;
  Task task;
  Scheduler::TimerID id;  // Belongs to the timer's owner.
};

Timer& Timer::operator=(Timer&& other) noexcept {
  if (this != &other) {
    cancel();
    shot_ = std::move(other.shot_);
  }
  return *this;
}

void Timer::start(const Queue& queue, Duration delay, Task task) {
  cancel();
  const auto shot = shot_ = std::make_shared<Shot>();
  shot->task = std::move(task);
  shot->id = Scheduler::shared().addTimer(delay, [queue, shot] {
    queue.async([shot] {
      if (Task claimed = shot->claim()) claimed();
    });
  });
}

void Timer::cancel() {
  const auto shot = std::move(shot_);
  if (!shot) return;
  if (const Task unrun = shot->claim()) Scheduler::shared().removeTimer(shot->id);
}

bool Timer::isPending() const { return shot_ && shot_->pending; }

}  // namespace kelvane
