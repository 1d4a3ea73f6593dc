#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "kelvane/platform/error.h"
#include "kelvane/platform/queue.h"
#include "kelvane/platform/semaphore.h"

namespace kelvane {

/// Commands that are in flight together and are waited for together. A completion may add further ones.
///
/// One thread owns a group, and must `wait` before it destroys the group or anything that the completions refer to.
class CommandGroup {
 public:
  /// `label` is that of the queue on which the commands are counted.
  explicit CommandGroup(std::string label) : queue_(std::move(label)) {}

  /// Calls `send` with a completion handler, which passes the outcome to `completion`. `send` answers true if the
  /// handler will be called, exactly once, and false if it never will; so does this.
  template <class Send, class Completion>
  bool add(Send send, Completion completion) {
    // Counted first: the command may complete before `send` returns.
    queue_.sync([this] { ++outstanding_; });
    const bool sent =
        send([this, completion = std::move(completion)](const std::optional<Error>& error, const auto& message) {
          completion(error, message);
          completed_.signal();
        });
    if (!sent) completed_.signal();
    return sent;
  }

  /// The same for a command whose outcome does not matter.
  template <class Send>
  bool add(Send send) {
    return add(std::move(send), [](const auto& /*error*/, const auto& /*message*/) {});
  }

  /// Blocks until every command has completed. The group may then be used again.
  void wait() {
    while (queue_.sync([this] { return outstanding_ != 0; })) {
      completed_.wait();
      queue_.sync([this] { --outstanding_; });
    }
  }

 private:
  const Queue queue_;  // Guards `outstanding_`.
  std::size_t outstanding_ = 0;
  Semaphore completed_;
};

}  // namespace kelvane
