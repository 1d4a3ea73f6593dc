#pragma once

#include <cstddef>
#include <cstdint>

// What the target for frames and its seeds agree on.

namespace kelvane::fuzz {

// A published entity, a controller, a scripted peer that the controller also knows, and the sender of the frames.
inline constexpr std::uint64_t kEntityID = 0xE1;
inline constexpr std::uint64_t kEntityAddress = 0x020000000001;
inline constexpr std::uint64_t kControllerID = 0xC1;
inline constexpr std::uint64_t kControllerAddress = 0x020000000002;
inline constexpr std::uint64_t kPeerID = 0xB1;
inline constexpr std::uint64_t kPeerAddress = 0x0600000000B1;
inline constexpr std::uint64_t kStrangerID = 0xA1;
inline constexpr std::uint64_t kStrangerAddress = 0x020000000100;

/// That of the entity's first output; the next has the next.
inline constexpr std::uint64_t kStreamID = 0x0200000000010000;

inline constexpr std::uint8_t kAECP = 0xFB;
inline constexpr std::uint8_t kACMP = 0xFC;

enum class FrameStep : std::uint8_t {
  Frame,         ///< Sent as it is.
  ControlFrame,  ///< Sent with its control_data_length put right.
  Echo,          ///< How many frames back, an offset, and bytes: a frame that was seen, answered and with those bytes.
  Wait,          ///< Milliseconds, in 16 bits.
  Request,       ///< A `Request`, whether it is to the peer, a 16-bit index, and a value.
  PeerDelay,     ///< Milliseconds, in 16 bits: time in which an `Echo` can answer first.
  PeerDescriptor,  ///< A 16-bit configuration, type and index, and what the peer serves as that descriptor from now on.
  Mirror,          ///< Anywhere in an input: the controller is the built-in one, and makes a twin of each entity.
};

/// What the controller is asked to do.
enum class Request : std::uint8_t {
  Enumerate,
  Acquire,
  Relinquish,
  Register,
  SetConfiguration,
  SetName,
  SetStreamFormat,
  SetSamplingRate,
  SetVideoFormat,
  SetClockSource,
  SetControl,
  GetControl,
  StartStream,
  ReadMemory,
  Connect,
  Disconnect,
  GetState,
  FindLinkPartner,
  ConnectTwin,
  DisconnectTwin,
  ClearConnections,
  Count,
};

}  // namespace kelvane::fuzz
