#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kelvane/platform/log.h"

namespace kelvane::test {

/// Collects the messages of every thread for as long as it lives.
class LogCapture {
 public:
  LogCapture()
      : previous_(setLogSink([state = state_](const LogRecord& record) {
          const std::lock_guard lock(state->mutex);
          state->lines.emplace_back(record.message);
        })) {}
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture() { setLogSink(previous_); }

  std::vector<std::string> lines() const {
    const std::lock_guard lock(state_->mutex);
    return state_->lines;
  }

  /// How many messages contain `text`.
  int count(std::string_view text) const {
    int matches = 0;
    for (const auto& line : lines()) matches += line.contains(text) ? 1 : 0;
    return matches;
  }

 private:
  // Shared with the sink, which another thread may still be calling when this object goes.
  struct State {
    std::mutex mutex;
    std::vector<std::string> lines;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
  LogSink previous_;
};

}  // namespace kelvane::test
