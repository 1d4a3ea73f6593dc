#include "kelvane/platform/driver/mrp_participant.h"

#include <algorithm>
#include <utility>

#include "kelvane/platform/driver/random.h"

namespace kelvane::driver::mrp {

using namespace std::chrono_literals;

// The rows of the applicant's state table.
enum class Participant::Input : std::uint8_t {
  New,
  Join,
  Leave,
  ReceivedIn,
  ReceivedEmpty,
  ReceivedLeave,
  Periodic,
  Transmit,
  TransmitLeaveAll,
};

namespace {

constexpr Duration kJoinTime = 200ms;
constexpr Duration kLeaveTime = 1s;
constexpr Duration kLeaveAllTime = 10s;
constexpr Duration kPeriodicTime = 1s;

constexpr auto VO = ApplicantState::VeryAnxiousObserver;
constexpr auto VP = ApplicantState::VeryAnxiousPassive;
constexpr auto VN = ApplicantState::VeryAnxiousNew;
constexpr auto AN = ApplicantState::AnxiousNew;
constexpr auto AA = ApplicantState::AnxiousActive;
constexpr auto QA = ApplicantState::QuietActive;
constexpr auto LA = ApplicantState::LeavingActive;
constexpr auto AO = ApplicantState::AnxiousObserver;
constexpr auto QO = ApplicantState::QuietObserver;
constexpr auto AP = ApplicantState::AnxiousPassive;
constexpr auto QP = ApplicantState::QuietPassive;
constexpr auto LO = ApplicantState::LeavingObserver;

// Table 10-3 of IEEE 802.1Q, for a point-to-point link.
// clang-format off
constexpr ApplicantState kApplicantTable[][std::to_underlying(LO) + 1] = {
  // VO  VP  VN  AN  AA  QA  LA  AO  QO  AP  QP  LO
    {VN, VN, VN, VN, VN, VN, VN, VN, VN, VN, VN, VN},  // New!
    {VP, VP, VN, AN, AA, QA, AA, AP, QP, AP, QP, VP},  // Join!
    {VO, VO, LA, LA, LA, LA, LA, AO, QO, AO, QO, LO},  // Lv!
    {VO, VP, VN, AN, QA, QA, LA, QO, QO, QP, QP, LO},  // rJoinIn!, rIn!
    {VO, VP, VN, AN, AA, AA, LA, AO, AO, AP, AP, VO},  // rJoinMt!, rMt!
    {LO, VP, VN, VN, VP, VP, LA, LO, LO, VP, VP, LO},  // rLv!, rLA!
    {VO, VP, VN, AN, AA, AA, LA, AO, QO, AP, AP, LO},  // periodic!
    {VO, AA, AN, QA, QA, QA, VO, AO, QO, QA, QP, VO},  // tx!
    {LO, AA, AN, QA, QA, QA, LO, LO, LO, QA, QA, LO},  // txLA!
};
// clang-format on

// What an applicant sends at the next opportunity. A leave-all makes even the quiet ones declare again.
std::optional<Event> pendingEvent(const Participant::Record& record, bool withLeaveAll) {
  const bool in = record.registrar == RegistrarState::In;
  const Event join = in ? Event::JoinIn : Event::JoinEmpty;
  switch (record.applicant) {
    case VN:
    case AN:
      return Event::New;
    case VP:
    case AA:
    case AP:
      return join;
    case QA:
    case QP:
      return withLeaveAll ? std::optional(join) : std::nullopt;
    case LA:
      return Event::Leave;
    case LO:
      return withLeaveAll ? std::nullopt : std::optional(in ? Event::In : Event::Empty);
    default:
      return std::nullopt;
  }
}

bool isIdle(const std::pair<const Participant::Key, Participant::Record>& entry) {
  return entry.second.applicant == VO && !entry.second.isRegistered();
}

}  // namespace

Participant::Participant(const Application& application, Queue queue, Send send, Indication indication)
    : application_(application), queue_(std::move(queue)), send_(std::move(send)), indication_(std::move(indication)) {
  restartLeaveAllTimer();
  startPeriodicTimer();
}

Participant::~Participant() {
  Pdu farewell;
  for (const auto& [key, record] : records_) {
    if (record.declared) farewell.items.push_back({*record.declared, Event::Leave});
  }
  for (const Bytes& payload : encode(application_, farewell)) send_(payload);
}

void Participant::declare(const Attribute& attribute) {
  Record& record = records_[keyOf(attribute)];
  if (record.declared == attribute && record.applicant != LA) return;
  record.declared = attribute;
  apply(record, application_.declaresNew ? Input::New : Input::Join);
}

void Participant::withdraw(Key key) {
  const auto found = records_.find(key);
  if (found == records_.end() || !found->second.declared) return;
  // A passive applicant would leave silently, and its peers would hold the attribute until their timers ran out.
  found->second.applicant = AA;
  apply(found->second, Input::Leave);
}

const Attribute* Participant::registered(Key key) const {
  const auto found = records_.find(key);
  return found != records_.end() && found->second.isRegistered() ? &found->second.heard : nullptr;
}

Participant::Key Participant::keyOf(const Attribute& attribute) const {
  return {attribute.type, ByteReader(attribute.value).number(application_.type(attribute.type)->keyLength)};
}

void Participant::apply(Record& record, Input input) {
  record.applicant = kApplicantTable[std::to_underlying(input)][std::to_underlying(record.applicant)];
  if (record.applicant == VO || record.applicant == LO) record.declared.reset();
  if (pendingEvent(record, false)) requestTransmission();
}

void Participant::receive(const Pdu& pdu) {
  if (!pdu.leaveAll.empty()) {
    for (auto& [key, record] : records_) {
      if (pdu.leaveAll.contains(key.type)) receiveLeave(record);
    }
  }
  // A peer's leave-all stands in for ours only if it leaves no type out.
  if (pdu.leaveAll.size() == application_.types.size()) restartLeaveAllTimer();

  std::vector<Change> changes;
  for (const Pdu::Item& item : pdu.items) receive(item, changes);
  report(changes);
}

void Participant::receive(const Pdu::Item& item, std::vector<Change>& changes) {
  const Key key = keyOf(item.attribute);
  auto found = records_.find(key);
  if (found == records_.end()) {
    if (!isDeclaration(item.event) || records_.size() >= kMaximumAttributes) return;
    found = records_.try_emplace(key).first;
  }
  Record& record = found->second;

  if (isDeclaration(item.event)) {
    if (!record.isRegistered() || record.heard != item.attribute) changes.push_back({item.attribute, true});
    record.heard = item.attribute;
    record.registrar = RegistrarState::In;
    if (const auto rival = records_.find({application_.type(key.type)->rival, key.id}); rival != records_.end()) {
      rival->second.registrar = RegistrarState::Empty;
    }
  }
  switch (item.event) {
    case Event::New:
      return;
    case Event::JoinIn:
    case Event::In:
      return apply(record, Input::ReceivedIn);
    case Event::JoinEmpty:
    case Event::Empty:
      return apply(record, Input::ReceivedEmpty);
    case Event::Leave:
      return receiveLeave(record);
  }
}

void Participant::receiveLeave(Record& record) {
  beginLeaving(record);
  apply(record, Input::ReceivedLeave);
}

void Participant::beginLeaving(Record& record) {
  if (record.registrar != RegistrarState::In) return;
  record.registrar = RegistrarState::Leaving;
  record.leaveDeadline = Clock::now() + kLeaveTime;
  if (!leaveTimer_.isPending()) leaveTimer_.start(queue_, kLeaveTime, [this] { expireRegistrations(); });
}

void Participant::expireRegistrations() {
  const TimePoint now = Clock::now();
  TimePoint next = TimePoint::max();
  std::vector<Change> changes;
  for (auto& [key, record] : records_) {
    if (record.registrar != RegistrarState::Leaving) continue;
    if (record.leaveDeadline <= now) {
      record.registrar = RegistrarState::Empty;
      changes.push_back({record.heard, false});
    } else {
      next = std::min(next, record.leaveDeadline);
    }
  }
  std::erase_if(records_, isIdle);
  if (next != TimePoint::max()) leaveTimer_.start(queue_, next - now, [this] { expireRegistrations(); });
  report(changes);
}

void Participant::report(const std::vector<Change>& changes) const {
  for (const auto& [attribute, registered] : changes) indication_(attribute, registered);
}

// A point-to-point participant sends at once, but no more than three times in one and a half join times.
void Participant::requestTransmission() {
  if (transmitTimer_.isPending()) return;
  const TimePoint now = Clock::now();
  transmitTimer_.start(queue_, std::max(rateWindows_.front(), now) - now, [this] { transmit(); });
}

void Participant::transmit() {
  std::shift_left(rateWindows_.begin(), rateWindows_.end(), 1);
  rateWindows_.back() = Clock::now() + kJoinTime * 3 / 2;

  Pdu pdu;
  const bool leaveAll = std::exchange(leaveAllDue_, false);
  if (leaveAll) {
    for (const AttributeType& type : application_.types) pdu.leaveAll.insert(type.id);
  }
  for (auto& [key, record] : records_) {
    if (leaveAll) beginLeaving(record);
    if (const auto event = pendingEvent(record, leaveAll)) {
      pdu.items.push_back({record.declared.value_or(record.heard), *event});
    }
    if (record.applicant == AN && record.registrar != RegistrarState::In) {
      record.applicant = VP;  // One step before AA: nobody else vouches for it, so a join follows the two news.
    }
    apply(record, leaveAll ? Input::TransmitLeaveAll : Input::Transmit);
  }
  std::erase_if(records_, isIdle);
  for (const Bytes& payload : encode(application_, pdu)) send_(payload);
}

void Participant::restartLeaveAllTimer() {
  leaveAllDue_ = false;
  leaveAllTimer_.start(queue_, randomDuration(kLeaveAllTime, kLeaveAllTime * 3 / 2), [this] {
    restartLeaveAllTimer();
    leaveAllDue_ = true;
    requestTransmission();
  });
}

void Participant::startPeriodicTimer() {
  periodicTimer_.start(queue_, kPeriodicTime, [this] {
    for (auto& [key, record] : records_) apply(record, Input::Periodic);
    startPeriodicTimer();
  });
}

}  // namespace kelvane::driver::mrp
