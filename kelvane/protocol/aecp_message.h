#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kelvane/interface/mac_address.h"
#include "kelvane/platform/bits.h"
#include "kelvane/platform/bytes.h"
#include "kelvane/platform/error.h"
#include "kelvane/protocol/aecp_constants.h"
#include "kelvane/protocol/message_type.h"

namespace kelvane {

/// The fields that every AECP message has.
///
/// The four kinds below are values: a copy shares nothing, so capture one to hand it to another queue. This base
/// cannot be copied by accident, which would lose the kind's fields: ask for the kind with `as`, or use `copy`.
///
///     if (const auto* aem = message.as<AVB17221AECPAEMMessage>()) queue.async([command = *aem] { ... });
class AVB17221AECPMessage {
 public:
  AVB17221AECPMessage() = default;
  virtual ~AVB17221AECPMessage() = default;

  /// This message as a `Kind`, or null if it is of another.
  template <std::derived_from<AVB17221AECPMessage> Kind>
  const Kind* as() const {
    return dynamic_cast<const Kind*>(this);
  }

  /// An independent message of the same kind.
  virtual std::unique_ptr<AVB17221AECPMessage> copy() const;

  AECPMessageType messageType() const { return messageType_; }
  void setMessageType(AECPMessageType type) { messageType_ = type; }

  AECPStatus status() const { return status_; }
  void setStatus(AECPStatus status) { status_ = status; }

  std::uint64_t targetEntityID() const { return targetEntityID_; }
  void setTargetEntityID(std::uint64_t entityID) { targetEntityID_ = entityID; }

  std::uint64_t controllerEntityID() const { return controllerEntityID_; }
  void setControllerEntityID(std::uint64_t entityID) { controllerEntityID_ = entityID; }

  std::uint16_t sequenceID() const { return sequenceID_; }
  void setSequenceID(std::uint16_t sequenceID) { sequenceID_ = sequenceID; }

  /// The sender of a received message.
  const std::optional<AVBMACAddress>& sourceMAC() const { return sourceMAC_; }
  void setSourceMAC(std::optional<AVBMACAddress> address) { sourceMAC_ = std::move(address); }

  // Older names of the entity IDs.
  std::uint64_t targetGUID() const { return targetEntityID(); }
  void setTargetGUID(std::uint64_t entityID) { setTargetEntityID(entityID); }
  std::uint64_t controllerGUID() const { return controllerEntityID(); }
  void setControllerGUID(std::uint64_t entityID) { setControllerEntityID(entityID); }

  /// The error whose code is `status`, with a text for people; nothing for success.
  static std::optional<Error> errorForStatusCode(AECPStatus status);

  /// The same for this message's status, as its kind understands it.
  virtual std::optional<Error> errorForStatusCode() const { return errorForStatusCode(status_); }

  std::string description() const;

 protected:
  explicit AVB17221AECPMessage(AECPMessageType type) : messageType_(type) {}
  AVB17221AECPMessage(const AVB17221AECPMessage&) = default;
  AVB17221AECPMessage(AVB17221AECPMessage&&) = default;
  AVB17221AECPMessage& operator=(const AVB17221AECPMessage&) = default;
  AVB17221AECPMessage& operator=(AVB17221AECPMessage&&) = default;

 private:
  /// The kind's own fields in `description`, each followed by a space.
  virtual std::string fieldsDescription() const { return {}; }

  AECPMessageType messageType_{};
  AECPStatus status_{};
  std::uint16_t sequenceID_ = 0;
  std::uint64_t targetEntityID_ = 0;
  std::uint64_t controllerEntityID_ = 0;
  std::optional<AVBMACAddress> sourceMAC_;
};

/// A command to an entity's model, or its response.
class AVB17221AECPAEMMessage : public AVB17221AECPMessage {
 public:
  AVB17221AECPAEMMessage() = default;

  static AVB17221AECPAEMMessage commandMessage() { return AVB17221AECPAEMMessage(AECPMessageType::AEMCommand); }
  static AVB17221AECPAEMMessage responseMessage() { return AVB17221AECPAEMMessage(AECPMessageType::AEMResponse); }

  std::unique_ptr<AVB17221AECPMessage> copy() const override;

  /// The word on the wire, of which the next three properties are views.
  std::uint16_t rawCommandType() const { return rawCommandType_; }
  void setRawCommandType(std::uint16_t word) { rawCommandType_ = word; }

  AEMCommandType commandType() const { return CommandType::of(rawCommandType_); }
  void setCommandType(AEMCommandType type) { rawCommandType_ = CommandType::with(rawCommandType_, type); }

  bool isUnsolicited() const { return Unsolicited::of(rawCommandType_); }
  void setUnsolicited(bool value) { rawCommandType_ = Unsolicited::with(rawCommandType_, value); }

