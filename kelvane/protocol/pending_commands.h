#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kelvane/platform/abi/control.h"
#include "kelvane/platform/clock.h"
#include "kelvane/protocol/control_interface.h"

namespace kelvane {

/// What a command and its response have in common.
struct CommandKey {
  std::uint64_t controllerEntityID = 0;
  std::uint16_t sequenceID = 0;
  std::uint8_t commandMessageType = 0;
  std::uint64_t entityID = 0;  ///< The target, talker or listener.
  std::uint16_t subject = 0;   ///< The AEM command type, or the stream's unique ID.

  bool operator==(const CommandKey&) const = default;

  struct Hash {
    std::size_t operator()(const CommandKey& key) const { return key.controllerEntityID ^ key.sequenceID; }
  };
};

/// The commands of one AECP or ACMP service, from their sending to their end.
///
/// A command is sent, sent again when its timeout passes, and fails when it passes once more. A prolonged command waits
/// another timeout instead, but not beyond its limit: once it has been open that long, it fails. However it ends (by
/// response, timeout, failed transmission or termination, in any race) its handler is called once, on the callbacks
/// queue. Its record, with its routing ID, lingers until its deadline, and until then keeps the service alive.
template <class Message>
class PendingCommands {
 public:
  struct Command {
    Result<ControlFrame> frame;  ///< The message encoded, or why it cannot be.
    CommandKey key;
    std::optional<Duration> timeout;         ///< Without one, the command ends as soon as it is sent.
    std::optional<Duration> longestOpen;     ///< How long prolonging may keep it open; without a limit, for ever.
    std::optional<std::uint64_t> routingID;  ///< What the driver must know to deliver the response.
    std::unique_ptr<const Message> message;
    CompletionHandler<Message> handler;
  };

  /// `service` owns this object.
  explicit PendingCommands(AVB1722ControlInterface& service) : service_(service) {}

  // On the commands queue.

  std::uint16_t takeSequenceID() { return sequenceID_++; }

  /// False if the command did not go out; its handler is called all the same.
  bool send(Command command);

  // On the callbacks queue.

  /// Ends the commands that `response` answers.
  void answer(const CommandKey& key, const std::optional<Error>& error, const Message& response);

  /// Lets the next timeout of these commands pass, unless they have been open for their longest.
  void prolong(const CommandKey& key);

  /// Ends every command, the oldest first.
  void failAll(const Error& error);

 private:
  struct Record;
  using RecordPointer = std::shared_ptr<Record>;

  void enter(const RecordPointer& record);
  void arm(RecordPointer record);
  void setAlarm(TimePoint time);
  void expireDue();
  TimePoint nextAlarm() const;
  void expire(RecordPointer record);
  void retire(const RecordPointer& record);
  std::vector<RecordPointer> find(const CommandKey& key) const;
  static void complete(Record& record, const std::optional<Error>& error, const Message* response = nullptr);

  AVB1722ControlInterface& service_;
  std::uint16_t sequenceID_ = 0;  // Commands queue.
  std::uint64_t sentCount_ = 0;   // Commands queue.

  // A sender enters its record itself: a trip to the callbacks queue would cost every command a thread's wake-up.
  mutable std::mutex mutex_;  // Guards the rest.
  std::unordered_multimap<CommandKey, RecordPointer, CommandKey::Hash> records_;
  std::multimap<TimePoint, RecordPointer> deadlines_;
  std::optional<TimePoint> alarm_;  // When `timer_` fires; it serves all the deadlines.
  Timer timer_;
};

}  // namespace kelvane
