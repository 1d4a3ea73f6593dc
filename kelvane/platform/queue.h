#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "kelvane/platform/clock.h"

namespace kelvane {

/// A unit of work. It runs, and is destroyed, with no lock held. An exception that leaves it ends the process.
using Task = std::move_only_function<void()>;

/// A labelled queue of tasks on the process-wide pool of threads.
///
/// A queue owns no thread and is cheap; its tasks may block. `Queue` is a handle: copies name the same queue, and
/// work already submitted still runs after the last handle has gone, even if one of its own tasks destroys it.
/// Every operation may be called from any thread.
class Queue {
 public:
  /// A serial queue: its tasks run one at a time, in the order of submission.
  explicit Queue(std::string label);

  /// A queue whose tasks may run side by side.
  static Queue concurrent(std::string label);

  /// The process's shared concurrent queue.
  static const Queue& global();

  /// The process's shared serial queue. It needs no run loop and is not tied to the main thread.
  static const Queue& main();

  const std::string& label() const;

  /// Submits `task` and returns at once.
  void async(Task task) const;

  /// Submits `task` once `delay` has passed. `Timer` does the same cancellably.
  void asyncAfter(Duration delay, Task task) const;

  /// Waits for the work submitted so far, then runs `function` as a task of this queue, on the caller's thread, and
  /// returns its result. A caller that is on the queue already runs `function` at once.
  template <class Function>
  decltype(auto) sync(Function&& function) const {
    const Turn turn(*this);
    return std::forward<Function>(function)();
  }

  /// Whether the caller is inside a task of this queue, directly or through nested `sync` calls.
  bool isCurrent() const;

  friend bool operator==(const Queue&, const Queue&) = default;

 private:
  class State;

  // One entry in a thread's stack of the queues that it is on.
  struct Frame {
    const State* queue = nullptr;
    const Frame* outer = nullptr;
  };

  // Occupies the queue for one `sync`.
  class Turn {
   public:
    explicit Turn(const Queue& queue);
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    ~Turn();

   private:
    std::shared_ptr<State> state_;  // Null when the caller was on the queue already.
    Frame frame_;
  };

  explicit Queue(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

/// A one-shot timer that submits a task to a queue. Destroying it cancels it.
///
/// Cancelled on its own serial queue, the task is certain not to run; cancelled elsewhere, it may have begun already.
/// The task may restart or destroy its timer. A `Timer` object is not itself thread-safe: guard it like any member.
class Timer {
 public:
  Timer() = default;
  Timer(Timer&&) noexcept = default;
  Timer& operator=(Timer&& other) noexcept;
  ~Timer() { cancel(); }

  /// Runs `task` on `queue` after `delay`, in place of whatever was pending.
  void start(const Queue& queue, Duration delay, Task task);

  void cancel();

  /// Whether a task has been started and has neither begun nor been cancelled.
  bool isPending() const;

 private:
  struct Shot;
  std::shared_ptr<Shot> shot_;
};

}  // namespace kelvane
