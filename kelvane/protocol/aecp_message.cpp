/*
 * Copies AECP messages, turns their statuses into errors and describes them as text. A status is
 * looked up in the table of the message's kind, and what the table lacks goes to the base class,
 * which legacy AV/C and vendor messages use directly. The base writes the common part of a
 * description and calls the kind's `fieldsDescription` for the rest. A new kind with fields of its
 * own must override that and `copy`.
 */
#include "kelvane/protocol/aecp_message.h"

#include "kelvane/platform/plist.h"
#include "kelvane/platform/text.h"
#include "kelvane/protocol/internal/status_error.h"

namespace kelvane {
namespace {

// `Success` and `NotImplemented` are left to the base class, and `InProgress` is handled before
// the lookup.
constexpr detail::StatusText<AECPStatus> kAEMTexts[] = {
    {AECPStatus::NoSuchDescriptor, "The Controller sent a command addressed to a descriptor that does not exist."},
    {AECPStatus::EntityLocked, "The Controller sent a command to an entity that is locked by another Controller."},
    {AECPStatus::EntityAcquired, "The Controller sent a command to an entity that is acquired by another Controller."},
    {AECPStatus::NotAuthenticated, "The Controller sent a command to the entity that it is not authorized to perform."},
    {AECPStatus::AuthenticationDisabled,
     "The Controller sent a command to the entity that it has insufficient priveleges to perform."},
    {AECPStatus::BadArguments, "The Controller sent a command with badly formatted or incorrect arguments."},
    {AECPStatus::NoResources,
     "The Controller sent a command that the entity does not have enough resources to complete."},
    {AECPStatus::EntityMisbehaving, "The Entity experienced an internal error."},
    {AECPStatus::NotSupported,
     "The Controller sent a command that the entity does not support on the targeted object."},
    {AECPStatus::StreamIsRunning,
     "The Controller sent a command that requires the stream(s) to not be running but there are streams still "
     "running."},
};

// Kept apart from the AEM table because the numbers overlap: 3 is an address too high here and a
// locked entity there.
constexpr detail::StatusText<AECPStatus> kAddressAccessTexts[] = {
    {AECPStatus::AddressTooLow, "The Controller sent a command with an address that is too low."},
    {AECPStatus::AddressTooHigh, "The Controller sent a command with an address that is too high."},
    {AECPStatus::AddressInvalid, "The Controller sent a command with an invalid address."},
    {AECPStatus::TLVInvalid, "The Controller sent a command with an invalid value."},
    {AECPStatus::DataInvalid, "The Controller sent a command with invalid data."},
    {AECPStatus::AddressAccessUnsupported, "The Controller sent a command that is not supported."},
};

std::string describe(const Bytes& data) { return data.empty() ? "(null)" : Plist(data).description(); }

}  // namespace

std::unique_ptr<AVB17221AECPMessage> AVB17221AECPMessage::copy() const {
  // `make_unique` cannot reach the protected copy constructor, so this uses `new`. A kind that did
  // not override `copy` would come out of here as a bare base message, without its fields.
  return std::unique_ptr<AVB17221AECPMessage>(new AVB17221AECPMessage(*this));
}

std::optional<Error> AVB17221AECPMessage::errorForStatusCode(AECPStatus status) {
  if (status == AECPStatus::Success) return std::nullopt;
  // The code survives even when the text is generic: status 3 of a legacy AV/C message gives code
  // 3 and the unrecognized text.
  return detail::describedError(std::to_underlying(status),
                                status == AECPStatus::NotImplemented
                                    ? "The Controller sent a command that the entity does not implement."
                                    : "Unrecognized status code.");
}

std::string AVB17221AECPMessage::description() const {
  // `typeid` names the actual kind, not the base. The format has no space before `sourceMAC`
  // because the kind's fields bring their own, and a message without a source address leaves that
  // value blank.
  return formatted("<%s (%p): messageType:0x%02hhx status:0x%02hhx targetEntityID:0x%016" PRIx64
                   " controllerEntityID:0x%016" PRIx64 " sequenceID:0x%04hx %ssourceMAC:%s>",
                   className(typeid(*this)).c_str(), static_cast<const void*>(this), std::to_underlying(messageType_),
                   std::to_underlying(status_), targetEntityID_, controllerEntityID_, sequenceID_,
                   fieldsDescription().c_str(), sourceMAC_ ? sourceMAC_->stringRepresentation().c_str() : "");
}

std::unique_ptr<AVB17221AECPMessage> AVB17221AECPAEMMessage::copy() const {
  return std::make_unique<AVB17221AECPAEMMessage>(*this);
}

std::optional<Error> AVB17221AECPAEMMessage::errorForStatusCode(AECPStatus status) {
  if (status == AECPStatus::InProgress) return std::nullopt;
  auto error = detail::statusError(kAEMTexts, status);
  // The qualification matters: the bare name would call this function again without end. Status 0
  // thus ends as no error, and 1 as not implemented.
  return error ? error : AVB17221AECPMessage::errorForStatusCode(status);
}

std::string AVB17221AECPAEMMessage::fieldsDescription() const {
  // Prints the whole word with its flags, so an unsolicited `GetCounters` shows as 0x8029.
  return formatted("commandType:0x%04hx commandSpecificData:%s ", rawCommandType_,
                   describe(commandSpecificData_).c_str());
}

std::string AVB17221AECPAddressAccessTLV::description() const {
  return formatted("<AVB17221AECPAddressAccessTLV (%p): mode:0x%02hhx address:0x%016" PRIx64 " memoryData %s>",
                   static_cast<const void*>(this), std::to_underlying(mode_), address_, describe(memoryData_).c_str());
}

std::unique_ptr<AVB17221AECPMessage> AVB17221AECPAddressAccessMessage::copy() const {
  return std::make_unique<AVB17221AECPAddressAccessMessage>(*this);
}

std::optional<Error> AVB17221AECPAddressAccessMessage::errorForStatusCode(AECPStatus status) {
  // IN_PROGRESS has no exemption here: 9 is in neither this table nor the base, and becomes an
  // unrecognized status.
  auto error = detail::statusError(kAddressAccessTexts, status);
  return error ? error : AVB17221AECPMessage::errorForStatusCode(status);
}

std::string AVB17221AECPAddressAccessMessage::fieldsDescription() const {
  std::string list;
  // The separator precedes each item but the first. An item's description is never empty, so an
  // empty `list` afterwards means there were no TLVs.
  for (const auto& tlv : tlvs_) list += (list.empty() ? "" : ", ") + tlv.description();
  return formatted("tlvs: (%s) ", list.empty() ? "null" : list.c_str());
}

std::unique_ptr<AVB17221AECPMessage> AVB17221AECPAVCMessage::copy() const {
  return std::make_unique<AVB17221AECPAVCMessage>(*this);
}

std::string AVB17221AECPAVCMessage::fieldsDescription() const {
  return formatted("commandResponse: %s ", describe(commandResponse_).c_str());
}

std::unique_ptr<AVB17221AECPMessage> AVB17221AECPVendorMessage::copy() const {
  return std::make_unique<AVB17221AECPVendorMessage>(*this);
}

std::string AVB17221AECPVendorMessage::fieldsDescription() const {
  // Twelve digits are the 48 bits that travel. An ID with higher bits set prints longer than what
  // is sent.
  return formatted("protocolID:0x%012" PRIx64 " protocolSpecificData: %s ", protocolID_,
                   describe(protocolSpecificData_).c_str());
}

}  // namespace kelvane
