/*
 * Turns calls into the payloads of AEM commands and hands them to `sendAEMCommand`, which a
 * subclass supplies. Requests such as starting a stream or reading counters pass the caller's
 * handler straight on. Those that alter the cached model go through `change`, which wraps the
 * handler in a completion: on success an effect edits the model, and then the handler runs. Most
 * effects store what was sent, but control values are taken from the response. Effects run after
 * the call has returned, so they hold copies of what they use.
 */
#include "kelvane/controller/aem_commands.h"

#include <string>
#include <utility>

#include "kelvane/controller/completion.h"
#include "kelvane/platform/log.h"
#include "kelvane/protocol/aem_payloads.h"

namespace kelvane {
namespace {

using Command = AEMCommandType;

constexpr std::uint8_t kIdentifyOn = 0xFF;
constexpr std::uint8_t kIdentifyOff = 0x00;

}  // namespace

// The model is picked when the command is given, so the edit goes to that one even if
// `commandedModel` would return another by the time of the answer. If sending returns false,
// neither the effect nor the handler runs.
bool AEMCommands::change(Command command, Bytes payload, Handler handler, Effect effect) {
  auto completion = [model = ModelEditor(commandedModel()), effect = std::move(effect), handler = std::move(handler)](
                        const std::optional<Error>& error, const AVB17221AECPAEMMessage& message) {
    // The effect comes first, so that a handler which reads the model finds the change in it.
    // Without success the model stays as it was, and the handler is still told.
    if (succeeded(error, message)) effect(model, message.commandSpecificData());
    if (handler) handler(error, message);
  };
  return sendAEMCommand(command, std::move(payload), std::move(completion));
}

// For commands whose payload is just a descriptor's type and index. The handler is not wrapped, so
// an answer such as stream info or counters reaches the caller but not the model.
bool AEMCommands::sendAbout(Command command, DescriptorType type, std::uint16_t index, Handler handler) {
  return sendAEMCommand(command, aem::encode(aem::Target{type, index}), std::move(handler));
}

// `flags` go out as given. Success leaves the model alone, so anything worth keeping from the
// response is up to the handler.
bool AEMCommands::acquireEntityObjectOfType(DescriptorType type, std::uint16_t index, std::uint32_t flags,
                                            Handler handler) {
  return sendAEMCommand(Command::AcquireEntity, aem::encode(aem::Acquire{.flags = flags, .target = {type, index}}),
                        std::move(handler));
}

bool AEMCommands::entityAvailableWithCompletionHandler(Handler handler) {
  return sendAEMCommand(Command::EntityAvailable, {}, std::move(handler));
}

bool AEMCommands::registerForUnsolicitedNotificationsWithCompletionHandler(Handler handler) {
  return sendAEMCommand(Command::RegisterUnsolicitedNotification, {}, std::move(handler));
}

bool AEMCommands::deregisterForUnsolicitedNotificationsWithCompletionHandler(Handler handler) {
  return sendAEMCommand(Command::DeregisterUnsolicitedNotification, {}, std::move(handler));
}

bool AEMCommands::setConfiguration(std::uint16_t index, Handler handler) {
  return change(Command::SetConfiguration, aem::encode(aem::Configuration{index}), std::move(handler),
                [=](const ModelEditor& model, ByteView) { model.setConfiguration(index); });
}

bool AEMCommands::setObjectOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                                  std::string_view name, std::uint16_t nameIndex, Handler handler) {
  // The entity itself skips the lookup, so it can be renamed whatever objects the model holds.
  if (type != DescriptorType::Entity && !ModelEditor(commandedModel()).hasNamedObject(type, index, configuration)) {
    return false;
  }
  // One cut copy serves both the payload and the model, so the two agree. It has to be a string of
  // its own, since `name` is a view whose text may be gone when the response comes. The cut falls
  // between characters: 63 ASCII letters and a two-byte character make 65 bytes, of which the
  // first 63 are sent.
  const std::string sent(cutUTF8(name, kDescriptorTextLength));
  // The payload takes the name index before the configuration, and `setName` takes them the other
  // way round. Both are 16-bit numbers, so the compiler would not notice a swap.
  return change(
      Command::SetName, aem::encode(aem::Name{{{type, index}, nameIndex, configuration}, sent}), std::move(handler),
      [=](const ModelEditor& model, ByteView) { model.setName(type, index, configuration, nameIndex, sent); });
}

