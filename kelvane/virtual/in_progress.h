#pragma once

#include <atomic>
#include <memory>

#include "kelvane/platform/queue.h"

namespace kelvane {

class AVB17221AECPAEMMessage;
class AVB17221AECPInterface;
class AVBVirtualEntity;

/// A flag that a handler shares with its IN_PROGRESS timer. Any thread may use it.
class AVBMutableBool {
 public:
  bool value() const { return value_; }
  void setValue(bool value) { value_ = value; }

 private:
  std::atomic<bool> value_ = false;
};

/// Keeps a controller waiting: answers its command with IN_PROGRESS every 120 ms, until it is finished or destroyed.
///
///     const InProgressGuard inProgress(*this, command, service);
///     return responseTo(command, somethingSlow());
class InProgressGuard {
 public:
  /// Less than the 250 ms after which a controller gives up.
  static constexpr Duration kInterval = std::chrono::milliseconds(120);

  InProgressGuard(AVBVirtualEntity& entity, const AVB17221AECPAEMMessage& command,
                  std::shared_ptr<AVB17221AECPInterface> service);
  InProgressGuard(const InProgressGuard&) = delete;
  InProgressGuard& operator=(const InProgressGuard&) = delete;
  ~InProgressGuard() { finish(); }

  /// Once this returns nothing more is sent, so a response sent afterwards is the last.
  void finish();

 private:
  const Queue queue_;
  const std::shared_ptr<AVBMutableBool> finished_ = std::make_shared<AVBMutableBool>();
  Timer first_;  // Most commands end before it fires, and then leave nothing behind. Guarded by `queue_`.
};

}  // namespace kelvane
