#include "kelvane/virtual/unimplemented_commands.h"

#include <utility>

namespace kelvane {

AVB17221AECPAEMMessage UnimplementedAEMCommands::responseTo(const Command& command, AECPStatus status) {
  auto response = command;
  response.setMessageType(AECPMessageType::AEMResponse);
  response.setStatus(status);
  return response;
}

AVB17221AECPAEMMessage UnimplementedAEMCommands::responseTo(const Command& command, AECPStatus status, Bytes payload) {
  auto response = responseTo(command, status);
  response.setCommandSpecificData(std::move(payload));
  return response;
}

}  // namespace kelvane
