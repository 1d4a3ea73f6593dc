#include "kelvane/controller/avdecc_controller.h"
#include "kelvane/controller/avdecc_entity.h"

namespace kelvane {

using enum ACMPMessageType;

ACMPFlags AVBAVDECCEntity::connectionFlags(bool streamingWait, bool classB) {
  return (streamingWait ? ACMPFlags::StreamingWait : ACMPFlags::None) | (classB ? ACMPFlags::ClassB : ACMPFlags::None);
}

std::optional<AVB17221ACMPMessage> AVBAVDECCEntity::acmpCommand(ACMPMessageType type, StreamEnd listener,
                                                                StreamEnd talker, ACMPFlags flags) const {
  const auto controller = entityController();
  if (!controller) return std::nullopt;
  AVB17221ACMPMessage command;
  command.setMessageType(type);
  command.setControllerEntityID(controller->controllerEntityID());
  command.setListenerEntityID(listener.entityID);
  command.setListenerUniqueID(listener.uniqueID);
  command.setTalkerEntityID(talker.entityID);
  command.setTalkerUniqueID(talker.uniqueID);
  command.setFlags(flags);
  return command;
}

bool AVBAVDECCEntity::sendACMPCommand(const std::optional<AVB17221ACMPMessage>& command, ACMPHandler handler) {
  return command && sendACMPMessage(*command, std::move(handler));
}

// Never the ID in the model, which is the peer's say-so and could name a third entity.
AVBAVDECCEntity::StreamEnd AVBAVDECCEntity::ownStream(std::uint16_t index) const { return {entityID_, index}; }

bool AVBAVDECCEntity::getInputStreamStateWithUniqueIndex(std::uint16_t index, ACMPHandler handler) {
  return sendACMPCommand(acmpCommand(GetRXStateCommand, ownStream(index), {}), std::move(handler));
}

bool AVBAVDECCEntity::getOutputStreamStateWithUniqueIndex(std::uint16_t index, ACMPHandler handler) {
  return sendACMPCommand(acmpCommand(GetTXStateCommand, {}, ownStream(index)), std::move(handler));
}

bool AVBAVDECCEntity::getOutputStreamConnectionWithUniqueIndex(std::uint16_t index, std::uint16_t connectionIndex,
                                                               ACMPHandler handler) {
  auto command = acmpCommand(GetTXConnectionCommand, {}, ownStream(index));
  if (command) command->setConnectionCount(connectionIndex);
  return sendACMPCommand(command, std::move(handler));
}

bool AVBAVDECCEntity::connectListenerEntityID(std::uint64_t listenerEntityID, std::uint16_t listenerUniqueID,
                                              std::uint64_t talkerEntityID, std::uint16_t talkerUniqueID,
                                              bool streamingWait, bool classB, ACMPHandler handler) {
  return sendACMPCommand(acmpCommand(ConnectRXCommand, {listenerEntityID, listenerUniqueID},
                                     {talkerEntityID, talkerUniqueID}, connectionFlags(streamingWait, classB)),
                         std::move(handler));
}

bool AVBAVDECCEntity::disconnectListenerEntityID(std::uint64_t listenerEntityID, std::uint16_t listenerUniqueID,
                                                 std::uint64_t talkerEntityID, std::uint16_t talkerUniqueID,
                                                 ACMPHandler handler) {
  return sendACMPCommand(
      acmpCommand(DisconnectRXCommand, {listenerEntityID, listenerUniqueID}, {talkerEntityID, talkerUniqueID}),
      std::move(handler));
}

bool AVBAVDECCEntity::connectInputStreamWithUniqueIndex(std::uint16_t index, std::uint64_t talkerEntityID,
                                                        std::uint16_t talkerUniqueID, bool streamingWait, bool classB,
                                                        ACMPHandler handler) {
  return connectListenerEntityID(entityID_, index, talkerEntityID, talkerUniqueID, streamingWait, classB,
                                 std::move(handler));
}

bool AVBAVDECCEntity::disconnectInputStreamWithUniqueIndex(std::uint16_t index, std::uint64_t talkerEntityID,
                                                           std::uint16_t talkerUniqueID, ACMPHandler handler) {
  return disconnectListenerEntityID(entityID_, index, talkerEntityID, talkerUniqueID, std::move(handler));
}

bool AVBAVDECCEntity::connectOutputStreamWithUniqueIndex(std::uint16_t index, std::uint64_t listenerEntityID,
                                                         std::uint16_t listenerUniqueID, bool streamingWait,
                                                         bool classB, ACMPHandler handler) {
  return sendACMPCommand(acmpCommand(ConnectTXCommand, {listenerEntityID, listenerUniqueID}, ownStream(index),
                                     connectionFlags(streamingWait, classB)),
                         std::move(handler));
}

bool AVBAVDECCEntity::disconnectOutputStreamWithUniqueIndex(std::uint16_t index, std::uint64_t listenerEntityID,
                                                            std::uint16_t listenerUniqueID, ACMPHandler handler) {
  return sendACMPCommand(acmpCommand(DisconnectTXCommand, {listenerEntityID, listenerUniqueID}, ownStream(index)),
                         std::move(handler));
}

}  // namespace kelvane
