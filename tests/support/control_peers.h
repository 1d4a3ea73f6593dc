/*
 * Builds sample AECP and ACMP messages between three fixed entity IDs, and offers a client that
 * answers commands by sending them back. The message builders set the IDs and the type, plus the
 * data or stream numbers, and leave the rest at the library's defaults for a test to change. The
 * client copies a command, swaps its type for the matching response type and sends it through the
 * interface that delivered it.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "kelvane/protocol/acmp_interface.h"
#include "kelvane/protocol/aecp_interface.h"

namespace kelvane::test {

// The IDs differ in their first and last digits, so a controller, talker or listener field that
// got mixed up is easy to see in a failed comparison.
inline constexpr std::uint64_t kControllerID = 0xC0C0'0000'0000'0001;
inline constexpr std::uint64_t kTalkerID = 0xA0A0'0000'0000'0002;
inline constexpr std::uint64_t kListenerID = 0xB0B0'0000'0000'0003;

/// A READ_DESCRIPTOR from the controller to the talker.
inline AVB17221AECPAEMMessage aemCommand(Bytes data = {}) {
  auto command = AVB17221AECPAEMMessage::commandMessage();
  command.setControllerEntityID(kControllerID);
  command.setTargetEntityID(kTalkerID);
  command.setCommandType(AEMCommandType::ReadDescriptor);
  command.setCommandSpecificData(std::move(data));
  return command;
}

/// A message about the talker's source 1 and the listener's sink 2.
inline AVB17221ACMPMessage acmpMessage(ACMPMessageType type) {
  AVB17221ACMPMessage message;
  message.setMessageType(type);
  message.setControllerEntityID(kControllerID);
  message.setTalkerEntityID(kTalkerID);
  message.setListenerEntityID(kListenerID);
  message.setTalkerUniqueID(1);
  message.setListenerUniqueID(2);
  return message;
}

/// Answers every command with itself.
class EchoingEntity : public AVB17221AECPClient, public AVB17221ACMPClient {
 public:
  bool AECPDidReceiveCommand(const AVB17221AECPMessage& command,
                             const std::shared_ptr<AVB17221AECPInterface>& service) override {
    // The command is const, so a copy is changed. Apart from the message type, its fields go back
    // as they came.
    const auto response = command.copy();
    response->setMessageType(responseTypeOf(command.messageType()));
    return service->sendResponse(*response, command.sourceMAC()).has_value();
  }

  bool ACMPDidReceiveCommand(const AVB17221ACMPMessage& command,
                             const std::shared_ptr<AVB17221ACMPInterface>& service) override {
    // Unlike the AECP answer, this one is sent without a destination address.
    auto response = command.copy();
    response.setMessageType(responseTypeOf(command.messageType()));
    return service->sendACMPResponseMessage(response).has_value();
  }

  bool AECPDidReceiveResponse(const AVB17221AECPMessage&, const std::shared_ptr<AVB17221AECPInterface>&) override {
    return false;
  }
  bool ACMPDidReceiveResponse(const AVB17221ACMPMessage&, const std::shared_ptr<AVB17221ACMPInterface>&) override {
    return false;
  }
};

}  // namespace kelvane::test
