#pragma once

#include <sys/types.h>

#include <cstddef>

namespace kelvane::test {

/// The number of threads in this process.
std::size_t threadCount();

/// How often the process's other threads have given up or lost their processor.
std::size_t contextSwitchesOfOtherThreads();

/// The memory that this process holds, or another, in bytes.
std::size_t residentBytes();
std::size_t residentBytes(pid_t process);

}  // namespace kelvane::test
