#pragma once

#include <cstdint>
#include <memory>

#include "kelvane/controller/avdecc_entity.h"

namespace kelvane {

/// The half of `AVBAVDECCController` that hears entities speak unasked: a handler for each kind of unsolicited AEM
/// response, and the hooks that those call. A subclass of the controller may replace any of them.
///
/// All run on the controller's entity-table queue, in the order in which the responses arrived. `targetEntityID` is
/// that of the response, and so names the entity that sent it.
class UnsolicitedResponses {
 public:
  using Handle = std::shared_ptr<AVBAVDECCEntity>;
  using Response = AVB17221AECPAEMMessage;

  virtual ~UnsolicitedResponses() = default;

  virtual std::uint64_t controllerEntityID() const = 0;

 protected:
  /// Calls the handler for the response's command type, if IEEE 1722.1 has such a command.
  void dispatchUnsolicitedResponse(const Response& response, const Handle& entity);

  /// The model in which a change reported by `targetEntityID` is recorded, or null: here the handle's cached model, if
  /// that has this entity ID.
  virtual std::shared_ptr<AVB17221AEMEntity> modelOfSender(const Handle& entity, std::uint64_t targetEntityID) const;

  /// The entity has a new owner, or with the RELEASE flag none. Here that is recorded in the handle.
  virtual void didAcquireEntity(const Handle& entity, std::uint32_t flags, std::uint64_t ownerEntityID,
                                std::uint64_t targetEntityID);

  // The entity has changed. Here the change is recorded in `modelOfSender`. A format is null if no class fits it, and a
  // name absent if it is not UTF-8.
  virtual void didChangeEntityToConfiguration(const Handle& entity, std::uint16_t configuration,
                                              std::uint64_t targetEntityID);
  virtual void didChangeEntityToStreamFormat(const Handle& entity, DescriptorType type, std::uint16_t index,
                                             const std::shared_ptr<const AVB17221AEMStreamFormat>& format,
                                             std::uint64_t targetEntityID);
  virtual void didChangeEntityToVideoFormat(const Handle& entity, std::uint16_t index,
                                            const AVB17221AEMVideoFormatSpecific& formatSpecific,
                                            const AVB17221AEMVideoAspectRatio& aspectRatio, std::uint16_t colorSpace,
                                            const AVB17221AEMVideoSize& frameSize, std::uint64_t targetEntityID);
  virtual void didChangeEntityToName(const Handle& entity, DescriptorType type, std::uint16_t index,
                                     std::uint16_t configuration, std::uint16_t nameIndex, const OptionalString& name,
                                     std::uint64_t targetEntityID);
  virtual void didChangeEntityToAssociationID(const Handle& entity, std::uint64_t associationID,
                                              std::uint64_t targetEntityID);
  virtual void didChangeEntityAudioUnitWithIndex(const Handle& entity, std::uint16_t index,
                                                 const AVB17221AEMSamplingRate& rate, std::uint64_t targetEntityID);
  virtual void didChangeEntityVideoClusterWithIndex(const Handle& entity, std::uint16_t index,
                                                    const AVB17221AEMSamplingRate& rate, std::uint64_t targetEntityID);
  virtual void didChangeEntitySensorClusterWithIndex(const Handle& entity, std::uint16_t index,
                                                     const AVB17221AEMSamplingRate& rate, std::uint64_t targetEntityID);
  virtual void didChangeEntityClockDomainWithIndex(const Handle& entity, std::uint16_t index,
                                                   std::uint16_t clockSourceIndex, std::uint64_t targetEntityID);
  virtual void didChangeEntityControlWithIndex(const Handle& entity, std::uint16_t index, ByteView values,
                                               std::uint64_t targetEntityID);

