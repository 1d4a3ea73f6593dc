#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/platform/internal/file_descriptor.h"

namespace kelvane::test {

class NetworkNamespace;

using Arguments = std::vector<std::string>;

/// How long a test waits for another process before it gives up. Real time, and generous: nothing is timed by it.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(60);

/// A running program whose standard input and output are ours; its standard error is the test's. It is killed when
/// this object is destroyed, and when the thread that started it ends.
class ChildProcess {
 public:
  /// `command` is a program, looked for along the PATH, and its arguments.
  explicit ChildProcess(const Arguments& command, const NetworkNamespace* where = nullptr);
  ChildProcess(ChildProcess&& other) noexcept;
  ~ChildProcess();

  /// The next line without its end; nothing when the output has ended or `timeout` has passed.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout = kPatience);
  /// The next line that contains `text`; those before it are dropped.
  std::optional<std::string> waitForLine(std::string_view text, std::chrono::milliseconds timeout = kPatience);
  /// All lines up to the end of the output.
  std::vector<std::string> readAllLines();

  void writeLine(std::string_view line);
  void signal(int number);
  pid_t id() const { return process_; }

  /// Ends the child's input and waits for it to end, killing it after `timeout`. Returns its exit status, or 128 plus
  /// the signal that ended it. Output that has not been read can still be.
  int finish(std::chrono::milliseconds timeout = kPatience);

 private:
  using Deadline = std::chrono::steady_clock::time_point;

  std::optional<std::string> readLineBy(Deadline deadline);
  bool readMore(Deadline deadline);

  pid_t process_ = 0;  // 0 once it has been waited for.
  int status_ = 0;
  FileDescriptor channel_;
  std::string unread_;
};

/// The path of one of the example programs of this build.
std::string exampleProgram(std::string_view name);

/// A function of this executable that can be run as a process of its own:
///
///     const Peer kTalker("talker", [](const Arguments& arguments) { say("ready"); hear(); return 0; });
///     ChildProcess talker = kTalker.start(wire.a, {"veth0"});
///
/// Define it at namespace scope, after any non-constant variable that it uses: in the child, the function runs in
/// place of this constructor, and its result is the exit status.
class Peer {
 public:
  Peer(std::string_view name, const std::function<int(const Arguments&)>& function);

  ChildProcess start(const NetworkNamespace& where, const Arguments& arguments = {}) const;

 private:
  std::string option_;
};

/// For a peer: writes a line for the test at once, from any thread.
[[gnu::format(printf, 1, 2)]] void say(const char* format, ...);

/// For a peer: waits for the test's next line; nothing once it has called `finish`.
std::optional<std::string> hear();

}  // namespace kelvane::test
