/*
 * Sends AECP commands, completes them when their responses come, and passes received messages to
 * registered clients. A command is copied, numbered and handed to `pending_` under a key on the
 * commands queue. A received response goes first to the controller's client, and is then reduced
 * to the same key to find the command it answers. Responses sent from here, and single messages,
 * bypass `pending_` and are transmitted at once. Termination fails the open commands, drops the
 * clients and then tells the owning interface.
 */
#include "kelvane/protocol/aecp_interface.h"

#include "kelvane/interface/nub.h"
#include "kelvane/platform/log.h"
#include "kelvane/protocol/internal/aecp_codec.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;

// Nothing for a command that awaits no response.
std::optional<Duration> timeoutOf(AECPMessageType kind) {
  // `submit` also takes the missing timeout as the sign to give no routing ID.
  if (kind == AECPMessageType::VendorUniqueCommand) return std::nullopt;
  return kind == AECPMessageType::LegacyAVCCommand ? 2s : 250ms;
}

// Must give the same key for a command and its response, so `kind` is the command's type for both:
// an AEM response, type 1, is looked up under 0. The subject is the AEM command type without its
// flag bits, or 0 for the other kinds. Set the sequence ID before calling this.
CommandKey keyOf(const AVB17221AECPMessage& message, AECPMessageType kind) {
  const auto* aem = message.as<AVB17221AECPAEMMessage>();
  return {.controllerEntityID = message.controllerEntityID(),
          .sequenceID = message.sequenceID(),
          .commandMessageType = std::to_underlying(kind),
          .entityID = message.targetEntityID(),
          .subject = std::to_underlying(aem ? aem->commandType() : AEMCommandType{})};
}

Result<ControlFrame> frameOf(const AVB17221AECPMessage& message, const std::optional<AVBMACAddress>& address,
                             bool isResponse) {
  auto frame = encodeAECP(message, isResponse);
  // A failed encoding has no frame to address, and its error is returned unchanged.
  if (frame && address) frame->info.destinationMAC = address->toInteger();
  return frame;
}

}  // namespace

Result<> AVB17221AECPInterface::addToInterfaceNamed(std::string_view name) {
  const auto nub = AVBNub::sharedNub();
  return nub ? nub->add17221AECPServiceToInterfaceNamed(name) : failure(KSReturn::NoDevice);
}

Result<> AVB17221AECPInterface::removeFromInterfaceNamed(std::string_view name) {
  const auto nub = AVBNub::sharedNub();
  return nub ? nub->remove17221AECPServiceFromInterfaceNamed(name) : failure(KSReturn::NoDevice);
}

bool AVB17221AECPInterface::sendCommand(const AVB17221AECPMessage& command, const Address& address,
                                        CompletionHandler<AVB17221AECPMessage> handler) {
  // `kindOf` goes by the class and is empty for a message of no kind. Empty equals no message
  // type, so such a message never reaches the dereference in `submit`.
  if (kindOf(command) == command.messageType()) return submit(command, address, std::move(handler));
  if (handler) handler(Error(KSReturn::BadArgument), command);
  return false;
}

bool AVB17221AECPInterface::sendAEMCommand(const AVB17221AECPAEMMessage& command, const Address& address,
                                           CompletionHandler<AVB17221AECPAEMMessage> handler) {
  // The parameter's type settles the kind, so the message type needs no check. A null handler
  // stays null through `forAnyKind`.
  return submit(command, address, forAnyKind(std::move(handler)));
}

bool AVB17221AECPInterface::sendAddressAccessCommand(const AVB17221AECPAddressAccessMessage& command,
                                                     const Address& address,
                                                     CompletionHandler<AVB17221AECPAddressAccessMessage> handler) {
  return submit(command, address, forAnyKind(std::move(handler)));
}

bool AVB17221AECPInterface::sendLegacyAVCCommand(const AVB17221AECPAVCMessage& command, const Address& address,
                                                 CompletionHandler<AVB17221AECPAVCMessage> handler) {
  return submit(command, address, forAnyKind(std::move(handler)));
}

bool AVB17221AECPInterface::sendVendorUniqueCommand(const AVB17221AECPVendorMessage& command, const Address& address,
                                                    CompletionHandler<AVB17221AECPVendorMessage> handler) {
  return submit(command, address, forAnyKind(std::move(handler)));
}

