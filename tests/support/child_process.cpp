/*
 * Runs programs as child processes and talks with them in lines over a socket pair that serves as
 * their standard input and output. readMore appends what arrives to unread_, from which readLineBy
 * cuts lines. finish collects the exit status and sets process_ to 0, at the latest from the
 * destructor. A Peer starts this same executable again with a marker argument, and there its
 * constructor runs the function and exits.
 */
#include "tests/support/child_process.h"

#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "kelvane/platform/text.h"
#include "tests/support/wire.h"

namespace kelvane::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int kCannotRun = 127;
constexpr int kSignalled = 128;

// Runs between `fork` and `exec`, so it may only make system calls.
[[noreturn]] void become(char* const* command, int channel, int networkNamespace) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (networkNamespace < 0 || setns(networkNamespace, CLONE_NEWNET) == 0) {
    // The copies on 0 and 1 lack the close-on-exec flag, so they outlive execvp while the original
    // ends close.
    dup2(channel, STDIN_FILENO);
    dup2(channel, STDOUT_FILENO);
    execvp(command[0], command);
  }
  _exit(kCannotRun);
}

Arguments ownCommandLine() {
  Arguments words;
  std::ifstream file("/proc/self/cmdline");
  for (std::string word; std::getline(file, word, '\0');) words.push_back(word);
  return words;
}

}  // namespace

std::string exampleProgram(std::string_view name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "examples" / name;
}

ChildProcess::ChildProcess(const Arguments& command, const NetworkNamespace* where) {
  // Built before the fork, because allocating in the child could hang on a lock that another
  // thread held.
  std::vector<char*> words;
  for (const std::string& word : command) words.push_back(const_cast<char*>(word.c_str()));
  words.push_back(nullptr);

  std::array<int, 2> ends{-1, -1};
  socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data());
  channel_ = FileDescriptor(ends[0]);
  // Closed here when the constructor returns, so that the child's exit shows as the end of its
  // output.
  const FileDescriptor childsEnd(ends[1]);
  process_ = channel_ ? fork() : -1;
  if (process_ < 0) throw std::system_error(errno, std::generic_category(), "starting " + command.front());
  if (process_ == 0) become(words.data(), childsEnd.get(), where ? where->descriptor() : -1);
}

// Leaves process_ at 0 in `other`, so that its destructor neither kills nor waits.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::exchange(other.process_, 0)),
      status_(other.status_),
      channel_(std::move(other.channel_)),
      unread_(std::move(other.unread_)) {}

ChildProcess::~ChildProcess() { finish(milliseconds::zero()); }

bool ChildProcess::readMore(Deadline deadline) {
  // Rounded up: with 0.4 ms left, a poll of 0 ms would return false before the deadline, and
  // finish would take that for the end of the output and wait without killing.
  const auto left = std::max(milliseconds::zero(), std::chrono::ceil<milliseconds>(deadline - steady_clock::now()));
  pollfd event{.fd = channel_.get(), .events = POLLIN};
  if (poll(&event, 1, static_cast<int>(left.count())) <= 0) return false;
  std::array<char, 4096> buffer{};
  const ssize_t size = read(channel_.get(), buffer.data(), buffer.size());
  if (size > 0) unread_.append(buffer.data(), size);
  return size > 0;
}

std::optional<std::string> ChildProcess::readLineBy(Deadline deadline) {
  while (!unread_.contains('\n')) {
    if (!readMore(deadline)) return std::nullopt;
  }
  std::string line = unread_.substr(0, unread_.find('\n'));
  unread_.erase(0, line.size() + 1);
  return line;
}

std::optional<std::string> ChildProcess::readLine(milliseconds timeout) { return waitForLine("", timeout); }

std::optional<std::string> ChildProcess::waitForLine(std::string_view text, milliseconds timeout) {
  const Deadline deadline = steady_clock::now() + timeout;
  while (auto line = readLineBy(deadline)) {
    if (line->contains(text)) return line;
    if (steady_clock::now() > deadline && unread_.empty()) break;
  }
  return std::nullopt;
}

std::vector<std::string> ChildProcess::readAllLines() {
  std::vector<std::string> lines;
  while (auto line = readLine()) lines.push_back(std::move(*line));
  return lines;
}

void ChildProcess::writeLine(std::string_view line) {
  const std::string text = std::string(line) + '\n';
  // MSG_NOSIGNAL keeps a line to a child that has ended from killing the test with SIGPIPE.
  send(channel_.get(), text.data(), text.size(), MSG_NOSIGNAL);
}

void ChildProcess::signal(int number) {
  // With 0, kill would signal the test's own process group.
  if (process_ > 0) kill(process_, number);
}

int ChildProcess::finish(milliseconds timeout) {
  if (process_ == 0) return status_;
  shutdown(channel_.get(), SHUT_WR);
  const Deadline deadline = steady_clock::now() + timeout;
  // Reading on keeps the child from blocking on a full channel, and what it still writes stays in
  // unread_ for later.
  while (steady_clock::now() < deadline && readMore(deadline)) {
  }
  if (steady_clock::now() >= deadline) signal(SIGKILL);
  int status = 0;
  waitpid(std::exchange(process_, 0), &status, 0);
  // A child ended by SIGKILL gives 128 + 9 = 137.
  return status_ = WIFEXITED(status) ? WEXITSTATUS(status) : kSignalled + WTERMSIG(status);
}

Peer::Peer(std::string_view name, const std::function<int(const Arguments&)>& function)
    : option_("--peer=" + std::string(name)) {
  const Arguments words = ownCommandLine();
  // The marker is the first argument, so the function gets the words after it. In a process
  // without this marker the constructor just returns.
  if (words.size() >= 2 && words[1] == option_) std::exit(function({words.begin() + 2, words.end()}));
}

ChildProcess Peer::start(const NetworkNamespace& where, const Arguments& arguments) const {
  Arguments command{std::filesystem::read_symlink("/proc/self/exe"), option_};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return ChildProcess(command, &where);
}

void say(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  const std::string line = formattedList(format, arguments);
  va_end(arguments);
  std::puts(line.c_str());
  // A stdout that is no terminal is fully buffered, so the line would otherwise stay here while
  // the test waits for it.
  std::fflush(stdout);
}

std::optional<std::string> hear() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  return line;
}

}  // namespace kelvane::test
