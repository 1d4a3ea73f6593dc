#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "kelvane/controller/model_editor.h"
#include "kelvane/protocol/aecp_message.h"
#include "kelvane/protocol/control_interface.h"

namespace kelvane {

/// The AEM commands that a controller sends to one entity, whose cached model they keep up to date. A subclass says
/// which model that is and how a command gets to the entity.
///
/// Each operation returns at once, on any thread. True means that `handler`, which may be empty, will be called exactly
/// once, on the AECP service's callbacks queue: with an error of code 0 and the response, or with the reason for there
/// being none and the command. False means that nothing was sent, and it will not be called.
///
/// A change that the entity accepts is in the model before `handler` runs. Indexes are those of the configuration that
/// is current at the call; a command for an object that the model lacks is sent all the same.
class AEMCommands {
 public:
  using Handler = CompletionHandler<AVB17221AECPAEMMessage>;

  virtual ~AEMCommands() = default;

  bool acquireEntityObjectOfType(DescriptorType type, std::uint16_t index, std::uint32_t flags, Handler handler);
  bool entityAvailableWithCompletionHandler(Handler handler);
  bool registerForUnsolicitedNotificationsWithCompletionHandler(Handler handler);
  bool deregisterForUnsolicitedNotificationsWithCompletionHandler(Handler handler);

  bool setConfiguration(std::uint16_t index, Handler handler);

  /// Sends as many whole characters of `name` as fit in 64 bytes. False unless the object is the ENTITY, or is in the
  /// model and can have a name.
  bool setObjectOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration, std::string_view name,
                       std::uint16_t nameIndex, Handler handler);

  bool startInputStreamWithIndex(std::uint16_t index, Handler handler);
  bool startOutputStreamWithIndex(std::uint16_t index, Handler handler);
  bool stopInputStreamWithIndex(std::uint16_t index, Handler handler);
  bool stopOutputStreamWithIndex(std::uint16_t index, Handler handler);
  bool getInputStreamInfoWithIndex(std::uint16_t index, Handler handler);
  bool getOutputStreamInfoWithIndex(std::uint16_t index, Handler handler);

  /// Set the stream's format. None is sent as 0.
  bool setInputStreamWithIndex(std::uint16_t index, const std::shared_ptr<const AVB17221AEMStreamFormat>& format,
                               Handler handler);
  bool setOutputStreamWithIndex(std::uint16_t index, const std::shared_ptr<const AVB17221AEMStreamFormat>& format,
                                Handler handler);

  bool setAudioUnitWithIndex(std::uint16_t index, const AVB17221AEMSamplingRate& samplingRate, Handler handler);
  bool setVideoClusterWithIndex(std::uint16_t index, const AVB17221AEMSamplingRate& frameRate, Handler handler);
  bool setVideoClusterWithIndex(std::uint16_t index, const AVB17221AEMVideoFormatSpecific& formatSpecific,
                                const AVB17221AEMVideoAspectRatio& aspectRatio, const AVB17221AEMVideoSize& size,
                                std::uint16_t colorSpace, Handler handler);
  bool setClockDomainWithIndex(std::uint16_t index, std::uint16_t clockSourceIndex, Handler handler);

  /// `index` is that of the identify control.
  bool setIdentifyWithIndex(std::uint16_t index, bool enabled, Handler handler);

  /// `values` are in their wire form. Both of these store the values that the entity answers with.
  bool setControlWithIndex(std::uint16_t index, ByteView values, Handler handler);
  bool getControlWithIndex(std::uint16_t index, Handler handler);

  bool startOperation(std::uint16_t operationType, DescriptorType type, std::uint16_t index, Handler handler);
  bool getCountersOfObjectWithType(DescriptorType type, std::uint16_t index, Handler handler);

 protected:
  /// The model that a command given now will update; null if there is none.
  virtual std::shared_ptr<AVB17221AEMEntity> commandedModel() const = 0;

  /// Addresses a command and sends it, with the promise about `handler` made above.
  virtual bool sendAEMCommand(AEMCommandType type, Bytes payload, Handler handler) = 0;

 private:
  /// What follows from a command's success, given the payload of its response.
  using Effect = std::function<void(const ModelEditor& model, ByteView response)>;

  bool change(AEMCommandType command, Bytes payload, Handler handler, Effect effect);
  bool sendAbout(AEMCommandType command, DescriptorType type, std::uint16_t index, Handler handler);
  bool setSamplingRate(DescriptorType type, std::uint16_t index, const AVB17221AEMSamplingRate& rate, Handler handler);
  bool setStreamFormat(DescriptorType type, std::uint16_t index,
                       const std::shared_ptr<const AVB17221AEMStreamFormat>& format, Handler handler);
  bool exchangeControlValues(AEMCommandType command, std::uint16_t index, ByteView values, Handler handler);
};

}  // namespace kelvane