// `command` is of one of the four kinds.
bool AVB17221AECPInterface::submit(const AVB17221AECPMessage& command, const Address& address,
                                   CompletionHandler<AVB17221AECPMessage> handler) {
  const AECPMessageType kind = *kindOf(command);  // NOLINT(bugprone-unchecked-optional-access): as above.
  const auto timeout = timeoutOf(kind);
  // The caller's command is const and keeps its own sequence ID. The handler is given this
  // numbered copy if no response comes.
  auto numbered = command.copy();
  // The block borrows the locals by reference, which works because `sync` returns only after it
  // has run.
  return commandsQueue().sync([&] {
    // Comes before `frameOf` and `keyOf`, which both read the number. Otherwise the response would
    // not match the key.
    numbered->setSequenceID(pending_.takeSequenceID());
    // Braced initializers run in order, so the frame and key are built from `numbered` before
    // `.message` moves it away. An encoding error travels inside `.frame`, and the current limit
    // is fixed here for this command.
    return pending_.send({.frame = frameOf(*numbered, address, false),
                          .key = keyOf(*numbered, kind),
                          .timeout = timeout,
                          .longestOpen = inProgressLimit(),
                          .routingID = timeout ? std::optional(command.controllerEntityID()) : std::nullopt,
                          .message = std::move(numbered),
                          .handler = std::move(handler)});
  });
}

bool AVB17221AECPInterface::mayAwaitResponse(const char* operation) const {
  if (!callbackQueue().isCurrent()) return true;
  logError(
      "%s fails: it would wait for ever for a response on the queue that delivers it, as from a completion handler",
      operation);
  return false;
}

Result<> AVB17221AECPInterface::sendResponse(const AVB17221AECPMessage& response, const Address& address) {
  const auto kind = kindOf(response);
  // The kind is the class's command type, so an AEM message, kind 0, passes only with type 1.
  if (!kind || response.messageType() != responseTypeOf(*kind)) return failure(KSReturn::BadArgument);
  return sendMessage(response, address, true);
}

Result<> AVB17221AECPInterface::sendMessage(const AVB17221AECPMessage& message, const Address& address,
                                            bool isResponse) {
  const auto frame = frameOf(message, address, isResponse);
  // A message that cannot be encoded returns its error and nothing is transmitted.
  return frame ? transmit(*frame) : std::unexpected(frame.error());
}

// Keyed by the target entity, while response handlers are keyed by the controller. The tables are
// separate, so one ID may have a client in each.
bool AVB17221AECPInterface::setCommandHandler(std::shared_ptr<AVB17221AECPClient> client, std::uint64_t entityID) {
  return commandHandlers_.add(entityID, std::move(client));
}

void AVB17221AECPInterface::removeCommandHandlerForEntityID(std::uint64_t entityID) {
  commandHandlers_.remove(entityID);
}

bool AVB17221AECPInterface::setResponseHandler(std::shared_ptr<AVB17221AECPClient> client,
                                               std::uint64_t controllerEntityID) {
  return responseHandlers_.add(controllerEntityID, std::move(client));
}

void AVB17221AECPInterface::removeResponseHandlerForControllerEntityID(std::uint64_t controllerEntityID) {
  responseHandlers_.remove(controllerEntityID);
}

void AVB17221AECPInterface::receivedControlFrameWithInfo(const AVB1722ControlFrameInfo& info, ByteView payload) {
  const auto message = decodeAECP(info, payload);
  // A frame that does not decode is dropped without a reply.
  if (!message) return;
  if (isResponse(message->messageType())) {
    const auto client = recipient(responseHandlers_, message->controllerEntityID());
    if (client) client->AECPDidReceiveResponse(*message, sharedSelf(this));
    // Runs with or without a client, and whatever the client returned.
    match(*message);
  } else if (const auto client = recipient(commandHandlers_, message->targetEntityID())) {
    // A command for an entity without a client gets no answer from here.
    client->AECPDidReceiveCommand(*message, sharedSelf(this));
  }
}

void AVB17221AECPInterface::match(const AVB17221AECPMessage& response) {
  const CommandKey key = keyOf(response, commandTypeOf(response.messageType()));
  if (const auto* aem = response.as<AVB17221AECPAEMMessage>()) {
    // A notification may carry the same IDs and command type as an open command, and must neither
    // complete nor prolong it. Hence this test comes before the one for IN_PROGRESS.
    if (aem->isUnsolicited()) return;
    if (aem->status() == AECPStatus::InProgress) return pending_.prolong(key);
  }
  // Success means only that a response came. An entity that answers `EntityLocked` ends here too,
  // so handlers must read the status.
  pending_.answer(key, Error(KSReturn::Success), response);
}

void AVB17221AECPInterface::serviceTerminated() {
  // The owner is told last, when the open commands have been failed and both tables emptied.
  // Clearing the tables also releases clients that hold this interface, which would otherwise keep
  // each other alive.
  pending_.failAll(Error(KSReturn::ServiceGone));
  commandHandlers_.clear();
  responseHandlers_.clear();
  if (const auto owner = interface()) owner->aecpTerminated(sharedSelf(this));
}

}  // namespace kelvane
