/*
 * Sends connection management commands as control frames, pairs responses with the commands that
 * wait for them, and passes received messages to clients. An outgoing command is copied, numbered
 * and handed to `pending_` with its frame and key. A received frame is decoded and shown to the
 * client of the entity it concerns; a response then also answers the pending command with the same
 * key. Both ways rest on `isForListener`: it picks the client, and it picks which entity's IDs
 * form the key, so a change to it affects both.
 */
#include "kelvane/protocol/acmp_interface.h"

#include "kelvane/interface/nub.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using enum ACMPMessageType;

constexpr std::size_t kPayloadSize = AVB17221ACMPMessage::kPayloadSize;

// An RX wait outlasts two of the matching TX waits, 4.5 s against 2 × 2 s and 500 ms against 2 ×
// 200 ms, which leaves a listener time to ask its talker twice before it answers.
Duration timeoutOf(ACMPMessageType type) {
  switch (type) {
    case ConnectTXCommand:
      return 2s;
    case ConnectRXCommand:
      return 4500ms;
    case DisconnectRXCommand:
      return 500ms;
    default:
      return 200ms;
  }
}

// Relies on the numbering: the RX types are the unbroken run 6 to 11. GET_TX_CONNECTION, 12 and
// 13, lies above it and counts as a talker's.
bool isRXMessage(ACMPMessageType type) { return type >= ConnectRXCommand && type <= GetRXStateResponse; }

// A talker's response to a connection or disconnection goes back to the listener that asked.
bool isForListener(ACMPMessageType type) {
  return isRXMessage(type) || type == ConnectTXResponse || type == DisconnectTXResponse;
}

// A command and its response must give the same key, so the response's type chooses the entity for
// both, and a received response is passed with its command's type. CONNECT_TX goes to the talker,
// yet its key holds the listener's IDs, because its response is for the listener; GET_TX_STATE is
// keyed by the talker.
CommandKey keyOf(const AVB17221ACMPMessage& message, ACMPMessageType commandType) {
  const bool byListener = isForListener(responseTypeOf(commandType));
  return {.controllerEntityID = message.controllerEntityID(),
          .sequenceID = message.sequenceID(),
          .commandMessageType = std::to_underlying(commandType),
          .entityID = byListener ? message.listenerEntityID() : message.talkerEntityID(),
          .subject = byListener ? message.listenerUniqueID() : message.talkerUniqueID()};
}

ControlFrame frameOf(const AVB17221ACMPMessage& message) {
  ControlFrame frame{{.subtype = abi::control::kACMPSubtype,
                      .messageType = std::to_underlying(message.messageType()),
                      .status = std::to_underlying(message.status()),
                      .controlDataLength = kPayloadSize,
                      .streamID = message.streamID(),
                      .destinationMAC = abi::control::kACMPMulticastAddress},
                     Bytes(kPayloadSize)};
  // The payload was created with exactly 44 bytes, which `first` requires.
  message.setPayload(std::span(frame.payload).first<kPayloadSize>());
  return frame;
}

std::optional<AVB17221ACMPMessage> messageOf(const AVB1722ControlFrameInfo& info, ByteView payload) {
  const ACMPMessageType type{info.messageType};
  // Both the bytes present and the length the header declares must reach 44. This has to come
  // before `first`, which requires that many; bytes beyond them are ignored.
  if (payload.size() < kPayloadSize || info.controlDataLength < kPayloadSize) return std::nullopt;
  if (type > GetTXConnectionResponse) return std::nullopt;
  AVB17221ACMPMessage message(payload.first<kPayloadSize>());
  message.setMessageType(type);
  // The status is not checked against the enumerators, so a message may hold a value without a
  // name.
  message.setStatus(ACMPStatus{info.status});
  message.setStreamID(info.streamID);
  message.setSourceMAC(AVBMACAddress::fromInteger(info.sourceMAC));
  return message;
}

}  // namespace

Result<> AVB17221ACMPInterface::addToInterfaceNamed(std::string_view name) {
  const auto nub = AVBNub::sharedNub();
  // Without a nub there is nothing to ask, and the caller gets `NoDevice`.
  return nub ? nub->add17221ACMPServiceToInterfaceNamed(name) : failure(KSReturn::NoDevice);
}

Result<> AVB17221ACMPInterface::removeFromInterfaceNamed(std::string_view name) {
  const auto nub = AVBNub::sharedNub();
  return nub ? nub->remove17221ACMPServiceFromInterfaceNamed(name) : failure(KSReturn::NoDevice);
}

bool AVB17221ACMPInterface::sendACMPCommandMessage(const AVB17221ACMPMessage& command,
                                                   CompletionHandler<AVB17221ACMPMessage> handler) {
  const ACMPMessageType type = command.messageType();
  // The entity that has to answer, which for CONNECT_TX is the talker although the key names the
  // listener. It becomes the routing ID unless this service has a client for that entity itself.
  const std::uint64_t responder = isRXMessage(type) ? command.listenerEntityID() : command.talkerEntityID();
  auto numbered = std::make_unique<AVB17221ACMPMessage>(command.copy());
  return commandsQueue().sync([&] {
    // The number must be set before `frameOf` and `keyOf` run, since both read it. The
    // initializers below are evaluated in order, so `numbered` is moved away only after its last
    // use.
    numbered->setSequenceID(pending_.takeSequenceID());
    return pending_.send({.frame = frameOf(*numbered),
                          .key = keyOf(*numbered, type),
                          .timeout = timeoutOf(type),
                          .routingID = handlers_.contains(responder) ? std::nullopt : std::optional(responder),
                          .message = std::move(numbered),
                          .handler = std::move(handler)});
  });
}

// The sequence ID goes out as the caller set it. A response must repeat its command's, or the key
// will not match.
Result<> AVB17221ACMPInterface::sendACMPMessage(const AVB17221ACMPMessage& message) {
  return transmit(frameOf(message));
}

bool AVB17221ACMPInterface::setHandler(std::shared_ptr<AVB17221ACMPClient> client, std::uint64_t entityID) {
  return handlers_.add(entityID, std::move(client));
}

void AVB17221ACMPInterface::removeHandlerForEntityID(std::uint64_t entityID) { handlers_.remove(entityID); }

void AVB17221ACMPInterface::receivedControlFrameWithInfo(const AVB1722ControlFrameInfo& info, ByteView payload) {
  const auto message = messageOf(info, payload);
  if (!message) return;
  const ACMPMessageType type = message->messageType();
  // A CONNECT_TX command thus goes to the talker's client, and its response to the listener's.
  const auto client =
      recipient(handlers_, isForListener(type) ? message->listenerEntityID() : message->talkerEntityID());
  if (isResponse(type)) {
    if (client) client->ACMPDidReceiveResponse(*message, sharedSelf(this));
    // Done with or without a client, because a command can be sent for an entity that has no
    // handler here. The empty error means that an answer came; its status may still report a
    // refusal.
    pending_.answer(keyOf(*message, commandTypeOf(type)), std::nullopt, *message);
  } else if (client) {
    client->ACMPDidReceiveCommand(*message, sharedSelf(this));
  }
}

// Pending commands are left to their timers.
void AVB17221ACMPInterface::serviceTerminated() {
  // Lets go of the clients, which also breaks the cycle with a client that holds this service.
  handlers_.clear();
  if (const auto owner = interface()) owner->acmpTerminated(sharedSelf(this));
}

}  // namespace kelvane