// Inputs and outputs are numbered separately: the descriptor type is what tells input 0 from
// output 0.
bool AEMCommands::startInputStreamWithIndex(std::uint16_t index, Handler handler) {
  return sendAbout(Command::StartStreaming, DescriptorType::StreamInput, index, std::move(handler));
}

bool AEMCommands::startOutputStreamWithIndex(std::uint16_t index, Handler handler) {
  return sendAbout(Command::StartStreaming, DescriptorType::StreamOutput, index, std::move(handler));
}

bool AEMCommands::stopInputStreamWithIndex(std::uint16_t index, Handler handler) {
  return sendAbout(Command::StopStreaming, DescriptorType::StreamInput, index, std::move(handler));
}

bool AEMCommands::stopOutputStreamWithIndex(std::uint16_t index, Handler handler) {
  return sendAbout(Command::StopStreaming, DescriptorType::StreamOutput, index, std::move(handler));
}

bool AEMCommands::getInputStreamInfoWithIndex(std::uint16_t index, Handler handler) {
  return sendAbout(Command::GetStreamInfo, DescriptorType::StreamInput, index, std::move(handler));
}

bool AEMCommands::getOutputStreamInfoWithIndex(std::uint16_t index, Handler handler) {
  return sendAbout(Command::GetStreamInfo, DescriptorType::StreamOutput, index, std::move(handler));
}

bool AEMCommands::getCountersOfObjectWithType(DescriptorType type, std::uint16_t index, Handler handler) {
  return sendAbout(Command::GetCounters, type, index, std::move(handler));
}

// Without a format the payload carries 0 and the model is given a null one.
bool AEMCommands::setStreamFormat(DescriptorType type, std::uint16_t index,
                                  const std::shared_ptr<const AVB17221AEMStreamFormat>& format, Handler handler) {
  const auto sent = format ? format->copy() : nullptr;  // The caller may go on changing its own.
  return change(Command::SetStreamFormat, aem::encode(aem::Format{{type, index}, sent ? sent->streamFormat() : 0}),
                std::move(handler),
                [=](const ModelEditor& model, ByteView) { model.setStreamFormat(type, index, sent); });
}

bool AEMCommands::setInputStreamWithIndex(std::uint16_t index,
                                          const std::shared_ptr<const AVB17221AEMStreamFormat>& format,
                                          Handler handler) {
  return setStreamFormat(DescriptorType::StreamInput, index, format, std::move(handler));
}

bool AEMCommands::setOutputStreamWithIndex(std::uint16_t index,
                                           const std::shared_ptr<const AVB17221AEMStreamFormat>& format,
                                           Handler handler) {
  return setStreamFormat(DescriptorType::StreamOutput, index, format, std::move(handler));
}

// `rate` is a reference, but `[=]` copies the object behind it, so the effect does not need the
// caller's to last. The payload has only its number, while the model gets the object.
bool AEMCommands::setSamplingRate(DescriptorType type, std::uint16_t index, const AVB17221AEMSamplingRate& rate,
                                  Handler handler) {
  return change(Command::SetSamplingRate, aem::encode(aem::SamplingRate{{type, index}, rate.samplingRate()}),
                std::move(handler),
                [=](const ModelEditor& model, ByteView) { model.setSamplingRate(type, index, rate); });
}

bool AEMCommands::setAudioUnitWithIndex(std::uint16_t index, const AVB17221AEMSamplingRate& samplingRate,
                                        Handler handler) {
  return setSamplingRate(DescriptorType::AudioUnit, index, samplingRate, std::move(handler));
}

// A frame rate travels as a sampling rate, with the same command and payload as an audio unit's.
// Only the descriptor type differs.
bool AEMCommands::setVideoClusterWithIndex(std::uint16_t index, const AVB17221AEMSamplingRate& frameRate,
                                           Handler handler) {
  return setSamplingRate(DescriptorType::VideoCluster, index, frameRate, std::move(handler));
}

