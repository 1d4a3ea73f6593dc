// The commands that involve virtual streams: configuration, stream format, starting, stopping and stream information.

#include <tuple>

#include "kelvane/model/topology/stream.h"
#include "kelvane/platform/log.h"
#include "kelvane/virtual/internal/aem_handling.h"

namespace kelvane {
namespace {

using aem::Command;
using aem::Permission;
using enum StreamDirection;

template <aem::Payload T, class Action>
aem::Response withStream(const AVBVirtualEntity& entity, const Command& command, Permission permission, Action action) {
  return aem::withDescriptor<T, AVB17221AEMStream>(entity, command, permission,
                                                   {DescriptorType::StreamInput, DescriptorType::StreamOutput}, action);
}

StreamDirection directionOf(const AVB17221AEMStream& stream) {
  return stream.descriptorType() == DescriptorType::StreamInput ? Input : Output;
}

StreamRegistry::Stream virtualStreamOf(StreamRegistry& streams, const AVB17221AEMStream& stream) {
  return streams.find(directionOf(stream), stream.descriptorIndex());
}

std::uint64_t formatOf(const AVB17221AEMStream& stream) {
  const auto format = stream.currentFormat();
  return format ? format->streamFormat() : 0;
}

// Says so in the log, since the answer does not name the stream.
bool isRunning(const StreamRegistry::Stream& stream, StreamDirection direction) {
  if (!stream || !stream->connected() || stream->streamingWait()) return false;
  logDefault("%s stream 0x%04x is running, connected %u streamingWait %u", direction == Input ? "Input" : "Output",
             unsigned{stream->uniqueID()}, unsigned{stream->connected()}, unsigned{stream->streamingWait()});
  return true;
}

bool anyIsRunning(StreamRegistry& streams, StreamDirection direction) {
  return std::ranges::any_of(streams.all(direction), [&](const auto& stream) { return isRunning(stream, direction); });
}

AECPStatus setStreaming(StreamRegistry& streams, const AVB17221AEMStream& descriptor, bool streaming) {
  const auto stream = streams.findOrCreate(directionOf(descriptor), descriptor.descriptorIndex());
  if (!stream) return AECPStatus::EntityMisbehaving;
  stream->setStreamingWait(!streaming);
  streaming ? stream->startStream() : stream->stopStream();
  return AECPStatus::Success;
}

void describe(const AVBVirtualStream& stream, aem::StreamInfo& info) {
  using aem::StreamInfo;
  info.flags |= std::to_underlying(stream.acmpFlags()) | StreamInfo::kStreamIDValid | StreamInfo::kVLANIDValid;
  info.streamID = stream.streamID();
  info.vlanID = stream.vlanID();
  if (stream.streamingWait()) info.flags |= StreamInfo::kStreamingWait;
  if (stream.connected()) info.flags |= StreamInfo::kConnected;
  if (const auto address = stream.destinationMAC()) {
    info.flags |= StreamInfo::kDestinationMACValid;
    info.destinationMAC = *address;
  }
  if (const auto attribute = stream.receivedTalkerAttribute()) {
    info.flags |= StreamInfo::kAccumulatedLatencyValid | StreamInfo::kFailureValid;
    info.accumulatedLatency = attribute->accumulatedLatency();
    info.failureCode = attribute->failureCode();
    info.failureBridgeID = attribute->failureBridgeID();
  }
}

}  // namespace

// Configuration

aem::Response AVBVirtualEntity::handleSetConfigurationCommand(const Command& command, const AECPService& service) {
  const LogActivity activity("AECP_SetConfiguration");
  return aem::withPayload<aem::Configuration>(*this, command, Permission::AfterLookup, [&](auto& request) {
    const std::uint16_t index = request.configurationIndex;
    if (!entityModel_->objectOfType(DescriptorType::Configuration, index, 0)) {
      return aem::respond(command, AECPStatus::NoSuchDescriptor);
    }
    if (!aem::isPermitted(*this, command)) return aem::respond(command, AECPStatus::EntityAcquired);
    const bool listening = anyIsRunning(state_->streams, Input);
    const bool talking = anyIsRunning(state_->streams, Output);
    if (listening || talking) return aem::respond(command, AECPStatus::StreamIsRunning);

    const InProgressGuard inProgress(*this, command, service);
    const AECPStatus status = setConfigurationTo(index);
    if (status == AECPStatus::Success) {
      entityModel_->setCurrentConfiguration(index);
      state_->acmp.disconnectMissingStreams();
    }
    request.configurationIndex = entityModel_->currentConfiguration();
    return aem::respond(command, status, request);
  });
}

aem::Response AVBVirtualEntity::handleGetConfigurationCommand(const Command& command) {
  return aem::respond(command, AECPStatus::Success, aem::Configuration{entityModel_->currentConfiguration()});
}

AECPStatus AVBVirtualEntity::setConfigurationTo(std::uint16_t) { return AECPStatus::NotSupported; }

// Format

aem::Response AVBVirtualEntity::handleSetStreamFormatCommand(const Command& command, const AECPService& service) {
  return withStream<aem::Format>(*this, command, Permission::AfterLookup, [&](auto& request, auto& stream) {
    if (isRunning(virtualStreamOf(state_->streams, stream), directionOf(stream))) {
      return aem::respond(command, AECPStatus::StreamIsRunning);
    }
    const InProgressGuard inProgress(*this, command, service);
    const auto format = AVB17221AEMStreamFormat::streamFormatWithFormat(request.format);
    const AECPStatus status = format ? setStream(stream, *format) : AECPStatus::BadArguments;
    if (status == AECPStatus::Success) stream.setCurrentFormat(*format);
    return aem::respond(command, status, aem::Format{request.target, formatOf(stream)});
  });
}

aem::Response AVBVirtualEntity::handleGetStreamFormatCommand(const Command& command) {
  return withStream<aem::Target>(*this, command, Permission::NotNeeded, [&](auto target, auto& stream) {
    return aem::respond(command, AECPStatus::Success, aem::Format{target, formatOf(stream)});
  });
}

AECPStatus AVBVirtualEntity::setStream(AVB17221AEMStream& stream, const AVB17221AEMStreamFormat& format) {
  if (std::ranges::none_of(stream.formats(), [&](const auto& offered) { return *offered == format; })) {
    return AECPStatus::BadArguments;
  }
  const auto media = virtualStreamOf(state_->streams, stream);
  return !media || media->setStreamFormat(format) ? AECPStatus::Success : AECPStatus::EntityMisbehaving;
}

// Starting and stopping

aem::Response AVBVirtualEntity::handleStartStreamingCommand(const Command& command) {
  return withStream<aem::Target>(*this, command, Permission::BeforeLookup,
                                 [&](auto, auto& stream) { return aem::respond(command, startStream(stream)); });
}

aem::Response AVBVirtualEntity::handleStopStreamingCommand(const Command& command, const AECPService& service) {
  return withStream<aem::Target>(*this, command, Permission::BeforeLookup, [&](auto, auto& stream) -> Response {
    auto ticket = state_->stops.admit();
    if (!ticket) return std::nullopt;

    state_->streamStopQueue.async(weakly([this, command, service, stream = sharedSelf(&stream), ticket] {
      auto inProgress = std::make_unique<InProgressGuard>(*this, command, service);
      const auto response = responseTo(command, stopStream(*stream));

      // From the aecp queue, so that it cannot overtake the IN_PROGRESS that this handler returns.
      state_->aecpQueue.async([response, service, ticket, inProgress = std::move(inProgress)] {
        inProgress->finish();
        std::ignore = service->sendResponse(response, response.sourceMAC());
      });
    }));
    return responseTo(command, AECPStatus::InProgress);
  });
}

AECPStatus AVBVirtualEntity::startStream(AVB17221AEMStream& stream) {
  return setStreaming(state_->streams, stream, true);
}

AECPStatus AVBVirtualEntity::stopStream(AVB17221AEMStream& stream) {
  return setStreaming(state_->streams, stream, false);
}

// NOLINTNEXTLINE(bugprone-virtual-near-miss): a getter, not the setter.
aem::Response AVBVirtualEntity::handleGetStreamInfoCommand(const Command& command) {
  return withStream<aem::Target>(*this, command, Permission::NotNeeded, [&](auto target, auto& stream) {
    aem::StreamInfo info{target, aem::StreamInfo::kFormatValid, formatOf(stream)};
    if (const auto media = virtualStreamOf(state_->streams, stream)) describe(*media, info);
    return aem::respond(command, AECPStatus::Success, info);
  });
}

}  // namespace kelvane
