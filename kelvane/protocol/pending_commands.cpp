#include "kelvane/protocol/pending_commands.h"

#include <algorithm>
#include <utility>

#include "kelvane/protocol/acmp_message.h"
#include "kelvane/protocol/aecp_message.h"

namespace kelvane {
namespace {

// Answered commands are swept away together, up to this long after their deadlines. Waking two threads for each of
// them would cost a busy service a third of its time.
constexpr Duration kSweepSlack = std::chrono::milliseconds(10);

}  // namespace

// Once the record is entered, `message`, `handler` and the flags belong to the callbacks queue, and the rest is fixed.
template <class Message>
struct PendingCommands<Message>::Record : Command {
  std::uint64_t ordinal = 0;
  TimePoint sent{};
  bool completed = false;
  bool prolonged = false;
  bool resent = false;
};

template <class Message>
bool PendingCommands<Message>::send(Command command) {
  auto record = std::make_shared<Record>(Record{std::move(command), sentCount_++, Clock::now()});
  enter(record);  // Before the frame leaves, as the response may overtake us.

  const Result<> sent = record->frame ? service_.transmit(*record->frame) : std::unexpected(record->frame.error());
  if (sent && record->timeout) {
    arm(std::move(record));
  } else {
    const auto error = sent ? std::nullopt : std::optional(sent.error());
    service_.callbackQueue().async([this, alive = service_.shared_from_this(), record, error] {
      complete(*record, error);
      retire(record);
    });
  }
  return sent.has_value();
}

template <class Message>
void PendingCommands<Message>::answer(const CommandKey& key, const std::optional<Error>& error,
                                      const Message& response) {
  for (const auto& record : find(key)) complete(*record, error, &response);
}

template <class Message>
void PendingCommands<Message>::prolong(const CommandKey& key) {
  for (const auto& record : find(key)) record->prolonged = true;
}

template <class Message>
void PendingCommands<Message>::failAll(const Error& error) {
  std::vector<RecordPointer> all;
  {
    const std::lock_guard lock(mutex_);
    for (const auto& entry : records_) all.push_back(entry.second);
  }
  std::ranges::sort(all, {}, &Record::ordinal);
  for (const auto& record : all) complete(*record, error);
}

template <class Message>
void PendingCommands<Message>::enter(const RecordPointer& record) {
  auto& routingID = record->routingID;
  if (routingID && !service_.addControlRoutingID(*routingID)) routingID.reset();
  if (!record->frame || !record->timeout) return;  // No response can be meant for it.
  const std::lock_guard lock(mutex_);
  records_.emplace(record->key, record);
}

template <class Message>
void PendingCommands<Message>::arm(RecordPointer record) {
  // NOLINTNEXTLINE(bugprone-unchecked-optional-access): only commands with a timeout are armed.
  const TimePoint deadline = Clock::now() + *record->timeout;
  const std::lock_guard lock(mutex_);
  deadlines_.emplace_hint(deadlines_.end(), deadline, std::move(record));
  if (!alarm_ || deadline < *alarm_) setAlarm(deadline);
}

// With the mutex held.
template <class Message>
void PendingCommands<Message>::setAlarm(TimePoint time) {
  alarm_ = time;
  timer_.start(service_.callbackQueue(), time - Clock::now(),
               [this, alive = service_.shared_from_this()] { expireDue(); });
}

template <class Message>
void PendingCommands<Message>::expireDue() {
  std::vector<RecordPointer> due;
  {
    const std::lock_guard lock(mutex_);
    const auto later = deadlines_.upper_bound(Clock::now());
    for (auto entry = deadlines_.begin(); entry != later; ++entry) due.push_back(std::move(entry->second));
    deadlines_.erase(deadlines_.begin(), later);
    alarm_.reset();
    if (!deadlines_.empty()) setAlarm(nextAlarm());
  }
  for (auto& record : due) expire(std::move(record));
}

// On the callbacks queue, with the mutex held. A command that is still open gets its deadline exactly.
template <class Message>
TimePoint PendingCommands<Message>::nextAlarm() const {
  const TimePoint latest = deadlines_.begin()->first + kSweepSlack;
  TimePoint alarm;
  for (const auto& [deadline, record] : deadlines_) {
    if (deadline > latest) break;
    alarm = deadline;
    if (!record->completed) break;
  }
  return alarm;
}

template <class Message>
void PendingCommands<Message>::expire(RecordPointer record) {
  if (record->completed) return retire(record);
  Result<> waits;
  if (std::exchange(record->prolonged, false)) {
    const auto& longest = record->longestOpen;
    if (longest && Clock::now() - record->sent >= *longest) waits = failure(KSReturn::Timeout);
  } else {
    waits = std::exchange(record->resent, true) ? failure(KSReturn::Timeout) : service_.transmit(*record->frame);
  }
  if (waits) return arm(std::move(record));
  complete(*record, waits.error());
  retire(record);
}

template <class Message>
void PendingCommands<Message>::retire(const RecordPointer& record) {
  if (const auto& routingID = record->routingID) service_.removeControlRoutingID(*routingID);
  const std::lock_guard lock(mutex_);
  const auto [first, last] = records_.equal_range(record->key);
  const auto entry = std::find_if(first, last, [&](const auto& candidate) { return candidate.second == record; });
  if (entry != last) records_.erase(entry);
}

template <class Message>
auto PendingCommands<Message>::find(const CommandKey& key) const -> std::vector<RecordPointer> {
  std::vector<RecordPointer> found;
  const std::lock_guard lock(mutex_);
  for (auto [entry, last] = records_.equal_range(key); entry != last; ++entry) found.push_back(entry->second);
  return found;
}

// The one place where a command ends. What the caller gave us is let go of here, and does not linger with the record.
template <class Message>
void PendingCommands<Message>::complete(Record& record, const std::optional<Error>& error, const Message* response) {
  if (std::exchange(record.completed, true)) return;
  const auto command = std::move(record.message);
  if (const auto handler = std::exchange(record.handler, nullptr)) handler(error, response ? *response : *command);
}

template class PendingCommands<AVB17221ACMPMessage>;
template class PendingCommands<AVB17221AECPMessage>;

}  // namespace kelvane
