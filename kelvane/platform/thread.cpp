/*
 * Starts detached threads, counts the processors this process may use, and tells from /proc
 * whether a thread is running.
 */
#include "kelvane/platform/internal/thread.h"

#include <pthread.h>
#include <sched.h>

#include <csignal>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace kelvane::detail {

bool startThread(const char* name, std::move_only_function<void()> body) {
  sigset_t blocked;
  sigset_t previous;
  sigfillset(&blocked);
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGPROF}) sigdelset(&blocked, fault);
  // A new thread inherits its creator's mask, so the signals are blocked before it exists, and the
  // caller's mask is put back afterwards, on failure too.
  pthread_sigmask(SIG_SETMASK, &blocked, &previous);
  bool started = true;
  try {
    std::thread([name, body = std::move(body)]() mutable {
      // `name` is read on the new thread, so it must outlive the call to startThread.
      pthread_setname_np(pthread_self(), name);
      body();
    }).detach();
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

unsigned availableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::thread::hardware_concurrency();
  return static_cast<unsigned>(CPU_COUNT(&set));
}

bool isThreadAsleep(pid_t thread) {
  // The line reads "pid (name) state ...". Without /proc, guessing "asleep" costs a thread; the other guess, a hang.
  std::string line;
  std::getline(std::ifstream("/proc/self/task/" + std::to_string(thread) + "/stat"), line);
  // Searched from the end, because the name itself may contain ") ".
  const auto nameEnd = line.rfind(") ");
  return nameEnd == std::string::npos || line[nameEnd + 2] != 'R';
}

}  // namespace kelvane::detail
