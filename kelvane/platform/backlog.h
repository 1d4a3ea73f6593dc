#pragma once

#include <cstddef>
#include <memory>

namespace kelvane {

/// Bounds the unfinished work of one kind that peers can cause. Each piece holds a ticket for as long as it exists.
/// Any thread may use it.
class Backlog {
 public:
  /// Counts until its last copy has gone, and may outlive the backlog.
  using Ticket = std::shared_ptr<const void>;

  explicit Backlog(long limit) : limit_(limit) {}
  Backlog(const Backlog&) = delete;
  Backlog& operator=(const Backlog&) = delete;

  /// Null if the backlog is full, give or take the threads that ask at once.
  [[nodiscard]] Ticket admit() const {
    return original_.use_count() <= limit_ ? std::make_shared<Ticket>(original_) : nullptr;
  }

 private:
  const long limit_;
  const Ticket original_ = std::make_shared<std::byte>();  // Its other owners are the tickets.
};

}  // namespace kelvane
