#pragma once

#include <optional>
#include <utility>

#include "kelvane/platform/error.h"
#include "kelvane/platform/semaphore.h"

namespace kelvane {

/// Whether a command's completion carries a response, whatever its status.
inline bool wasAnswered(const std::optional<Error>& error) { return !error || error->code() == 0; }

/// Whether it carries a response of status SUCCESS.
template <class Message>
bool succeeded(const std::optional<Error>& error, const Message& message) {
  return wasAnswered(error) && std::to_underlying(message.status()) == 0;
}

/// Calls `send` with a completion handler, and blocks until that has passed the outcome to `completion`. If `send`
/// answers false, which promises that the handler will never be called, so does this, at once.
template <class Send, class Completion>
bool sendAndWait(Send send, Completion completion) {
  Semaphore completed;
  const bool sent = send([&](const std::optional<Error>& error, const auto& message) {
    completion(error, message);
    completed.signal();
  });
  if (sent) completed.wait();
  return sent;
}

}  // namespace kelvane
