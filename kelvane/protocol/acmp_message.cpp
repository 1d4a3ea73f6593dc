/*
 * Converts a connection management message to and from its 44-byte payload, and words its status
 * and contents for people. The constructor and `setPayload` step through the same fields in the
 * same order, so a change to one needs the same change in the other. Message type, status, stream
 * ID and source are not in these bytes; they keep their defaults until the caller sets them.
 */
#include "kelvane/protocol/acmp_message.h"

#include "kelvane/platform/bytes.h"
#include "kelvane/platform/text.h"
#include "kelvane/protocol/internal/status_error.h"

namespace kelvane {
namespace {

// Success has no row because it is no error. A status added to the enum needs a row here to get an
// error of its own.
constexpr detail::StatusText<ACMPStatus> kTexts[] = {
    {ACMPStatus::ListenerUnknownID,
     "Unknown Listener ID. Trying to connect a listener stream sink that does not exist."},
    {ACMPStatus::TalkerUnknownID, "Unknown Talker ID. Trying to connect a talker stream source that does not exist."},
    {ACMPStatus::TalkerDestMACFail, "The Talker could not allocate a destination MAC address."},
    {ACMPStatus::TalkerNoStreamIndex, "The Talker could not allocate a stream index for the stream."},
    {ACMPStatus::TalkerNoBandwidth, "The Talker does not have enough bandwidth for the stream."},
    {ACMPStatus::TalkerExclusive, "The Talker already has a connection and only supports one Listener."},
    {ACMPStatus::ListenerTalkerTimeout, "A timeout occured while the Listener was communicating with the Talker."},
    {ACMPStatus::ListenerExclusive, "The Listener already has an established connection."},
    {ACMPStatus::StateUnavailable, "Connection state is unvailable from the entity."},
    {ACMPStatus::NotConnected, "The Listener is not connected or is not connected to the specified Talker."},
    {ACMPStatus::NoSuchConnection, "The Talker does not have the requested connection."},
    {ACMPStatus::CouldNotSendMessage, "The Listener could not send the message to the Talker."},
    {ACMPStatus::TalkerMisbehaving, "The Talker experienced an internal error."},
    {ACMPStatus::ListenerMisbehaving, "The Listener experienced an internal error."},
    {ACMPStatus::ControllerNotAuthorized,
     "The Controller is not authorized to change stream connections on either the Talker or the Listener."},
    {ACMPStatus::IncompatibleRequest,
     "The Listener stream sink is incompatible with the Talker stream source. It may be attempting to use a different "
     "traffic class or settings to what the Talker is currently using."},
    {ACMPStatus::NotSupported, "The Controller sent an unsupported command."},
};

// Gives a missing address a text, so that `%s` has a string to print.
std::string describe(const std::optional<AVBMACAddress>& address) {
  return address ? address->stringRepresentation() : "(null)";
}

}  // namespace

// The order of the reads is the layout: entity IDs at bytes 0, 8 and 16, unique IDs at 24 and 26,
// destination at 28, connection count at 34, sequence ID at 36, flags at 38 and VLAN ID at 40. The
// last two bytes are not read. The span's fixed size rules out a short payload.
AVB17221ACMPMessage::AVB17221ACMPMessage(std::span<const std::uint8_t, kPayloadSize> payload) {
  ByteReader reader(payload);
  controllerEntityID_ = reader.u64();
  talkerEntityID_ = reader.u64();
  listenerEntityID_ = reader.u64();
  talkerUniqueID_ = reader.u16();
  listenerUniqueID_ = reader.u16();
  // Zeros become an address too, so a message without a destination no longer compares equal after
  // being written and read back.
  destinationMAC_ = AVBMACAddress::fromInteger(reader.u48());
  connectionCount_ = reader.u16();
  sequenceID_ = reader.u16();
  flags_ = reader.read<ACMPFlags>();
  vlanID_ = reader.u16();
}

void AVB17221ACMPMessage::setPayload(std::span<std::uint8_t, kPayloadSize> payload) const {
  ByteWriter writer(payload);
  writer.u64(controllerEntityID_).u64(talkerEntityID_).u64(listenerEntityID_);
  writer.u16(talkerUniqueID_).u16(listenerUniqueID_);
  writer.u48(destinationMAC_ ? destinationMAC_->toInteger() : 0);
  writer.u16(connectionCount_).u16(sequenceID_).write(flags_).u16(vlanID_);
  // The fields take 42 bytes and this clears the other 2, which would otherwise keep whatever the
  // caller's buffer held.
  writer.zeros(writer.remaining());
}

// The sequence ID stays, which an answer needs to match its command. Type and status stay as well,
// so whoever answers must set them.
AVB17221ACMPMessage AVB17221ACMPMessage::copy() const {
  AVB17221ACMPMessage message = *this;
  message.sourceMAC_.reset();
  return message;
}

// The base keeps the codes apart from the bare statuses: `TalkerNoBandwidth`, 5, becomes 0x1005.
std::optional<Error> AVB17221ACMPMessage::errorForStatusCode(ACMPStatus status) {
  return detail::statusError(kTexts, status, kErrorCodeBase);
}

std::string AVB17221ACMPMessage::description() const {
  // Each conversion must match its argument's type and position, as the arguments pass through a
  // format string. The strings made by `describe` are temporaries that live until the full
  // expression ends, so their `c_str()` pointers hold for the call.
  return formatted("<AVB17221ACMPMessage (%p): messageType: %hhu status: %hhu streamID: 0x%016" PRIx64
                   " controllerEntityID: 0x%016" PRIx64 " talkerEntityID: 0x%016" PRIx64
                   " talkerUniqueID: 0x%04hx listenerEntityID: 0x%016" PRIx64
                   " listenerUniqueID: 0x%04hx destinationMAC: %s connectionCount: %hu sequenceID: 0x%04hx"
                   " flags: 0x%04hx vlanID: %hu sourceMAC: %s>",
                   static_cast<const void*>(this), std::to_underlying(messageType_), std::to_underlying(status_),
                   streamID_, controllerEntityID_, talkerEntityID_, talkerUniqueID_, listenerEntityID_,
                   listenerUniqueID_, describe(destinationMAC_).c_str(), connectionCount_, sequenceID_,
                   std::to_underlying(flags_), vlanID_, describe(sourceMAC_).c_str());
}

}  // namespace kelvane