  bool isControllerRequest() const { return ControllerRequest::of(rawCommandType_); }
  void setControllerRequest(bool value) { rawCommandType_ = ControllerRequest::with(rawCommandType_, value); }

  /// The bytes that follow the command type.
  const Bytes& commandSpecificData() const { return commandSpecificData_; }
  void setCommandSpecificData(Bytes data) { commandSpecificData_ = std::move(data); }

  /// IN_PROGRESS is no error either.
  static std::optional<Error> errorForStatusCode(AECPStatus status);
  std::optional<Error> errorForStatusCode() const override { return errorForStatusCode(status()); }

 private:
  using Unsolicited = Flag<15>;
  using ControllerRequest = Flag<14>;
  using CommandType = BitField<AEMCommandType, 13, 0>;

  explicit AVB17221AECPAEMMessage(AECPMessageType type) : AVB17221AECPMessage(type) {}
  std::string fieldsDescription() const override;

  std::uint16_t rawCommandType_ = 0;
  Bytes commandSpecificData_;
};

/// One read, write or execution in an address-access message.
class AVB17221AECPAddressAccessTLV {
 public:
  AVB17221AECPAddressAccessTLV() = default;
  AVB17221AECPAddressAccessTLV(AddressAccessMode mode, std::uint64_t address, Bytes memoryData)
      : mode_(mode), address_(address), memoryData_(std::move(memoryData)) {}

  /// Its low four bits travel.
  AddressAccessMode mode() const { return mode_; }
  void setMode(AddressAccessMode mode) { mode_ = mode; }

  std::uint64_t address() const { return address_; }
  void setAddress(std::uint64_t address) { address_ = address; }

  /// In a read command, as many bytes as are asked for.
  const Bytes& memoryData() const { return memoryData_; }
  void setMemoryData(Bytes data) { memoryData_ = std::move(data); }

  std::string description() const;

  bool operator==(const AVB17221AECPAddressAccessTLV&) const = default;

 private:
  AddressAccessMode mode_{};
  std::uint64_t address_ = 0;
  Bytes memoryData_;
};

/// An access to an entity's address space, or its response.
class AVB17221AECPAddressAccessMessage : public AVB17221AECPMessage {
 public:
  AVB17221AECPAddressAccessMessage() = default;

  static AVB17221AECPAddressAccessMessage commandMessage() {
    return AVB17221AECPAddressAccessMessage(AECPMessageType::AddressAccessCommand);
  }
  static AVB17221AECPAddressAccessMessage responseMessage() {
    return AVB17221AECPAddressAccessMessage(AECPMessageType::AddressAccessResponse);
  }

  std::unique_ptr<AVB17221AECPMessage> copy() const override;

  /// A message without any cannot be sent.
  const std::vector<AVB17221AECPAddressAccessTLV>& tlvs() const { return tlvs_; }
  void setTlvs(std::vector<AVB17221AECPAddressAccessTLV> tlvs) { tlvs_ = std::move(tlvs); }

  static std::optional<Error> errorForStatusCode(AECPStatus status);
  std::optional<Error> errorForStatusCode() const override { return errorForStatusCode(status()); }

 private:
  explicit AVB17221AECPAddressAccessMessage(AECPMessageType type) : AVB17221AECPMessage(type) {}
  std::string fieldsDescription() const override;

  std::vector<AVB17221AECPAddressAccessTLV> tlvs_;
};

/// A legacy AV/C frame. Its user sets the message type.
class AVB17221AECPAVCMessage : public AVB17221AECPMessage {
 public:
  std::unique_ptr<AVB17221AECPMessage> copy() const override;

  const Bytes& commandResponse() const { return commandResponse_; }
  void setCommandResponse(Bytes frame) { commandResponse_ = std::move(frame); }

 private:
  std::string fieldsDescription() const override;

  Bytes commandResponse_;
};

/// A message of a vendor's own protocol. Its user sets the message type.
class AVB17221AECPVendorMessage : public AVB17221AECPMessage {
 public:
  std::unique_ptr<AVB17221AECPMessage> copy() const override;

  /// Its low 48 bits travel.
  std::uint64_t protocolID() const { return protocolID_; }
  void setProtocolID(std::uint64_t protocolID) { protocolID_ = protocolID; }

  /// Fewer than 22 bytes arrive padded with zeros to that length.
  const Bytes& protocolSpecificData() const { return protocolSpecificData_; }
  void setProtocolSpecificData(Bytes data) { protocolSpecificData_ = std::move(data); }

 private:
  std::string fieldsDescription() const override;

  std::uint64_t protocolID_ = 0;
  Bytes protocolSpecificData_;
};

}  // namespace kelvane
