/*
 * Queues commands and sends the next one whenever a slot is free. Both entry points hop onto the
 * window's queue, where the count and the list are touched.
 */
#include "kelvane/controller/internal/command_window.h"

namespace kelvane {

void CommandWindow::enqueue(Task send) {
  queue_.async([self = shared_from_this(), send = std::move(send)]() mutable {
    self->waiting_.push(std::move(send));
    self->sendNext();
  });
}

void CommandWindow::freeSlot() {
  queue_.async([self = shared_from_this()] {
    --self->inFlight_;
    self->sendNext();
  });
}

void CommandWindow::sendNext() {
  if (waiting_.empty() || inFlight_ == kSize) return;
  ++inFlight_;
  waiting_.pop()();
}

}  // namespace kelvane