  // The entity asks its controller to make a change, with the same arguments. Here nothing is done about it.
  virtual void controllerRequestToChangeEntityToConfiguration(const Handle&, std::uint16_t, std::uint64_t) {}
  virtual void controllerRequestToChangeEntityToStreamFormat(const Handle&, DescriptorType, std::uint16_t,
                                                             const std::shared_ptr<const AVB17221AEMStreamFormat>&,
                                                             std::uint64_t) {}
  virtual void controllerRequestToChangeEntityToVideoFormat(const Handle&, std::uint16_t,
                                                            const AVB17221AEMVideoFormatSpecific&,
                                                            const AVB17221AEMVideoAspectRatio&, std::uint16_t,
                                                            const AVB17221AEMVideoSize&, std::uint64_t) {}
  virtual void controllerRequestToChangeEntityToName(const Handle&, DescriptorType, std::uint16_t, std::uint16_t,
                                                     std::uint16_t, const OptionalString&, std::uint64_t) {}
  virtual void controllerRequestToChangeEntityToAssociationID(const Handle&, std::uint64_t, std::uint64_t) {}
  virtual void controllerRequestToChangeEntityAudioUnitWithIndex(const Handle&, std::uint16_t,
                                                                 const AVB17221AEMSamplingRate&, std::uint64_t) {}
  virtual void controllerRequestToChangeEntityVideoClusterWithIndex(const Handle&, std::uint16_t,
                                                                    const AVB17221AEMSamplingRate&, std::uint64_t) {}
  virtual void controllerRequestToChangeEntitySensorClusterWithIndex(const Handle&, std::uint16_t,
                                                                     const AVB17221AEMSamplingRate&, std::uint64_t) {}
  virtual void controllerRequestToChangeEntityClockDomainWithIndex(const Handle&, std::uint16_t, std::uint16_t,
                                                                   std::uint64_t) {}
  virtual void controllerRequestToChangeEntityControlWithIndex(const Handle&, std::uint16_t, ByteView, std::uint64_t) {}

  // These decode a response and call its hook. False, and no hook, if it is too short, is about another type of
  // descriptor, or has a status other than SUCCESS. SET_STREAM_INFO has no hook.
  virtual bool handleAcquireEntityUnsolicitedResponse(const Response& response, const Handle& entity);
  virtual bool handleSetConfigurationUnsolicitedResponse(const Response& response, const Handle& entity);
  virtual bool handleSetStreamFormatUnsolicitedResponse(const Response& response, const Handle& entity);
  virtual bool handleSetVideoFormatUnsolicitedResponse(const Response& response, const Handle& entity);
  virtual bool handleSetStreamInfoUnsolicitedResponse(const Response& response, const Handle& entity);
  virtual bool handleSetNameUnsolicitedResponse(const Response& response, const Handle& entity);
  virtual bool handleSetAssociationIDUnsolicitedResponse(const Response& response, const Handle& entity);
  virtual bool handleSetSamplingRateUnsolicitedResponse(const Response& response, const Handle& entity);
  virtual bool handleSetClockSourceUnsolicitedResponse(const Response& response, const Handle& entity);
  virtual bool handleSetControlUnsolicitedResponse(const Response& response, const Handle& entity);
  virtual bool handleGetControlUnsolicitedResponse(const Response& response, const Handle& entity);

  // These are there to be replaced.
  virtual bool handleSetSensorFormatUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleIncrementControlUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleDecrementControlUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleSetSignalSelectorUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleSetMixerUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleSetMatrixUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleStartStreamingUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleStopStreamingUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleIdentifyUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleGetAVBInfoUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleGetASPathUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleRebootUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleAddAudioMappingUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleRemoveAudioMappingUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleAddVideoMappingUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleRemoveVideoMappingUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleAddSensorMappingUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleRemoveSensorMappingUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleOperationStatusUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleSetMemoryObjectLengthUnsolicitedResponse(const Response&, const Handle&) { return true; }
  virtual bool handleSetStreamBackupUnsolicitedResponse(const Response&, const Handle&) { return true; }

  /// Every other command type.
  virtual bool handleUnexpectedUnsolicitedResponse(const Response&, const Handle&) { return true; }

 private:
  ModelEditor editor(const Handle& entity, std::uint64_t targetEntityID) const {
    return ModelEditor(modelOfSender(entity, targetEntityID));
  }
};

}  // namespace kelvane
