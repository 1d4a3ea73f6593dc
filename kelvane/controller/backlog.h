#pragma once

#include <memory>

namespace kelvane {

/// Limits how many requests of one kind are unfinished at once, since a peer can ask faster than it answers.
///
/// Places are taken on one serial queue, and may be given up on any.
class Backlog {
 public:
  /// Counts as taken until its last copy has gone.
  using Place = std::shared_ptr<const void>;

  explicit Backlog(long limit) : limit_(limit) {}
  Backlog(const Backlog&) = delete;
  Backlog& operator=(const Backlog&) = delete;

  /// Null if all are taken.
  Place takePlace() { return token_.use_count() <= limit_ ? std::make_shared<Place>(token_) : nullptr; }

 private:
  const long limit_;
  const Place token_ = std::make_shared<char>();  // Shared by this object and, once each, by the places.
};

}  // namespace kelvane
