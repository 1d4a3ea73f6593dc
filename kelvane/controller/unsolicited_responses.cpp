/*
 * Turns an unsolicited AEM response into a call of a hook. The dispatcher picks a handler by
 * command type; the handler decodes the payload, checks the target's type where that matters, and
 * passes the values on with the target entity ID. Where a command has two hooks,
 * isControllerRequest chooses between the one for a change that a controller asks for and the one
 * for a change that has been made. The change hooks here record the new value through the editor
 * for that handle and entity ID, except didAcquireEntity, which writes to the handle itself.
 */
#include "kelvane/controller/unsolicited_responses.h"

#include <algorithm>

#include "kelvane/platform/eui64.h"
#include "kelvane/protocol/aem_payloads.h"

namespace kelvane {
namespace {

using Self = UnsolicitedResponses;

// Types beyond this one are ignored altogether, while a type up to it that has no row in the
// dispatcher's table goes to handleUnexpectedUnsolicitedResponse.
constexpr AEMCommandType kLastCommandType = AEMCommandType::GetStreamBackup;

// A response that reports a failure describes no change.
template <class Payload>
std::optional<Payload> decode(const Self::Response& response) {
  // Tested before the data is looked at, so a failed command gives no payload even if its bytes
  // would decode. The handlers here answer false in that case.
  if (response.status() != AECPStatus::Success) return std::nullopt;
  return aem::decode<Payload>(response.commandSpecificData());
}

// An empty result stands for a failure status, for data that does not decode and for a target
// other than a CONTROL; both callers treat the three alike.
std::optional<aem::Control> decodeControl(const Self::Response& response) {
  auto payload = decode<aem::Control>(response);
  return payload && payload->target.type == DescriptorType::Control ? payload : std::nullopt;
}

// ENTITY and CONFIGURATION are outside any configuration, and only ENTITY has more than one name.
bool namesSomething(const aem::NameSlot& slot) {
  // The nameIndex is left open here, because for ENTITY it chooses between the entity's own name
  // and its group's when the name is stored.
  if (slot.target.type == DescriptorType::Entity) return slot.configurationIndex == 0 && slot.target.index == 0;
  // CONFIGURATION 2 passes with configurationIndex 0 but not with 1, because a configuration is
  // not part of another one.
  if (slot.target.type == DescriptorType::Configuration && slot.configurationIndex != 0) return false;
  // Reached by the types that live inside a configuration, and by CONFIGURATION itself. AUDIO_UNIT
  // 0 with nameIndex 1 is turned down, since it has no second name.
  return slot.nameIndex == aem::NameSlot::kObjectName;
}

// Calls the hook of the pair that the response asks for.
template <class Hook, class... Arguments>
bool tell(Self& self, Hook request, Hook change, const Self::Response& response, const Self::Handle& entity,
          const Arguments&... arguments) {
  (self.*(response.isControllerRequest() ? request : change))(entity, arguments..., response.targetEntityID());
  // True means that the response was understood and handed on, not that the hook did anything with
  // it. Hook is deduced from both pointers, so the two hooks of a pair must have exactly the same
  // signature.
  return true;
}

}  // namespace

// Calls the handler on this object by way of a member pointer. Its answer, whether the response
// could be used, goes no further than this.
void UnsolicitedResponses::dispatchUnsolicitedResponse(const Response& response, const Handle& entity) {
  using enum AEMCommandType;
  // Ties a command type to its handler. The handlers must share this one signature to fit in the
  // table.
  struct Row {
    AEMCommandType command;
    bool (Self::*handler)(const Response&, const Handle&);
  };
  // Searched from the front, so the order of the rows does not matter as long as no command has
  // two; the first would then win. A command added to the protocol needs a row here, or it is
  // treated as unexpected.
  static constexpr Row kHandlers[] = {
      {AcquireEntity, &Self::handleAcquireEntityUnsolicitedResponse},
      {SetConfiguration, &Self::handleSetConfigurationUnsolicitedResponse},
      {SetStreamFormat, &Self::handleSetStreamFormatUnsolicitedResponse},
      {SetVideoFormat, &Self::handleSetVideoFormatUnsolicitedResponse},
      {SetStreamInfo, &Self::handleSetStreamInfoUnsolicitedResponse},
      {SetName, &Self::handleSetNameUnsolicitedResponse},
      {SetAssociationID, &Self::handleSetAssociationIDUnsolicitedResponse},
      {SetSamplingRate, &Self::handleSetSamplingRateUnsolicitedResponse},
      {SetClockSource, &Self::handleSetClockSourceUnsolicitedResponse},
      {SetControl, &Self::handleSetControlUnsolicitedResponse},
      {GetControl, &Self::handleGetControlUnsolicitedResponse},
      {SetSensorFormat, &Self::handleSetSensorFormatUnsolicitedResponse},
      {IncrementControl, &Self::handleIncrementControlUnsolicitedResponse},
      {DecrementControl, &Self::handleDecrementControlUnsolicitedResponse},
      {SetSignalSelector, &Self::handleSetSignalSelectorUnsolicitedResponse},
      {SetMixer, &Self::handleSetMixerUnsolicitedResponse},
      {SetMatrix, &Self::handleSetMatrixUnsolicitedResponse},
      {StartStreaming, &Self::handleStartStreamingUnsolicitedResponse},
      {StopStreaming, &Self::handleStopStreamingUnsolicitedResponse},
      {IdentifyNotification, &Self::handleIdentifyUnsolicitedResponse},
      {GetAVBInfo, &Self::handleGetAVBInfoUnsolicitedResponse},
      {GetASPath, &Self::handleGetASPathUnsolicitedResponse},
      {Reboot, &Self::handleRebootUnsolicitedResponse},
      {AddAudioMappings, &Self::handleAddAudioMappingUnsolicitedResponse},
      {RemoveAudioMappings, &Self::handleRemoveAudioMappingUnsolicitedResponse},
      {AddVideoMappings, &Self::handleAddVideoMappingUnsolicitedResponse},
      {RemoveVideoMappings, &Self::handleRemoveVideoMappingUnsolicitedResponse},
      {AddSensorMappings, &Self::handleAddSensorMappingUnsolicitedResponse},
      {RemoveSensorMappings, &Self::handleRemoveSensorMappingUnsolicitedResponse},
      {OperationStatus, &Self::handleOperationStatusUnsolicitedResponse},
      {SetMemoryObjectLength, &Self::handleSetMemoryObjectLengthUnsolicitedResponse},
      {SetStreamBackup, &Self::handleSetStreamBackupUnsolicitedResponse},
  };
  // Has to come before the search, which would otherwise send these types to the handler for
  // unexpected responses.
  if (response.commandType() > kLastCommandType) return;
  // Compares the command field of each row through the projection. Without a match it gives the
  // end of the table, which is no row and must not be read, hence the test before row->handler.
  const Row* row = std::ranges::find(kHandlers, response.commandType(), &Row::command);
  (this->*(row == std::end(kHandlers) ? &Self::handleUnexpectedUnsolicitedResponse : row->handler))(response, entity);
}

// The handlers

bool UnsolicitedResponses::handleAcquireEntityUnsolicitedResponse(const Response& response, const Handle& entity) {
  const auto payload = decode<aem::Acquire>(response);
  // A request to acquire has not changed the owner yet, and there is no hook for it. It still
  // counts as handled, so the answer below depends on the payload alone.
  if (payload && !response.isControllerRequest()) {
    didAcquireEntity(entity, payload->flags, payload->ownerEntityID, response.targetEntityID());
  }
  return payload.has_value();
}

bool UnsolicitedResponses::handleSetConfigurationUnsolicitedResponse(const Response& response, const Handle& entity) {
  const auto payload = decode<aem::Configuration>(response);
  // There is no target to check, as the payload names a configuration and not a descriptor of some
  // type.
  return payload && tell(*this, &Self::controllerRequestToChangeEntityToConfiguration,
                         &Self::didChangeEntityToConfiguration, response, entity, payload->configurationIndex);
}

bool UnsolicitedResponses::handleSetStreamFormatUnsolicitedResponse(const Response& response, const Handle& entity) {
  const auto payload = decode<aem::Format>(response);
  if (!payload) return false;
  const auto [type, index] = payload->target;
  // Only streams have a format to change. Any other target is turned down before either hook hears
  // of it.
  if (type != DescriptorType::StreamInput && type != DescriptorType::StreamOutput) return false;
  // The type goes along with the index, because input 3 and output 3 are different streams.
  return tell(*this, &Self::controllerRequestToChangeEntityToStreamFormat, &Self::didChangeEntityToStreamFormat,
              response, entity, type, index, AVB17221AEMStreamFormat::streamFormatWithFormat(payload->format));
}

bool UnsolicitedResponses::handleSetVideoFormatUnsolicitedResponse(const Response& response, const Handle& entity) {
  const auto payload = decode<aem::VideoFormat>(response);
  if (!payload || payload->target.type != DescriptorType::VideoCluster) return false;
  // The payload's raw fields are wrapped in model types here, so the hooks need not know how they
  // are laid out in the response.
  return tell(*this, &Self::controllerRequestToChangeEntityToVideoFormat, &Self::didChangeEntityToVideoFormat, response,
              entity, payload->target.index, AVB17221AEMVideoFormatSpecific(payload->formatSpecific),
              AVB17221AEMVideoAspectRatio(payload->aspectRatio), payload->colorSpace,
              AVB17221AEMVideoSize(payload->frameSize));
}

// Answers whether the response is a success that decodes. No hook is called, so nothing is
// recorded from it.
bool UnsolicitedResponses::handleSetStreamInfoUnsolicitedResponse(const Response& response, const Handle& /*entity*/) {
  return decode<aem::StreamInfo>(response).has_value();
}

bool UnsolicitedResponses::handleSetNameUnsolicitedResponse(const Response& response, const Handle& entity) {
  const auto payload = decode<aem::Name>(response);
  if (!payload) return false;
  // Passed on as it arrived, field by field. Whether the slot names anything is decided in
  // didChangeEntityToName, so the request hook sees it before that test.
  const aem::NameSlot& slot = payload->slot;
  return tell(*this, &Self::controllerRequestToChangeEntityToName, &Self::didChangeEntityToName, response, entity,
              slot.target.type, slot.target.index, slot.configurationIndex, slot.nameIndex, payload->name);
}

bool UnsolicitedResponses::handleSetAssociationIDUnsolicitedResponse(const Response& response, const Handle& entity) {
  const auto payload = decode<aem::AssociationID>(response);
  return payload && tell(*this, &Self::controllerRequestToChangeEntityToAssociationID,
                         &Self::didChangeEntityToAssociationID, response, entity, payload->associationID);
}

bool UnsolicitedResponses::handleSetSamplingRateUnsolicitedResponse(const Response& response, const Handle& entity) {
  const auto payload = decode<aem::SamplingRate>(response);
  if (!payload) return false;
  // Shared by the three descriptor types below, which differ in their hooks but not in their
  // arguments. It refers to the payload of this call, so it must not outlive the call.
  const auto tellRate = [&](auto request, auto change) {
    return tell(*this, request, change, response, entity, payload->target.index,
                AVB17221AEMSamplingRate(payload->samplingRate));
  };
  // The type ends here: it selects the pair of hooks, and they are given only the index. Unit 1
  // and video cluster 1 thus reach different hooks with the same number.
  switch (payload->target.type) {
    case DescriptorType::AudioUnit:
      return tellRate(&Self::controllerRequestToChangeEntityAudioUnitWithIndex,
                      &Self::didChangeEntityAudioUnitWithIndex);
    case DescriptorType::VideoCluster:
      return tellRate(&Self::controllerRequestToChangeEntityVideoClusterWithIndex,
                      &Self::didChangeEntityVideoClusterWithIndex);
    case DescriptorType::SensorCluster:
      return tellRate(&Self::controllerRequestToChangeEntitySensorClusterWithIndex,
                      &Self::didChangeEntitySensorClusterWithIndex);
    default:
      return false;
  }
}

bool UnsolicitedResponses::handleSetClockSourceUnsolicitedResponse(const Response& response, const Handle& entity) {
  const auto payload = decode<aem::ClockSource>(response);
  if (!payload || payload->target.type != DescriptorType::ClockDomain) return false;
  // The domain's index comes first and the source's second. Both are 16-bit numbers, so the
  // compiler would not notice if they were swapped.
  return tell(*this, &Self::controllerRequestToChangeEntityClockDomainWithIndex,
              &Self::didChangeEntityClockDomainWithIndex, response, entity, payload->target.index,
              payload->clockSourceIndex);
}

bool UnsolicitedResponses::handleSetControlUnsolicitedResponse(const Response& response, const Handle& entity) {
  // The values stay in their wire form here, because how to read them depends on the control in
  // the model.
  const auto payload = decodeControl(response);
  return payload &&
         tell(*this, &Self::controllerRequestToChangeEntityControlWithIndex, &Self::didChangeEntityControlWithIndex,
              response, entity, payload->target.index, payload->values);
}

bool UnsolicitedResponses::handleGetControlUnsolicitedResponse(const Response& response, const Handle& entity) {
  const auto payload = decodeControl(response);
  if (!payload) return false;
  // Reading a control asks for no change, so there is no request hook to choose and
  // isControllerRequest is not consulted. The values are what the entity reports as current, and
  // they are recorded like those of a change.
  didChangeEntityControlWithIndex(entity, payload->target.index, payload->values, response.targetEntityID());
  return true;
}

// The hooks

std::shared_ptr<AVB17221AEMEntity> UnsolicitedResponses::modelOfSender(const Handle& entity,
                                                                       std::uint64_t targetEntityID) const {
  // The handle's model counts only if it is the model of the entity that the response came from.
  // With a model of ID 10 and a response from 11, the answer is null, as it is for a handle
  // without a model.
  auto model = entity->entityModel();
  return model && model->entityID() == targetEntityID ? model : nullptr;
}

// Keeps the handle's record of who has acquired the entity. Suppose our controller's ID is 5.
// Owner 7 without the release flag records 7 and sets the mark for another controller; owner 5
// records 5 and clears the mark; the release flag clears the mark and records the null ID,
// whatever owner is given.
void UnsolicitedResponses::didAcquireEntity(const Handle& entity, std::uint32_t flags, std::uint64_t ownerEntityID,
                                            std::uint64_t targetEntityID) {
  // Not a subclass's `modelOfSender`: the owner of another entity that it files under this handle is not this one's.
  if (!UnsolicitedResponses::modelOfSender(entity, targetEntityID)) return;
  // Tests the one flag by its mask, so other flags in the same word make no difference.
  const bool released = (flags & aem::Acquire::kRelease) != 0;
  entity->setAcquiredByAnotherController(!released && ownerEntityID != controllerEntityID());
  entity->setAcquiredControllerEntityID(released ? AVBNullEUI64 : ownerEntityID);
}

// The entity ID goes to the editor together with the handle, because a subclass may file more than
// one entity under a handle. The other change hooks below do the same.
void UnsolicitedResponses::didChangeEntityToConfiguration(const Handle& entity, std::uint16_t configuration,
                                                          std::uint64_t targetEntityID) {
  editor(entity, targetEntityID).setConfiguration(configuration);
}

void UnsolicitedResponses::didChangeEntityToStreamFormat(const Handle& entity, DescriptorType type, std::uint16_t index,
                                                         const std::shared_ptr<const AVB17221AEMStreamFormat>& format,
                                                         std::uint64_t targetEntityID) {
  editor(entity, targetEntityID).setStreamFormat(type, index, format);
}

void UnsolicitedResponses::didChangeEntityToVideoFormat(const Handle& entity, std::uint16_t index,
                                                        const AVB17221AEMVideoFormatSpecific& formatSpecific,
                                                        const AVB17221AEMVideoAspectRatio& aspectRatio,
                                                        std::uint16_t colorSpace, const AVB17221AEMVideoSize& frameSize,
                                                        std::uint64_t targetEntityID) {
  editor(entity, targetEntityID).setVideoFormat(index, formatSpecific, aspectRatio, colorSpace, frameSize);
}

void UnsolicitedResponses::didChangeEntityToName(const Handle& entity, DescriptorType type, std::uint16_t index,
                                                 std::uint16_t configuration, std::uint16_t nameIndex,
                                                 const OptionalString& name, std::uint64_t targetEntityID) {
  // Mind the order: a slot takes nameIndex before the configuration, while setName below takes
  // them the other way round. Both are 16-bit numbers, so a mix-up would compile. A slot that
  // fails the test is dropped, and no editor is made for it.
  if (namesSomething({{type, index}, nameIndex, configuration})) {
    editor(entity, targetEntityID).setName(type, index, configuration, nameIndex, name);
  }
}

void UnsolicitedResponses::didChangeEntityToAssociationID(const Handle& entity, std::uint64_t associationID,
                                                          std::uint64_t targetEntityID) {
  editor(entity, targetEntityID).setAssociationID(associationID);
}

void UnsolicitedResponses::didChangeEntityAudioUnitWithIndex(const Handle& entity, std::uint16_t index,
                                                             const AVB17221AEMSamplingRate& rate,
                                                             std::uint64_t targetEntityID) {
  // The index alone does not say what it counts, so this hook and the next two each add the
  // descriptor type that their handler had used to choose them.
  editor(entity, targetEntityID).setSamplingRate(DescriptorType::AudioUnit, index, rate);
}

void UnsolicitedResponses::didChangeEntityVideoClusterWithIndex(const Handle& entity, std::uint16_t index,
                                                                const AVB17221AEMSamplingRate& rate,
                                                                std::uint64_t targetEntityID) {
  editor(entity, targetEntityID).setSamplingRate(DescriptorType::VideoCluster, index, rate);
}

void UnsolicitedResponses::didChangeEntitySensorClusterWithIndex(const Handle& entity, std::uint16_t index,
                                                                 const AVB17221AEMSamplingRate& rate,
                                                                 std::uint64_t targetEntityID) {
  editor(entity, targetEntityID).setSamplingRate(DescriptorType::SensorCluster, index, rate);
}

void UnsolicitedResponses::didChangeEntityClockDomainWithIndex(const Handle& entity, std::uint16_t index,
                                                               std::uint16_t clockSourceIndex,
                                                               std::uint64_t targetEntityID) {
  editor(entity, targetEntityID).setClockSource(index, clockSourceIndex);
}

void UnsolicitedResponses::didChangeEntityControlWithIndex(const Handle& entity, std::uint16_t index, ByteView values,
                                                           std::uint64_t targetEntityID) {
  // The bytes are passed on undecoded; they are the control's current values in wire form, as
  // setControlValues expects them.
  editor(entity, targetEntityID).setControlValues(index, values);
}

}  // namespace kelvane
