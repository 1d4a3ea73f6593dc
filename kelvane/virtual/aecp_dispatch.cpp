// The way from an AECP command to its handler, and back.

#include <array>
#include <tuple>

#include "kelvane/virtual/internal/entity_services.h"
#include "kelvane/virtual/internal/entity_state.h"

namespace kelvane {
namespace {

using Entity = AVBVirtualEntity;
using enum AEMCommandType;

struct Route {
  AEMCommandType type;
  Entity::Response (*handle)(Entity&, const Entity::Command&, const Entity::AECPService&);
  bool notifies;
};

template <auto Handler>
Entity::Response call(Entity& entity, const Entity::Command& command, const Entity::AECPService& service) {
  if constexpr (requires { (entity.*Handler)(command, service); }) {
    return (entity.*Handler)(command, service);
  } else {
    return (entity.*Handler)(command);
  }
}

template <auto Handler>
constexpr Route route(AEMCommandType type) {
  return {type, &call<Handler>, false};
}

// A command of whose success the other controllers are told.
template <auto Handler>
constexpr Route change(AEMCommandType type) {
  return {type, &call<Handler>, true};
}

constexpr std::array kRoutes{
    change<&Entity::handleAcquireEntityCommand>(AcquireEntity),
    route<&Entity::handleLockEntityCommand>(LockEntity),
    route<&Entity::handleEntityAvailableCommand>(EntityAvailable),
    route<&Entity::handleUnsupportedCommand>(ControllerAvailable),
    route<&Entity::handleReadDescriptorCommand>(ReadDescriptor),
    change<&Entity::handleWriteDescriptorCommand>(WriteDescriptor),
    change<&Entity::handleSetConfigurationCommand>(SetConfiguration),
    route<&Entity::handleGetConfigurationCommand>(GetConfiguration),
    change<&Entity::handleSetStreamFormatCommand>(SetStreamFormat),
    route<&Entity::handleGetStreamFormatCommand>(GetStreamFormat),
    change<&Entity::handleSetVideoFormatCommand>(SetVideoFormat),
    route<&Entity::handleGetVideoFormatCommand>(GetVideoFormat),
    change<&Entity::handleSetSensorFormatCommand>(SetSensorFormat),
    route<&Entity::handleGetSensorFormatCommand>(GetSensorFormat),
    change<&Entity::handleSetStreamInfoCommand>(SetStreamInfo),
    route<&Entity::handleGetStreamInfoCommand>(GetStreamInfo),
    change<&Entity::handleSetNameCommand>(SetName),
    route<&Entity::handleGetNameCommand>(GetName),
    change<&Entity::handleSetAssociationIDCommand>(SetAssociationID),
    route<&Entity::handleGetAssociationIDCommand>(GetAssociationID),
    change<&Entity::handleSetSamplingRateCommand>(SetSamplingRate),
    route<&Entity::handleGetSamplingRateCommand>(GetSamplingRate),
    change<&Entity::handleSetClockSourceCommand>(SetClockSource),
    route<&Entity::handleGetClockSourceCommand>(GetClockSource),
    change<&Entity::handleSetControlCommand>(SetControl),
    route<&Entity::handleGetControlCommand>(GetControl),
    change<&Entity::handleIncrementControlCommand>(IncrementControl),
    change<&Entity::handleDecrementControlCommand>(DecrementControl),
    change<&Entity::handleSetSignalSelectorCommand>(SetSignalSelector),
    route<&Entity::handleGetSignalSelectorCommand>(GetSignalSelector),
    change<&Entity::handleSetMixerCommand>(SetMixer),
    route<&Entity::handleGetMixerCommand>(GetMixer),
    change<&Entity::handleSetMatrixCommand>(SetMatrix),
    route<&Entity::handleGetMatrixCommand>(GetMatrix),
    change<&Entity::handleStartStreamingCommand>(StartStreaming),
    change<&Entity::handleStopStreamingCommand>(StopStreaming),
    route<&Entity::handleRegisterUnsolicitedNotificationCommand>(RegisterUnsolicitedNotification),
    route<&Entity::handleDeregisterUnsolicitedNotfiicationCommand>(DeregisterUnsolicitedNotification),
    route<&Entity::handleUnsupportedCommand>(IdentifyNotification),
    route<&Entity::handleGetAVBInfoCommand>(GetAVBInfo),
    route<&Entity::handleGetASPathCommand>(GetASPath),
    route<&Entity::handleGetCountersCommand>(GetCounters),
    change<&Entity::handleRebootCommand>(Reboot),
    route<&Entity::handleGetAudioMapCommand>(GetAudioMap),
    change<&Entity::handleAddAudioMappingCommand>(AddAudioMappings),
    change<&Entity::handleRemoveAudioMappingCommand>(RemoveAudioMappings),
    route<&Entity::handleGetVideoMapCommand>(GetVideoMap),
    change<&Entity::handleAddVideoMappingCommand>(AddVideoMappings),
    change<&Entity::handleRemoveVideoMappingCommand>(RemoveVideoMappings),
    route<&Entity::handleGetSensorMapCommand>(GetSensorMap),
    change<&Entity::handleAddSensorMappingCommand>(AddSensorMappings),
    change<&Entity::handleRemoveSensorMappingCommand>(RemoveSensorMappings),
    route<&Entity::handleStartOperationCommand>(StartOperation),
    route<&Entity::handleAbortOperationCommand>(AbortOperation),
    route<&Entity::handleUnsupportedCommand>(OperationStatus),
    route<&Entity::handleAuthenticateAddKeyCommand>(AuthAddKey),
    route<&Entity::handleAuthenticateDeleteKeyCommand>(AuthDeleteKey),
    route<&Entity::handleAuthenticateGetKeyListCommand>(AuthGetKeyList),
    route<&Entity::handleAuthenticateGetKeyCommand>(AuthGetKey),
    route<&Entity::handleAuthenticateAddKeyToChainCommand>(AuthAddKeyToChain),
    route<&Entity::handleAuthenticateDeleteKeyFromChainCommand>(AuthDeleteKeyFromChain),
    route<&Entity::handleAuthenticateGetKeychainListCommand>(AuthGetKeychainList),
    route<&Entity::handleAuthenticateGetIdentityCommand>(AuthGetIdentity),
    route<&Entity::handleAuthenticateAddTokenCommand>(AuthAddToken),
    route<&Entity::handleAuthenticateDeleteTokenCommand>(AuthDeleteToken),
    route<&Entity::handleAuthenticateCommand>(Authenticate),
    route<&Entity::handleDeauthenticateCommand>(Deauthenticate),
    route<&Entity::handleEnableTransportSecurityCommand>(EnableTransportSecurity),
    route<&Entity::handleDisableTransportSecurityCommand>(DisableTransportSecurity),
    route<&Entity::handleEnableStreamEncryptionCommand>(EnableStreamEncryption),
    route<&Entity::handleDisableStreamEncryptionCommand>(DisableStreamEncryption),
    change<&Entity::handleSetMemoryObjectLengthCommand>(SetMemoryObjectLength),
    route<&Entity::handleGetMemoryObjectLengthCommand>(GetMemoryObjectLength),
    change<&Entity::handleSetStreamBackupCommand>(SetStreamBackup),
    route<&Entity::handleGetStreamBackupCommand>(GetStreamBackup),
};

constexpr bool isIndexedByType() {
  for (std::size_t i = 0; i < kRoutes.size(); ++i) {
    if (std::to_underlying(kRoutes[i].type) != i) return false;
  }
  return true;
}
static_assert(isIndexedByType());

}  // namespace

bool AVBVirtualEntity::AECPDidReceiveCommand(const AVB17221AECPMessage& command, const AECPService& service) {
  if (auto ticket = state_->commands.admit()) {
    state_->aecpQueue.async(weakly([this, command = command.copy(), service, ticket = std::move(ticket),
                                    publication = state_->publication.current()] {
      if (state_->publication.isCurrent(publication)) dispatch(*command, service);
    }));
  }
  return false;
}

void AVBVirtualEntity::dispatch(const AVB17221AECPMessage& command, const AECPService& service) {
  if (isResponse(command.messageType()) || command.targetEntityID() != publishedEntity()->entityID()) return;
  if (!service || service != serviceOf(*this, &AVBInterface::aecp)) return;

  if (const auto* aem = command.as<Command>()) {
    dispatchAEM(*aem, service);
  } else if (const auto* access = command.as<AVB17221AECPAddressAccessMessage>()) {
    std::ignore = service->sendResponse(accessAddresses(*access), command.sourceMAC());
  }
}

void AVBVirtualEntity::dispatchAEM(const Command& command, const AECPService& service) {
  const std::size_t type = std::to_underlying(command.commandType());
  if (type >= kRoutes.size()) return;

  const Response response = kRoutes[type].handle(*this, command, service);
  if (!response) return;
  std::ignore = service->sendResponse(*response, command.sourceMAC());
  if (kRoutes[type].notifies && response->status() == AECPStatus::Success) sendUnsolicitedResponse(*response, true);
}

}  // namespace kelvane
