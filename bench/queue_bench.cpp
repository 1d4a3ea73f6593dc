// What a queue costs, beside the standard library's own means of doing the same.

#include <condition_variable>
#include <mutex>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/report.h"
#include "kelvane/platform/queue.h"
#include "kelvane/platform/semaphore.h"
#include "tests/support/process_facts.h"

namespace {

using namespace kelvane;
using namespace std::chrono_literals;

constexpr int kRuns = 5;
constexpr int kSyncs = 2'000'000;
constexpr int kHops = 50'000;

template <class Step>
double nanosecondsEach(Step step) {
  const auto repeat = [&] {
    for (int i = 0; i < kSyncs; ++i) step();
  };
  return bench::bestSeconds(kRuns, repeat) / kSyncs * 1e9;
}

void measureSync() {
  const Queue queue("bench");
  std::mutex mutex;
  int counter = 0;
  const auto count = [&] { benchmark::DoNotOptimize(++counter); };
  const double sync = nanosecondsEach([&] { queue.sync(count); });
  const double locked = nanosecondsEach([&] {
    const std::lock_guard lock(mutex);
    count();
  });
  bench::reportRatio("uncontended sync", sync, "mutex lock and unlock", locked, "ns", 5);
}

void handOverBetweenThreads() {
  std::mutex mutex;
  std::condition_variable changed;
  int hop = 0;
  const auto play = [&](int side) {
    std::unique_lock lock(mutex);
    for (int i = 0; i < kHops / 2; ++i) {
      changed.wait(lock, [&] { return hop % 2 == side; });
      ++hop;
      changed.notify_one();
    }
  };
  const std::jthread other(play, 1);
  play(0);
}

void hop(const Queue& to, const Queue& from, int remaining, Semaphore& done) {
  to.async([&, remaining] { remaining > 1 ? hop(from, to, remaining - 1, done) : done.signal(); });
}

void hopBetweenQueues() {
  const Queue first("first");
  const Queue second("second");
  Semaphore done;
  hop(first, second, kHops, done);
  done.wait();
}

void measureHop() {
  bench::reportRatio("hop between two queues", bench::bestSeconds(kRuns, hopBetweenQueues) / kHops * 1e6,
                     "condition-variable hand-over", bench::bestSeconds(kRuns, handOverBetweenThreads) / kHops * 1e6,
                     "us", 1.5);
}

// Counts the other threads' wake-ups, after spare workers have had time to end.
void measureIdleness() {
  Timer distant;
  distant.start(Queue::main(), 1h, [] {});
  std::this_thread::sleep_for(1500ms);
  const std::size_t before = test::contextSwitchesOfOtherThreads();
  std::this_thread::sleep_for(3s);
  bench::reportLimit("wake-ups in 3 idle seconds", static_cast<double>(test::contextSwitchesOfOtherThreads() - before),
                     "", 0);
}

}  // namespace

int main() {
  measureHop();  // First, since a mutex is nearly free in a process that has never had a second thread.
  measureSync();
  measureIdleness();
}
