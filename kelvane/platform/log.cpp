/*
 * Turns printf-style calls into log records and hands them to a replaceable sink. Each public
 * function passes its arguments to `emit`, which formats the text, adds the calling thread's
 * activity and calls the installed sink, or the default one, on that same thread. The sink is
 * shared by all threads, while the current activity belongs to each thread.
 */
#include "kelvane/platform/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "kelvane/platform/internal/immortal.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

struct SinkSlot {
  std::mutex mutex;                     // Guards `sink`, but is not held while that runs.
  std::shared_ptr<const LogSink> sink;  // Null for the default.
};

SinkSlot& sinkSlot() {
  static Immortal<SinkSlot> slot;
  return *slot;
}

constinit std::atomic<bool> debugLogging = false;
constinit thread_local std::string_view currentActivity;

// Returns a shared copy, which keeps the sink alive during a call even if another thread replaces
// it meanwhile. As the mutex is free by then, a sink may itself log or call `setLogSink`.
std::shared_ptr<const LogSink> currentSink() {
  const std::lock_guard lock(sinkSlot().mutex);
  return sinkSlot().sink;
}

/// Says where a line comes from, unless the line is meant to be read as it is.
std::string prefixOf(const LogRecord& record) {
  if (record.level == LogLevel::Console || record.level == LogLevel::StandardOutput) return {};
  // An `Error` in the activity "scan" starts with "kelvane: error: [scan] "; `Default` adds no
  // level word.
  std::string prefix = "kelvane: ";
  if (record.level == LogLevel::Debug) prefix += "debug: ";
  if (record.level == LogLevel::Error) prefix += "error: ";
  if (!record.activity.empty()) prefix.append("[").append(record.activity).append("] ");
  return prefix;
}

void defaultSink(const LogRecord& record) {
  // One write, so that the lines of several threads do not mix.
  const std::string line = prefixOf(record).append(record.message).append("\n");
  std::fwrite(line.data(), 1, line.size(), record.level == LogLevel::StandardOutput ? stdout : stderr);
}

[[gnu::format(printf, 2, 0)]] void emit(LogLevel level, const char* format, std::va_list arguments) {
  std::string message = formattedList(format, arguments);
  // Takes off a single newline, so "done\n\n" keeps one.
  if (message.ends_with('\n')) message.pop_back();
  const LogRecord record{level, currentActivity, message};
  if (const auto sink = currentSink()) {
    (*sink)(record);
  } else {
    defaultSink(record);
  }
}

}  // namespace

LogSink setLogSink(LogSink sink) {
  auto other = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
  {
    const std::lock_guard lock(sinkSlot().mutex);
    // Afterwards `other` holds the previous sink, or null if that was the default, which is
    // returned as an empty function.
    sinkSlot().sink.swap(other);
  }
  return other ? *other : LogSink();
}

void setDebugLogging(bool enabled) { debugLogging = enabled; }

void logDebug(const char* format, ...) {
  // Checked before formatting, so a disabled message costs little beyond evaluating its arguments.
  if (!debugLogging) return;
  std::va_list arguments;
  va_start(arguments, format);
  emit(LogLevel::Debug, format, arguments);
  va_end(arguments);
}

void logDefault(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  emit(LogLevel::Default, format, arguments);
  va_end(arguments);
}

void logError(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  emit(LogLevel::Error, format, arguments);
  va_end(arguments);
}

void logConsole(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  emit(LogLevel::Console, format, arguments);
  va_end(arguments);
}

void logStandardOutput(const char* format, ...) {
  std::va_list arguments;
  va_start(arguments, format);
  emit(LogLevel::StandardOutput, format, arguments);
  va_end(arguments);
}

// Remembers the enclosing activity for the destructor to restore, so activities must end in
// reverse order on the thread that began them.
LogActivity::LogActivity(std::string_view name) : outer_(std::exchange(currentActivity, name)) {}

LogActivity::~LogActivity() { currentActivity = outer_; }

}  // namespace kelvane
