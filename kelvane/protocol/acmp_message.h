#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "kelvane/interface/mac_address.h"
#include "kelvane/platform/error.h"
#include "kelvane/protocol/message_type.h"

namespace kelvane {

/// Commands are even, and each response is its command plus one.
enum class ACMPMessageType : std::uint8_t {
  ConnectTXCommand = 0,
  ConnectTXResponse = 1,
  DisconnectTXCommand = 2,
  DisconnectTXResponse = 3,
  GetTXStateCommand = 4,
  GetTXStateResponse = 5,
  ConnectRXCommand = 6,
  ConnectRXResponse = 7,
  DisconnectRXCommand = 8,
  DisconnectRXResponse = 9,
  GetRXStateCommand = 10,
  GetRXStateResponse = 11,
  GetTXConnectionCommand = 12,
  GetTXConnectionResponse = 13,
};

enum class ACMPStatus : std::uint8_t {
  Success = 0,
  ListenerUnknownID = 1,
  TalkerUnknownID = 2,
  TalkerDestMACFail = 3,
  TalkerNoStreamIndex = 4,
  TalkerNoBandwidth = 5,
  TalkerExclusive = 6,
  ListenerTalkerTimeout = 7,
  ListenerExclusive = 8,
  StateUnavailable = 9,
  NotConnected = 10,
  NoSuchConnection = 11,
  CouldNotSendMessage = 12,
  TalkerMisbehaving = 13,
  ListenerMisbehaving = 14,
  ControllerNotAuthorized = 16,
  IncompatibleRequest = 17,
  NotSupported = 31,
};

/// A set of bits: combine them with `|`, test them with `hasFlag`.
enum class ACMPFlags : std::uint16_t {
  None = 0,
  ClassB = 0x0001,
  FastConnect = 0x0002,
  SavedState = 0x0004,
  StreamingWait = 0x0008,
  SupportsEncrypted = 0x0010,
  EncryptedPDU = 0x0020,
  TalkerFailed = 0x0040,
};

constexpr ACMPFlags operator|(ACMPFlags a, ACMPFlags b) {
  return static_cast<ACMPFlags>(std::to_underlying(a) | std::to_underlying(b));
}
constexpr ACMPFlags& operator|=(ACMPFlags& a, ACMPFlags b) { return a = a | b; }

constexpr bool hasFlag(ACMPFlags flags, ACMPFlags flag) {
  return (std::to_underlying(flags) & std::to_underlying(flag)) != 0;
}

/// One message of IEEE 1722.1's connection management protocol. A value: copy it to hand it to another queue.
class AVB17221ACMPMessage {
 public:
  static constexpr std::size_t kPayloadSize = 44;

  /// What the code of a status's error adds to the status.
  static constexpr std::int64_t kErrorCodeBase = 0x1000;

  AVB17221ACMPMessage() = default;

  /// Reads the bytes that follow the control header, which leaves out message type, status, stream ID and source.
  explicit AVB17221ACMPMessage(std::span<const std::uint8_t, kPayloadSize> payload);

  /// Writes those bytes into `payload`.
  void setPayload(std::span<std::uint8_t, kPayloadSize> payload) const;

  /// This message without its `sourceMAC`: the start of an answer.
  AVB17221ACMPMessage copy() const;

  ACMPMessageType messageType() const { return messageType_; }
  void setMessageType(ACMPMessageType type) { messageType_ = type; }

  ACMPStatus status() const { return status_; }
  void setStatus(ACMPStatus status) { status_ = status; }

  std::uint64_t streamID() const { return streamID_; }
  void setStreamID(std::uint64_t streamID) { streamID_ = streamID; }

  std::uint64_t controllerEntityID() const { return controllerEntityID_; }
  void setControllerEntityID(std::uint64_t entityID) { controllerEntityID_ = entityID; }

  std::uint64_t talkerEntityID() const { return talkerEntityID_; }
  void setTalkerEntityID(std::uint64_t entityID) { talkerEntityID_ = entityID; }

  std::uint64_t listenerEntityID() const { return listenerEntityID_; }
  void setListenerEntityID(std::uint64_t entityID) { listenerEntityID_ = entityID; }

  std::uint16_t talkerUniqueID() const { return talkerUniqueID_; }
  void setTalkerUniqueID(std::uint16_t uniqueID) { talkerUniqueID_ = uniqueID; }

  std::uint16_t listenerUniqueID() const { return listenerUniqueID_; }
  void setListenerUniqueID(std::uint16_t uniqueID) { listenerUniqueID_ = uniqueID; }

  /// The stream's destination. None travels as zeros, and a received message always has one.
  const std::optional<AVBMACAddress>& destinationMAC() const { return destinationMAC_; }
  void setDestinationMAC(std::optional<AVBMACAddress> address) { destinationMAC_ = std::move(address); }

  std::uint16_t connectionCount() const { return connectionCount_; }
  void setConnectionCount(std::uint16_t count) { connectionCount_ = count; }

  std::uint16_t sequenceID() const { return sequenceID_; }
  void setSequenceID(std::uint16_t sequenceID) { sequenceID_ = sequenceID; }

  ACMPFlags flags() const { return flags_; }
  void setFlags(ACMPFlags flags) { flags_ = flags; }

  std::uint16_t vlanID() const { return vlanID_; }
  void setVlanID(std::uint16_t vlanID) { vlanID_ = vlanID; }

  /// The sender of a received message.
  const std::optional<AVBMACAddress>& sourceMAC() const { return sourceMAC_; }
  void setSourceMAC(std::optional<AVBMACAddress> address) { sourceMAC_ = std::move(address); }

  // Older names of the entity IDs.
  std::uint64_t controllerGUID() const { return controllerEntityID(); }
  void setControllerGUID(std::uint64_t entityID) { setControllerEntityID(entityID); }
  std::uint64_t talkerGUID() const { return talkerEntityID(); }
  void setTalkerGUID(std::uint64_t entityID) { setTalkerEntityID(entityID); }
  std::uint64_t listenerGUID() const { return listenerEntityID(); }
  void setListenerGUID(std::uint64_t entityID) { setListenerEntityID(entityID); }

  /// The error for `status`, with a text for people; nothing for success, nor for a status that has no name.
  static std::optional<Error> errorForStatusCode(ACMPStatus status);
  std::optional<Error> errorForStatusCode() const { return errorForStatusCode(status_); }

  std::string description() const;

  bool operator==(const AVB17221ACMPMessage&) const = default;

 private:
  ACMPMessageType messageType_{};
  ACMPStatus status_{};
  std::uint64_t streamID_ = 0;
  std::uint64_t controllerEntityID_ = 0;
  std::uint64_t talkerEntityID_ = 0;
  std::uint64_t listenerEntityID_ = 0;
  std::uint16_t talkerUniqueID_ = 0;
  std::uint16_t listenerUniqueID_ = 0;
  std::optional<AVBMACAddress> destinationMAC_;
  std::uint16_t connectionCount_ = 0;
  std::uint16_t sequenceID_ = 0;
  ACMPFlags flags_{};
  std::uint16_t vlanID_ = 0;
  std::optional<AVBMACAddress> sourceMAC_;
};

}  // namespace kelvane
