/*
 * Reads figures about a process from the text files that Linux keeps under /proc. One helper finds
 * a labelled line and parses its number; the other functions choose the directory and add up or
 * scale the result.
 */
#include "tests/support/process_facts.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace kelvane::test {
namespace {

std::size_t statusNumber(const std::filesystem::path& directory, std::string_view label) {
  std::ifstream status(directory / "status");
  for (std::string line; std::getline(status, line);) {
    // `stoull` skips the blanks before the number and stops at the unit after it.
    if (line.starts_with(label)) return std::stoull(line.substr(label.size()));
  }
  // A thread may end between being listed and being read; it then counts as 0.
  return 0;
}

}  // namespace

std::size_t threadCount() { return statusNumber("/proc/self", "Threads:"); }

std::size_t contextSwitchesOfOtherThreads() {
  std::size_t switches = 0;
  for (const auto& thread : std::filesystem::directory_iterator("/proc/self/task")) {
    if (thread.path().filename() == std::to_string(gettid())) continue;
    switches += statusNumber(thread, "voluntary_ctxt_switches:") + statusNumber(thread, "nonvoluntary_ctxt_switches:");
  }
  return switches;
}

std::size_t residentBytes() { return residentBytes(getpid()); }

// The kernel reports kB of 1024 bytes, so 1234 kB gives 1263616.
std::size_t residentBytes(pid_t process) { return statusNumber("/proc/" + std::to_string(process), "VmRSS:") * 1024; }

}  // namespace kelvane::test
