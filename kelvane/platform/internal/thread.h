#pragma once

#include <sys/types.h>

#include <functional>

namespace kelvane::detail {

/// Starts a detached thread that takes none of the process's signals. False if the system has no thread to give.
[[nodiscard]] bool startThread(const char* name, std::move_only_function<void()> body);

/// The number of processors that this process may use.
unsigned availableProcessors();

/// Whether the kernel has put a thread of this process to sleep, as opposed to its running or awaiting a processor.
bool isThreadAsleep(pid_t thread);

}  // namespace kelvane::detail