bool AEMCommands::setVideoClusterWithIndex(std::uint16_t index, const AVB17221AEMVideoFormatSpecific& formatSpecific,
                                           const AVB17221AEMVideoAspectRatio& aspectRatio,
                                           const AVB17221AEMVideoSize& size, std::uint16_t colorSpace,
                                           Handler handler) {
  // The colour space comes before the size in `setVideoFormat` and after it in this method's
  // parameters, so take care when changing either list.
  const aem::VideoFormat payload{.target = {DescriptorType::VideoCluster, index},
                                 .formatSpecific = formatSpecific.formatSpecific(),
                                 .aspectRatio = aspectRatio.aspectRatio(),
                                 .colorSpace = colorSpace,
                                 .frameSize = size.videoSize()};
  return change(Command::SetVideoFormat, aem::encode(payload), std::move(handler),
                [=](const ModelEditor& model, ByteView) {
                  model.setVideoFormat(index, formatSpecific, aspectRatio, colorSpace, size);
                });
}

bool AEMCommands::setClockDomainWithIndex(std::uint16_t index, std::uint16_t clockSourceIndex, Handler handler) {
  const aem::ClockSource payload{{DescriptorType::ClockDomain, index}, clockSourceIndex};
  return change(Command::SetClockSource, aem::encode(payload), std::move(handler),
                [=](const ModelEditor& model, ByteView) { model.setClockSource(index, clockSourceIndex); });
}

// The value is a single byte, 0xFF for true and 0x00 for false. The model gets the byte that was
// sent; the response is not read for it, unlike in `exchangeControlValues`.
bool AEMCommands::setIdentifyWithIndex(std::uint16_t index, bool enabled, Handler handler) {
  const std::uint8_t value = enabled ? kIdentifyOn : kIdentifyOff;
  return change(Command::SetControl, aem::encode(aem::Control{{DescriptorType::Control, index}, {value}}),
                std::move(handler), [=](const ModelEditor& model, ByteView) { model.setIdentify(index, value); });
}

// `values` is only a view, so it is copied into the payload before the call returns. The effect
// keeps nothing but the index.
bool AEMCommands::exchangeControlValues(Command command, std::uint16_t index, ByteView values, Handler handler) {
  return change(command, aem::encode(aem::Control{{DescriptorType::Control, index}, toBytes(values)}),
                std::move(handler), [=](const ModelEditor& model, ByteView response) {
                  // What the entity reports wins over what was asked for: if 10 is sent and the
                  // entity answers 8, the model gets 8. A response that cannot be decoded leaves
                  // the model untouched, though the handler still runs.
                  const auto reported = aem::decode<aem::Control>(response);
                  if (!reported) return;
                  model.setControlValues(index, reported->values);
                  // Comes after the values, so that they are not marked as known before they are
                  // stored.
                  model.markControlValueKnown(index);
                });
}

bool AEMCommands::setControlWithIndex(std::uint16_t index, ByteView values, Handler handler) {
  return exchangeControlValues(Command::SetControl, index, values, std::move(handler));
}

bool AEMCommands::getControlWithIndex(std::uint16_t index, Handler handler) {
  return exchangeControlValues(Command::GetControl, index, {}, std::move(handler));
}

bool AEMCommands::startOperation(std::uint16_t operationType, DescriptorType type, std::uint16_t index,
                                 Handler handler) {
  // This goes through `change` only to have the start logged on success; its effect edits nothing
  // in the model.
  const aem::Operation payload{.target = {type, index}, .operationType = operationType};
  return change(Command::StartOperation, aem::encode(payload), std::move(handler),
                [=](const ModelEditor& model, ByteView response) {
                  ByteReader reader(response);  // The ID counts even if nothing follows it.
                  // The target comes ahead of the operation ID in the response, so the reader
                  // steps over the bytes of its type and index.
                  reader.skip(sizeof type + sizeof index);
                  logDefault(
                      "startOperation:0x%04hx onDescriptorOfType:0x%04hx andIndex:0x%04hx withCompletionHandler: "
                      "Started operation for entity 0x%016" PRIx64 " with operation ID 0x%04hx\n",
                      operationType, std::to_underlying(type), index, model.entityID(), reader.u16());
                });
}

}  // namespace kelvane
