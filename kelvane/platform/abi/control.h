#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kelvane/platform/bytes.h"

// What the library and the driver's AECP and ACMP services agree on.

namespace kelvane {

/// The Ethernet and IEEE 1722 header fields of a control frame, which the driver builds and parses.
struct AVB1722ControlFrameInfo {
  /// Its packed size in a ring.
  static constexpr std::size_t kSize = 27;

  std::uint8_t subtype = 0;
  std::uint8_t messageType = 0;
  std::uint8_t status = 0;
  std::uint16_t controlDataLength = 0;  ///< Of the payload that follows.
  std::uint64_t streamID = 0;           ///< In AECP, the target's entity ID.
  std::uint64_t sourceMAC = 0;          ///< 48 bits. Zero when sending.
  std::uint64_t destinationMAC = 0;     ///< 48 bits.

  bool operator==(const AVB1722ControlFrameInfo&) const = default;
};

/// A control frame: its header fields, and the bytes that follow the header on the wire.
struct ControlFrame {
  AVB1722ControlFrameInfo info;
  Bytes payload;
};

}  // namespace kelvane

namespace kelvane::abi::control {

inline constexpr std::string_view kServiceClass = "KSAVB1722ApplicationControlService";
inline constexpr std::string_view kAECPServiceClass = "KSAVB17221AECPService";
inline constexpr std::string_view kACMPServiceClass = "KSAVB17221ACMPService";

enum class Selector : std::uint32_t {
  ArmReports = 0,       ///< Asynchronous. Each report gives a frame's offset in the receive ring, and its length.
  Transmit = 1,         ///< A frame's offset in the transmit ring, and its length.
  AddRoutingID = 2,     ///< An entity ID. Additions are counted.
  RemoveRoutingID = 3,  ///< An entity ID.
  SetMonitorMode = 4,   ///< 1 or 0.
};

enum class Memory : std::uint32_t { ReceiveRing = 0, TransmitRing = 1 };

inline constexpr std::uint8_t kAECPSubtype = 0x7B;
inline constexpr std::uint8_t kACMPSubtype = 0x7C;

/// Where every ACMP message goes.
inline constexpr std::uint64_t kACMPMulticastAddress = 0x91E0'F001'0000;

/// What an Ethernet frame holds after the twelve bytes of the control header.
inline constexpr std::size_t kMaximumPayloadSize = 1488;

/// A view of shared memory that holds frames, each its packed info and then its payload. Whatever reaches the end
/// goes on at the start.
class FrameRing {
 public:
  FrameRing() = default;

  /// `memory` is borrowed.
  explicit FrameRing(MutableByteView memory) : memory_(memory) {}

  std::size_t size() const { return memory_.size(); }

  /// Writes a frame of at most `size()` bytes, and returns the offset that follows it.
  std::size_t write(std::size_t offset, const AVB1722ControlFrameInfo& info, ByteView payload) const;

  /// Copies the frame of `length` bytes at `offset` into `frame`. False if no frame can lie there.
  [[nodiscard]] bool read(std::uint64_t offset, std::uint64_t length, ControlFrame& frame) const;

 private:
  std::size_t put(std::size_t offset, ByteView source) const;
  std::size_t get(std::size_t offset, MutableByteView target) const;

  MutableByteView memory_;
};

}  // namespace kelvane::abi::control
