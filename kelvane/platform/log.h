#pragma once

#include <cinttypes>
#include <functional>
#include <string_view>

namespace kelvane {

enum class LogLevel {
  Debug,
  Default,
  Error,
  Console,         ///< A line meant for whoever runs the program.
  StandardOutput,  ///< A tool-style message; the default sink writes it to standard output.
};

/// One message. The texts are borrowed for the call of the sink.
struct LogRecord {
  LogLevel level;
  std::string_view activity;  ///< The thread's innermost `LogActivity`, or empty.
  std::string_view message;   ///< Without a final newline.
};

/// Called on the thread that logs, so perhaps on several at once.
using LogSink = std::function<void(const LogRecord&)>;

/// Replaces the sink and returns the previous one. An empty sink stands for the default: standard error.
LogSink setLogSink(LogSink sink);

/// Debug messages are dropped until this switches them on.
void setDebugLogging(bool enabled);

[[gnu::format(printf, 1, 2)]] void logDebug(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void logDefault(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void logError(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void logConsole(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void logStandardOutput(const char* format, ...);

/// Names the operation that this thread's messages belong to, until the end of the scope.
class LogActivity {
 public:
  /// `name` is borrowed.
  explicit LogActivity(std::string_view name);
  LogActivity(const LogActivity&) = delete;
  LogActivity& operator=(const LogActivity&) = delete;
  ~LogActivity();

 private:
  std::string_view outer_;
};

}  // namespace kelvane
