#include "kelvane/platform/driver/maap.h"

#include <algorithm>
#include <bit>
#include <ranges>
#include <utility>
#include <vector>

#include "kelvane/platform/bits.h"
#include "kelvane/platform/driver/random.h"
#include "kelvane/platform/log.h"

namespace kelvane::driver::maap {
namespace {

using namespace std::chrono_literals;

// The first four bytes of a message.
using Subtype = BitField<std::uint8_t, 31, 24>;
using AVTPVersion = BitField<std::uint8_t, 22, 20>;
using MessageType = BitField<Pdu::Type, 19, 16>;
using MAAPVersion = BitField<std::uint8_t, 15, 11>;
using DataLength = BitField<std::size_t, 10, 0>;

constexpr std::uint8_t kMAAPVersion = 1;
constexpr std::size_t kHeaderLength = 12;
constexpr std::size_t kDataLength = 16;

// Random addresses come from the dynamic pool. A suggestion may also lie in the locally administered one behind it.
constexpr Range kDynamicPool{0x91E0F0000000, 0xFE00};
constexpr Range kBothPools{kDynamicPool.start, 0xFF00};

// Each of the four probes is followed by a window in which a defence sends us elsewhere. The standard's 500 ms would
// make four windows overrun the two seconds that a talker has to answer, so they are shorter.
constexpr int kProbeRetransmits = 3;
constexpr Duration kProbeInterval = 400ms;
constexpr Duration kProbeVariation = 20ms;
constexpr Duration kAnnounceInterval = 30s;
constexpr Duration kAnnounceVariation = 2s;

// A peer that defends every address must not keep a caller waiting for ever.
constexpr int kMaximumAttempts = 16;
constexpr std::size_t kMaximumClaims = 4096;

Range readRange(ByteReader& reader) { return {reader.u48(), reader.u16()}; }

}  // namespace

std::optional<Pdu> Pdu::decode(ByteView payload) {
  ByteReader reader(payload);
  const std::uint32_t header = reader.u32();
  reader.seek(kHeaderLength);
  const Pdu pdu{MessageType::of(header), readRange(reader), readRange(reader)};
  // Stations disagree on what the length counts, so it is not held to more than the fields that it must cover.
  const bool valid = reader.ok() && Subtype::of(header) == kSubtype && AVTPVersion::of(header) == 0 &&
                     DataLength::of(header) >= kDataLength && pdu.type >= Type::Probe && pdu.type <= Type::Announce;
  return valid ? std::optional(pdu) : std::nullopt;
}

Bytes Pdu::encode() const {
  std::uint32_t header = Subtype::with(std::uint32_t{0}, kSubtype);
  header = MessageType::with(header, type);
  header = MAAPVersion::with(header, kMAAPVersion);
  header = DataLength::with(header, kDataLength);

  Bytes payload(kHeaderLength + kDataLength);
  ByteWriter writer(payload);
  writer.u32(header).seek(kHeaderLength);
  writer.u48(requested.start).u16(requested.count).u48(conflict.start).u16(conflict.count);
  return payload;
}

Allocator::Allocator(std::uint64_t stationAddress, Queue queue, Send send)
    : stationAddress_(stationAddress), queue_(std::move(queue)), send_(std::move(send)) {}

Allocator::~Allocator() {
  while (!claims_.empty()) release(claims_.begin()->first);
}

Allocator::Reference Allocator::allocate(std::uint64_t suggestion, Completion completion) {
  const Reference reference = ++lastReference_;
  claims_[reference].completion = std::move(completion);
  if (claims_.size() > kMaximumClaims) {
    release(reference);
  } else {
    tryAddress(reference, kBothPools.contains(suggestion) && !isClaimed(suggestion) ? suggestion : unclaimedAddress());
  }
  return reference;
}

void Allocator::release(Reference reference) {
  auto claim = claims_.extract(reference);
  if (claim && claim.mapped().completion) claim.mapped().completion(std::nullopt);
}

void Allocator::receive(std::uint64_t source, ByteView payload) {
  const std::optional<Pdu> pdu = Pdu::decode(payload);
  if (!pdu) return;
  if (pdu->type == Pdu::Type::Probe) defend(source, pdu->requested);

  const Range wanted = pdu->type == Pdu::Type::Defend ? pdu->conflict : pdu->requested;
  std::vector<Reference> conflicts;
  for (const auto& [reference, claim] : claims_) {
    if (wanted.contains(claim.address)) conflicts.push_back(reference);
  }
  for (const Reference reference : conflicts) resolveConflict(reference, source, pdu->type);
}

bool Allocator::isClaimed(std::uint64_t address) const {
  return std::ranges::any_of(claims_, [&](const auto& entry) { return entry.second.address == address; });
}

std::uint64_t Allocator::unclaimedAddress() const {
  while (true) {
    const std::uint64_t address = kDynamicPool.start + randomBelow(kDynamicPool.count);
    if (!isClaimed(address)) return address;
  }
}

// The lower station address wins, compared from its last byte so that no manufacturer is favoured.
bool Allocator::outranks(std::uint64_t station) const {
  return std::byteswap(stationAddress_) < std::byteswap(station);
}

void Allocator::tryAddress(Reference reference, std::uint64_t address) {
  Claim& claim = claims_.at(reference);
  if (++claim.attempts > kMaximumAttempts) return release(reference);
  claim.address = address;
  claim.probesLeft = kProbeRetransmits + 1;
  probe(reference);
}

void Allocator::probe(Reference reference) {
  Claim& claim = claims_.at(reference);
  send_(kGroupAddress, Pdu{Pdu::Type::Probe, {claim.address, 1}}.encode());
  --claim.probesLeft;
  claim.timer.start(queue_, randomDuration(kProbeInterval, kProbeInterval + kProbeVariation), [this, reference] {
    claims_.at(reference).probesLeft > 0 ? probe(reference) : acquire(reference);
  });
}

// The last probe's window has closed undefended.
void Allocator::acquire(Reference reference) {
  announce(reference);
  Claim& claim = claims_.at(reference);
  std::exchange(claim.completion, nullptr)(Allocation{claim.address, reference});
}

void Allocator::announce(Reference reference) {
  Claim& claim = claims_.at(reference);
  send_(kGroupAddress, Pdu{Pdu::Type::Announce, {claim.address, 1}}.encode());
  claim.timer.start(queue_, randomDuration(kAnnounceInterval, kAnnounceInterval + kAnnounceVariation),
                    [this, reference] { announce(reference); });
}

// One conflict sends the prober to another range, so one answer is enough however many addresses it asked for.
void Allocator::defend(std::uint64_t prober, Range requested) {
  for (const Claim& claim : claims_ | std::views::values) {
    if (!claim.completion && requested.contains(claim.address)) {
      return send_(prober, Pdu{Pdu::Type::Defend, requested, {claim.address, 1}}.encode());
    }
  }
}

void Allocator::resolveConflict(Reference reference, std::uint64_t source, Pdu::Type type) {
  Claim& claim = claims_.at(reference);
  if (claim.completion) {
    if (type != Pdu::Type::Probe || !outranks(source)) tryAddress(reference, unclaimedAddress());
  } else if (type != Pdu::Type::Probe && !outranks(source) && !std::exchange(claim.contested, true)) {
    // Two networks have been joined. The address has been handed out and cannot change, so all we can do is say so.
    logError("MAAP address %012" PRIx64 " is also claimed by station %012" PRIx64, claim.address, source);
  }
}

}  // namespace kelvane::driver::maap
