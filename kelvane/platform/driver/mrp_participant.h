#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "kelvane/platform/abi/reservation.h"
#include "kelvane/platform/driver/mrp_pdu.h"
#include "kelvane/platform/queue.h"

namespace kelvane::driver::mrp {

using abi::mrp::ApplicantState;
using abi::mrp::RegistrarState;

/// A full MRP participant on a point-to-point link (IEEE 802.1Q clause 10.7): an applicant and a registrar for each
/// attribute, the leave-all cycle and periodic transmission.
///
/// It is made, called and destroyed on one serial queue, where its callbacks run too.
class Participant {
 public:
  /// Peers can register no more than this many attributes; further ones are ignored until there is room.
  static constexpr std::size_t kMaximumAttributes = 4096;

  /// What names an attribute: its type, and the leading bytes of its value as a number.
  struct Key {
    std::uint8_t type = 0;
    std::uint64_t id = 0;

    auto operator<=>(const Key&) const = default;
  };

  struct Record {
    /// What this station declares, or has yet to tell its peers that it withdrew.
    std::optional<Attribute> declared;
    /// What a peer declared last. It is registered unless `registrar` is empty.
    Attribute heard;
    ApplicantState applicant = ApplicantState::VeryAnxiousObserver;
    RegistrarState registrar = RegistrarState::Empty;
    TimePoint leaveDeadline;

    bool isRegistered() const { return registrar != RegistrarState::Empty; }
  };

  using Send = std::function<void(ByteView payload)>;
  /// Told when an attribute has been registered, has changed, or is no longer registered. It may call back.
  using Indication = std::function<void(const Attribute& attribute, bool registered)>;

  /// `application` is borrowed.
  Participant(const Application& application, Queue queue, Send send, Indication indication);
  Participant(const Participant&) = delete;
  Participant& operator=(const Participant&) = delete;
  /// Withdraws every declaration at once.
  ~Participant();

  /// Declares `attribute`, in place of an earlier declaration with the same key.
  void declare(const Attribute& attribute);
  void withdraw(Key key);

  /// Takes a peer's data unit.
  void receive(const Pdu& pdu);

  Key keyOf(const Attribute& attribute) const;
  const std::map<Key, Record>& records() const { return records_; }

  /// Null unless a peer declares the attribute.
  const Attribute* registered(Key key) const;

 private:
  enum class Input : std::uint8_t;

  struct Change {
    Attribute attribute;
    bool registered;
  };

  void apply(Record& record, Input input);
  void receive(const Pdu::Item& item, std::vector<Change>& changes);
  void receiveLeave(Record& record);
  void beginLeaving(Record& record);
  void expireRegistrations();
  void report(const std::vector<Change>& changes) const;

  void requestTransmission();
  void transmit();
  void restartLeaveAllTimer();
  void startPeriodicTimer();

  const Application& application_;
  const Queue queue_;
  const Send send_;
  const Indication indication_;

  std::map<Key, Record> records_;
  bool leaveAllDue_ = false;
  // For each of the last transmissions, the oldest first: when it stops counting against the rate limit.
  std::array<TimePoint, 3> rateWindows_{};
  Timer transmitTimer_;
  Timer leaveTimer_;
  Timer leaveAllTimer_;
  Timer periodicTimer_;
};

}  // namespace kelvane::driver::mrp
