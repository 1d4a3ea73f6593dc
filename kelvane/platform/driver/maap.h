#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "kelvane/platform/bytes.h"
#include "kelvane/platform/queue.h"

// The MAC Address Acquisition Protocol (IEEE 1722 annex B). Addresses are 48-bit numbers.

namespace kelvane::driver::maap {

inline constexpr std::uint8_t kSubtype = 0xFE;
inline constexpr std::uint64_t kGroupAddress = 0x91E0F000FF00;

struct Range {
  std::uint64_t start = 0;
  std::uint16_t count = 0;

  constexpr bool contains(std::uint64_t address) const { return address >= start && address - start < count; }
};

struct Pdu {
  enum class Type : std::uint8_t { Probe = 1, Defend = 2, Announce = 3 };

  Type type = Type::Probe;
  Range requested;
  Range conflict;

  /// Nothing unless `payload` is a whole MAAP message of a known type.
  static std::optional<Pdu> decode(ByteView payload);
  Bytes encode() const;
};

/// Acquires single addresses, any number side by side, and defends them.
///
/// It is made, called and destroyed on one serial queue, where its callbacks run too.
class Allocator {
 public:
  using Reference = std::uint64_t;

  struct Allocation {
    std::uint64_t address = 0;
    Reference reference = 0;  ///< Never 0.
  };

  using Send = std::function<void(std::uint64_t destination, ByteView payload)>;
  /// Called once: with nothing if every address tried was taken, or if the claim or the allocator ends first.
  using Completion = std::move_only_function<void(std::optional<Allocation>)>;

  Allocator(std::uint64_t stationAddress, Queue queue, Send send);
  Allocator(const Allocator&) = delete;
  Allocator& operator=(const Allocator&) = delete;
  ~Allocator();

  /// Probes `suggestion` if it is an address of MAAP's, and random addresses after that, until one is free. An
  /// uncontested address takes 1.6 to 1.7 seconds. Returns the reference that the allocation will have.
  Reference allocate(std::uint64_t suggestion, Completion completion);

  /// Ends an allocation, or the probing for it.
  void release(Reference reference);

  /// Takes the payload of a frame from the station `source`. A malformed one changes nothing.
  void receive(std::uint64_t source, ByteView payload);

 private:
  struct Claim {
    std::uint64_t address = 0;
    Completion completion;  // Empty once the address is ours.
    int attempts = 0;
    int probesLeft = 0;
    bool contested = false;
    Timer timer;
  };

  bool isClaimed(std::uint64_t address) const;
  std::uint64_t unclaimedAddress() const;
  bool outranks(std::uint64_t station) const;
  void tryAddress(Reference reference, std::uint64_t address);
  void probe(Reference reference);
  void acquire(Reference reference);
  void announce(Reference reference);
  void defend(std::uint64_t prober, Range requested);
  void resolveConflict(Reference reference, std::uint64_t source, Pdu::Type type);

  const std::uint64_t stationAddress_;
  const Queue queue_;
  const Send send_;
  std::map<Reference, Claim> claims_;
  Reference lastReference_ = 0;
};

}  // namespace kelvane::driver::maap
