#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// What the library and the driver agree on for address allocation (MAAP) and reservation (MSRP, MVRP).
// A MAC address travels in a scalar as a 48-bit number, its first byte the most significant.

namespace kelvane::abi {

namespace maap {

inline constexpr std::string_view kServiceClass = "KSAVB1722MAAPService";

enum class Selector : std::uint32_t {
  RegisterCallback = 0,
  Allocate = 1,    ///< In: the suggested address or 0. Out: the address, its reference. Blocks while it probes.
  Deallocate = 2,  ///< In: the reference.
};

}  // namespace maap

namespace mrp {

inline constexpr std::string_view kMVRPClass = "KSMVRP";
inline constexpr std::string_view kTalkerClass = "KSMSRPTalker";
inline constexpr std::string_view kListenerClass = "KSMSRPListener";
inline constexpr std::string_view kDomainClass = "KSMSRPDomain";

enum class Selector : std::uint32_t {
  RegisterCallback = 0,
  /// In: a VLAN ID; a listener's stream ID; or a talker's stream ID, destination address, VLAN ID, maximum frame size,
  /// maximum interval frames, priority, rank and accumulated latency.
  Register = 1,
  Deregister = 2,  ///< In: the VLAN ID or the stream ID.
  /// Reports, once more, everything that peers have registered.
  SendPreregistered = 3,
};

/// A callback's arguments are read as pairs of 32-bit words, the low half of each argument first. A 64-bit quantity
/// takes two words, its high half first.
enum Word : std::size_t {
  kEventWord = 0,

  kVLANIDWord = 2,
  kVLANWordCount = 3,

  kStreamIDWord = 2,
  kStreamIDWordCount = 4,

  kDeclarationTypeWord = 4,
  kListenerWordCount = 5,

  kDestinationWord = 4,
  kTalkerVLANIDWord = 6,
  kMaximumFrameSizeWord = 7,
  kMaximumIntervalFramesWord = 8,
  kPriorityWord = 9,
  kRankWord = 10,
  kAccumulatedLatencyWord = 11,
  kFailureBridgeIDWord = 12,
  kFailureCodeWord = 14,
  kTalkerWordCount = 15,
};

/// The arguments of one callback, by `Word`.
class CallbackWords {
 public:
  CallbackWords() = default;
  explicit CallbackWords(std::span<const std::uint64_t> arguments)
      : size_(std::min(arguments.size(), arguments_.size())) {
    std::copy_n(arguments.begin(), size_, arguments_.begin());
  }

  std::span<const std::uint64_t> arguments() const { return {arguments_.data(), size_}; }

  /// Whether the arguments reach that far. Words beyond them read as 0.
  bool has(std::size_t wordCount) const { return wordCount <= 2 * size_; }

  /// As many low bits of a word as a `T` holds.
  template <class T = std::uint32_t>
  T get(std::size_t word) const {
    return static_cast<T>(static_cast<std::uint32_t>(arguments_[word / 2] >> shift(word)));
  }
  std::uint64_t getWide(std::size_t word) const { return std::uint64_t{get(word)} << kWordBits | get(word + 1); }

  /// Each word can be set once.
  void set(std::size_t word, std::uint32_t value) {
    arguments_[word / 2] |= std::uint64_t{value} << shift(word);
    size_ = std::max(size_, word / 2 + 1);
  }
  void setWide(std::size_t word, std::uint64_t value) {
    set(word, static_cast<std::uint32_t>(value >> kWordBits));
    set(word + 1, static_cast<std::uint32_t>(value));
  }

 private:
  static constexpr std::size_t kWordBits = 32;
  static constexpr std::size_t shift(std::size_t word) { return word % 2 * kWordBits; }

  std::array<std::uint64_t, (kTalkerWordCount + 1) / 2> arguments_{};
  std::size_t size_ = 0;
};

/// The content of `kEventWord`.
enum class Event : std::uint32_t { Registered = 0, Deregistered = 1 };

enum class RegistrarState : std::uint8_t { In, Leaving, Empty };

enum class ApplicantState : std::uint8_t {
  VeryAnxiousObserver,
  VeryAnxiousPassive,
  VeryAnxiousNew,
  AnxiousNew,
  AnxiousActive,
  QuietActive,
  LeavingActive,
  AnxiousObserver,
  QuietObserver,
  AnxiousPassive,
  QuietPassive,
  LeavingObserver,
};

/// What a listener declares about a stream.
enum class ListenerDeclaration : std::uint8_t { Ignore, AskingFailed, Ready, ReadyFailed };

inline constexpr std::uint8_t kTrafficClassA = 6;
inline constexpr std::uint8_t kTrafficClassB = 5;

// Properties of every service: arrays of dictionaries, of what this station declares and of what its peers do.
inline constexpr std::string_view kLocalAttributesKey = "Local Attributes";
inline constexpr std::string_view kRemoteAttributesKey = "Remote Attributes";

// Keys of those dictionaries.
inline constexpr std::string_view kRegistrarStateKey = "RegistrarState";
inline constexpr std::string_view kApplicantStateKey = "ApplicantState";
inline constexpr std::string_view kVLANIDKey = "VLAN ID";
inline constexpr std::string_view kStreamIDKey = "StreamID";
inline constexpr std::string_view kDestinationMACKey = "Destination MAC";
inline constexpr std::string_view kMaxFrameSizeKey = "Max Frame Size";
inline constexpr std::string_view kMaxIntervalFramesKey = "Max Interval Frames";
inline constexpr std::string_view kPriorityKey = "Priority";
inline constexpr std::string_view kRankKey = "Rank";
inline constexpr std::string_view kAccumulatedLatencyKey = "Accumulated Latency";
inline constexpr std::string_view kFailureBridgeIDKey = "Failure Bridge ID";
inline constexpr std::string_view kFailureCodeKey = "Failure Code";
inline constexpr std::string_view kFourPackKey = "FourPack";
inline constexpr std::string_view kTrafficClassKey = "Traffic Class";
inline constexpr std::string_view kPCPKey = "PCP";

// Properties of the domain service.
inline constexpr std::string_view kMSRPCapableKey = "MSRP Capable";
inline constexpr std::string_view kClassAPCPKey = "Class A PCP";
inline constexpr std::string_view kClassAVLANIDKey = "Class A VLAN ID";
inline constexpr std::string_view kClassBPCPKey = "Class B PCP";
inline constexpr std::string_view kClassBVLANIDKey = "Class B VLAN ID";

}  // namespace mrp

}  // namespace kelvane::abi
