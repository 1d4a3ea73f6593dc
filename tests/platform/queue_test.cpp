/*
 * Checks serial queues, the pool of threads that runs them, timers, the manual clock and the
 * semaphore. A queue runs one task at a time, in order, so tasks of one queue share plain
 * variables without a lock, and the test reads them through a final sync. Under a ManualClock,
 * sleeps, timers and timed waits follow simulated time; the other tests run in real time.
 */
#include "kelvane/platform/queue.h"

#include <atomic>
#include <cstdlib>
#include <latch>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "kelvane/platform/semaphore.h"
#include "tests/support/process_facts.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

void waitTimes(Semaphore& semaphore, int times) {
  // The limit turns a lost signal into a failure instead of a hang. ASSERT_TRUE leaves only this
  // function, and the calling test goes on.
  for (int i = 0; i < times; ++i) ASSERT_TRUE(semaphore.waitFor(60s));
}

TEST(Queue, RunsTasksInOrderAndSyncWaitsItsTurnOnTheCallersThread) {
  const Queue queue("test");
  std::vector<int> order;
  for (int i = 0; i < 1000; ++i) queue.async([&, i] { order.push_back(i); });
  EXPECT_EQ(queue.sync([] { return std::this_thread::get_id(); }), std::this_thread::get_id());

  std::vector<int> expected(1000);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(order, expected);
}

TEST(Queue, KeepsSyncAndAsyncCallersOfManyThreadsApart) {
  const Queue queue("test");
  int count = 0;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 6; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < 2000; ++i) {
          queue.async([&] { ++count; });
          queue.sync([&] { ++count; });
        }
      });
    }
  }
  // The threads have been joined by now, so this runs behind their last task: 6 threads times 2000
  // rounds times 2 is 24000.
  EXPECT_EQ(queue.sync([&] { return count; }), 24000);
}

TEST(Queue, KnowsWhetherItIsCurrentThroughNestedSyncsAndExceptions) {
  const Queue outer("outer");
  const Queue inner("inner");
  outer.sync([&] {
    EXPECT_FALSE(inner.isCurrent());
    // Outer is already held further up on this thread, so the innermost sync has to run at once
    // instead of waiting for itself.
    inner.sync([&] { EXPECT_TRUE(outer.sync([&] { return outer.isCurrent() && inner.isCurrent(); })); });
  });
  EXPECT_THROW(outer.sync([] { throw std::runtime_error("passes through"); }), std::runtime_error);
  EXPECT_FALSE(outer.isCurrent());

  Semaphore done;
  outer.async([&] {
    EXPECT_TRUE(outer.isCurrent());
    done.signal();
  });
  waitTimes(done, 1);
}

TEST(Queue, MayBeDestroyedByItsOwnTaskAndStillRunsTheRest) {
  auto queue = std::make_unique<Queue>("test");
  Semaphore submitted;
  Semaphore done;
  queue->async([&] {
    // Waits until the second task is queued, so that the queue is destroyed with work still
    // pending.
    submitted.wait();
    queue.reset();
  });
  queue->async([&] { done.signal(); });
  submitted.signal();
  waitTimes(done, 1);

  queue = std::make_unique<Queue>("test");
  queue->sync([&] { queue.reset(); });
}

TEST(Pool, RunsTenThousandBusyQueuesOnFewThreads) {
  const Queue shared("shared");
  std::size_t mostThreads = 0;
  Semaphore done;
  for (int i = 0; i < 10000; ++i) {
    // The queue object is gone after this statement, but its task still runs.
    Queue("one of many").async([&, i] {
      // Submitted before the signal, so the sync that follows the wait comes behind the last
      // sample.
      if (i % 100 == 0) shared.async([&] { mostThreads = std::max(mostThreads, test::threadCount()); });
      done.signal();
    });
  }
  waitTimes(done, 10000);
  EXPECT_LE(shared.sync([&] { return mostThreads; }), std::thread::hardware_concurrency() + 4);
}

// Each of the hundred can end only after all have begun, and after a timer and another queue have run.
void expectProgressWhileBlocked(const std::function<void()>& block, const std::function<void()>& releaseAll) {
  Semaphore blocked;
  Semaphore done;
  for (int i = 0; i < 100; ++i) {
    Queue::global().async([&] {
      blocked.signal();
      block();
      done.signal();
    });
  }
  waitTimes(blocked, 100);
  Queue("other").asyncAfter(1ms, [&] {
    releaseAll();
    done.signal();
  });
  waitTimes(done, 101);
}

TEST(Pool, GrowsWhileTasksAreBlockedInASemaphore) {
  Semaphore gate;
  expectProgressWhileBlocked([&] { gate.wait(); },
                             [&] {
                               // A signal lets one waiter pass, so each task needs its own; the
                               // latch in the next test frees them together.
                               for (int i = 0; i < 100; ++i) gate.signal();
                             });
}

