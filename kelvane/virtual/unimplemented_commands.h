#pragma once

#include <optional>

#include "kelvane/protocol/aecp_message.h"

namespace kelvane {

/// The handlers of the AEM commands that a virtual entity answers NOT_IMPLEMENTED, unless a subclass overrides them.
class UnimplementedAEMCommands {
 public:
  using Command = AVB17221AECPAEMMessage;

  /// What a handler returns: the response to send, or nothing if it answers by itself.
  using Response = std::optional<AVB17221AECPAEMMessage>;

  virtual ~UnimplementedAEMCommands() = default;

  /// The response to `command`, with its payload echoed or replaced.
  static AVB17221AECPAEMMessage responseTo(const Command& command, AECPStatus status);
  static AVB17221AECPAEMMessage responseTo(const Command& command, AECPStatus status, Bytes payload);

  /// CONTROLLER_AVAILABLE, IDENTIFY_NOTIFICATION and OPERATION_STATUS, which are not meant for an entity.
  virtual Response handleUnsupportedCommand(const Command& command) { return decline(command); }

  virtual Response handleWriteDescriptorCommand(const Command& command) { return decline(command); }
  virtual Response handleSetSensorFormatCommand(const Command& command) { return decline(command); }
  virtual Response handleSetStreamInfoCommand(const Command& command) { return decline(command); }
  virtual Response handleIncrementControlCommand(const Command& command) { return decline(command); }
  virtual Response handleDecrementControlCommand(const Command& command) { return decline(command); }
  virtual Response handleSetSignalSelectorCommand(const Command& command) { return decline(command); }
  virtual Response handleGetSignalSelectorCommand(const Command& command) { return decline(command); }
  virtual Response handleSetMixerCommand(const Command& command) { return decline(command); }
  virtual Response handleGetMixerCommand(const Command& command) { return decline(command); }
  virtual Response handleSetMatrixCommand(const Command& command) { return decline(command); }
  virtual Response handleGetMatrixCommand(const Command& command) { return decline(command); }
  virtual Response handleRebootCommand(const Command& command) { return decline(command); }
  virtual Response handleGetAudioMapCommand(const Command& command) { return decline(command); }
  virtual Response handleAddAudioMappingCommand(const Command& command) { return decline(command); }
  virtual Response handleRemoveAudioMappingCommand(const Command& command) { return decline(command); }
  virtual Response handleGetVideoMapCommand(const Command& command) { return decline(command); }
  virtual Response handleAddVideoMappingCommand(const Command& command) { return decline(command); }
  virtual Response handleRemoveVideoMappingCommand(const Command& command) { return decline(command); }
  virtual Response handleGetSensorMapCommand(const Command& command) { return decline(command); }
  virtual Response handleAddSensorMappingCommand(const Command& command) { return decline(command); }
  virtual Response handleRemoveSensorMappingCommand(const Command& command) { return decline(command); }
  virtual Response handleAbortOperationCommand(const Command& command) { return decline(command); }
  virtual Response handleAuthenticateAddKeyCommand(const Command& command) { return decline(command); }
  virtual Response handleAuthenticateDeleteKeyCommand(const Command& command) { return decline(command); }
  virtual Response handleAuthenticateGetKeyListCommand(const Command& command) { return decline(command); }
  virtual Response handleAuthenticateGetKeyCommand(const Command& command) { return decline(command); }
  virtual Response handleAuthenticateAddKeyToChainCommand(const Command& command) { return decline(command); }
  virtual Response handleAuthenticateDeleteKeyFromChainCommand(const Command& command) { return decline(command); }
  virtual Response handleAuthenticateGetKeychainListCommand(const Command& command) { return decline(command); }
  virtual Response handleAuthenticateGetIdentityCommand(const Command& command) { return decline(command); }
  virtual Response handleAuthenticateAddTokenCommand(const Command& command) { return decline(command); }
  virtual Response handleAuthenticateDeleteTokenCommand(const Command& command) { return decline(command); }
  virtual Response handleAuthenticateCommand(const Command& command) { return decline(command); }
  virtual Response handleDeauthenticateCommand(const Command& command) { return decline(command); }
  virtual Response handleEnableTransportSecurityCommand(const Command& command) { return decline(command); }
  virtual Response handleDisableTransportSecurityCommand(const Command& command) { return decline(command); }
  virtual Response handleEnableStreamEncryptionCommand(const Command& command) { return decline(command); }
  virtual Response handleDisableStreamEncryptionCommand(const Command& command) { return decline(command); }
  virtual Response handleSetMemoryObjectLengthCommand(const Command& command) { return decline(command); }
  virtual Response handleGetMemoryObjectLengthCommand(const Command& command) { return decline(command); }
  virtual Response handleSetStreamBackupCommand(const Command& command) { return decline(command); }
  virtual Response handleGetStreamBackupCommand(const Command& command) { return decline(command); }

 private:
  static Response decline(const Command& command) { return responseTo(command, AECPStatus::NotImplemented); }
};

}  // namespace kelvane
