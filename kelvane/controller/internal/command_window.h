#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "kelvane/platform/internal/fifo.h"
#include "kelvane/platform/queue.h"
#include "kelvane/protocol/control_interface.h"

namespace kelvane {

/// Keeps at most `kSize` commands in flight. The rest wait their turn in a list, so no thread blocks for a slot.
/// It lives in a `shared_ptr`, which its commands share until they have completed.
class CommandWindow : public std::enable_shared_from_this<CommandWindow> {
 public:
  static constexpr std::size_t kSize = 8;

  explicit CommandWindow(std::string label) : queue_(std::move(label)) {}

  /// Where commands are handed to their service.
  const Queue& queue() const { return queue_; }

  /// Returns at once. When a slot is free, `send` is called with a completion handler that must be called exactly
  /// once. That passes the outcome to `handler`, if there is one, and then frees the slot.
  template <class Message, class Send>
  void submit(Send send, CompletionHandler<Message> handler) {
    enqueue([self = shared_from_this(), send = std::move(send), handler = std::move(handler)]() mutable {
      send([self, handler = std::move(handler)](const std::optional<Error>& error, const Message& message) {
        if (handler) handler(error, message);
        self->freeSlot();
      });
    });
  }

 private:
  void enqueue(Task send);
  void freeSlot();
  void sendNext();

  const Queue queue_;  // Guards the rest.
  std::size_t inFlight_ = 0;
  Fifo<Task> waiting_;
};

}  // namespace kelvane