TEST(Pool, GrowsWhileTasksAreBlockedInSomethingItDoesNotKnow) {
  std::latch gate(1);
  expectProgressWhileBlocked([&] { gate.wait(); }, [&] { gate.count_down(); });
}

TEST(Pool, DoesNotLeaveWorkBehindATaskThatWasExpectedToBeBrief) {
  const Queue first("first");
  const Queue second("second");
  Semaphore done;
  for (int i = 0; i < 20; ++i) {
    for (const Queue& queue : {first, second}) {
      queue.async([] {});
      queue.sync([] {});
    }
    const auto released = std::make_shared<std::atomic<bool>>(false);
    first.async([&, released] {
      // The spinning task keeps its thread busy, so it ends only if another thread takes up the
      // second queue.
      second.async([released] { *released = true; });
      while (!*released) std::this_thread::yield();
      done.signal();
    });
    waitTimes(done, 1);
  }
}

TEST(PoolDeathTest, LetsTheProcessExitWithWorkUnderWay) {
  // Runs the child as a fresh process, because a plain fork keeps only the calling thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto leaveBusy = [] {
    // Allocated and never freed, so the function stays valid for tasks that run while the process
    // exits.
    static const std::function<void()>& again = *new std::function<void()>([] { Queue::main().async(again); });
    again();
    Queue::global().async([] { Clock::sleepFor(1h); });
    Queue::global().asyncAfter(1h, [] {});
    std::exit(0);
  };
  EXPECT_EXIT(leaveBusy(), testing::ExitedWithCode(0), "");
}

TEST(Timer, FiresOnceAtItsMomentUnlessCancelledOrRestarted) {
  ManualClock clock;
  const Queue queue("test");
  std::vector<Duration> fired;
  const auto note = [&] { fired.push_back(clock.elapsed()); };
  Timer plain;
  Timer restarted;
  Timer cancelled;
  plain.start(queue, 30ms, note);
  restarted.start(queue, 10ms, note);
  cancelled.start(queue, 20ms, note);
  // The temporary timer is destroyed at the end of the statement, which cancels it.
  Timer().start(queue, 20ms, note);

  clock.advance(5ms);
  restarted.start(queue, 10ms, note);
  cancelled.cancel();
  // Now it is one nanosecond before 30 ms. The restarted timer has fired at 5 + 10 = 15 ms.
  clock.advance(25ms - 1ns);
  EXPECT_TRUE(plain.isPending());
  clock.advance(1ns);
  EXPECT_FALSE(plain.isPending());
  EXPECT_THAT(fired, ElementsAre(15ms, 30ms));
}

TEST(Timer, CancelledOnItsQueueDoesNotRunThoughAlreadyDue) {
  ManualClock clock;
  const Queue queue("test");
  Timer timer;
  bool ran = false;
  timer.start(queue, 10ms, [&] { ran = true; });
  queue.async([&] {
    // The timer comes due at 10 ms, but this task holds the queue until 20 ms, so cancel finds it
    // due and not yet run.
    Clock::sleepFor(20ms);
    timer.cancel();
  });
  clock.advance(1s);
  EXPECT_FALSE(ran);
}

TEST(ManualClock, MovesOnlyAsFarAsABlockedTestThreadNeeds) {
  TimePoint last;
  {
    ManualClock clock;
    Semaphore relay;
    Semaphore done;
    Queue::global().async([&] {
      Clock::sleepFor(1h);
      relay.signal();
    });
    Queue::global().async([&] {
      relay.wait();
      Clock::sleepFor(1min);
      done.signal();
    });
    // The clock stops where this wait ends, though the next sleeper is due only at 60 min. The
    // unlimited wait below then takes it to 60 + 1 min.
    EXPECT_FALSE(done.waitFor(10min));
    EXPECT_EQ(clock.elapsed(), 10min);
    done.wait();
    EXPECT_EQ(clock.elapsed(), 61min);
    last = Clock::now();
  }
  EXPECT_GE(Clock::now(), last);
  EXPECT_FALSE(Semaphore().waitFor(1ms));
}

TEST(Semaphore, LosesNoSignalToAWaiterThatTimesOut) {
  Semaphore semaphore;
  const std::jthread signaller([&] {
    for (int i = 0; i < 2000; ++i) {
      semaphore.signal();
      std::this_thread::yield();
    }
  });
  // A lost signal would keep this loop from ending, and a surplus one would satisfy the wait after
  // it.
  for (int taken = 0; taken < 2000;) taken += semaphore.waitFor(1us) ? 1 : 0;
  EXPECT_FALSE(semaphore.waitFor(0s));
}

}  // namespace
}  // namespace kelvane
