// The choices that a descriptor offers: video and sensor formats, sampling rates and clock sources. A refused change is
// answered with what is in force.

#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/clock_domain.h"
#include "kelvane/model/topology/sensor_cluster.h"
#include "kelvane/model/topology/video_cluster.h"
#include "kelvane/virtual/internal/aem_handling.h"

namespace kelvane {
namespace {

using aem::Command;
using aem::Permission;
using aem::wordOf;

// Reads the settings back from the cluster, not from a request, so the same function answers a
// getter and a refused change. A format, ratio or size that the cluster lacks goes out as 0
// through `wordOf`; the colour space is copied as it is.
aem::VideoFormat videoFormatOf(aem::Target target, const AVB17221AEMVideoCluster& cluster) {
  return {target, wordOf(cluster.currentFormatSpecific()), wordOf(cluster.currentAspectRatio()),
          cluster.currentColorSpace(), wordOf(cluster.currentVideoSize())};
}

// The four settings change together or not at all. They are compared with the cluster's own lists
// first, then the hook is asked, and the model is written last, so a refusal at either stage
// leaves the old format for the caller to report.
AECPStatus changeVideoFormat(AVBVirtualEntity& entity, AVB17221AEMVideoCluster& cluster,
                             const aem::VideoFormat& request) {
  const AVB17221AEMVideoFormatSpecific formatSpecific(request.formatSpecific);
  const AVB17221AEMVideoAspectRatio aspectRatio(request.aspectRatio);
  const AVB17221AEMVideoSize size(request.frameSize);
  // One unlisted value refuses the whole request: a listed size with an unlisted colour space
  // gives BadArguments, and the hook never hears of it.
  if (!cluster.formatSpecifics().contains(formatSpecific) || !cluster.aspectRatios().contains(aspectRatio) ||
      !cluster.colorSpaces().contains(request.colorSpace) || !cluster.videoSizes().contains(size)) {
    return AECPStatus::BadArguments;
  }
  const AECPStatus status =
      entity.setVideoClusterFormatSpecific(cluster, formatSpecific, aspectRatio, request.colorSpace, size);
  // Storing the values before the hook agrees would make the answer claim a format that the entity
  // had refused.
  if (status == AECPStatus::Success) {
    cluster.setCurrentFormatSpecific(formatSpecific);
    cluster.setCurrentAspectRatio(aspectRatio);
    cluster.setCurrentColorSpace(request.colorSpace);
    cluster.setCurrentVideoSize(size);
  }
  return status;
}

// Answers with `action(payload, descriptor, hook)`, for whichever of the three kinds with a rate the command names.
template <aem::Payload T, class Action>
aem::Response withRatedDescriptor(const AVBVirtualEntity& entity, const Command& command, Permission permission,
                                  Action action) {
  // `Object` is deduced from the hook's first parameter, so choosing a hook also chooses the class
  // that the descriptor is looked up as. The descriptor type is passed separately and has to match
  // that class.
  const auto as = [&]<class Object>(DescriptorType type,
                                    AECPStatus (AVBVirtualEntity::*hook)(Object&, const AVB17221AEMSamplingRate&)) {
    return aem::withDescriptor<T, Object>(entity, command, permission, {type},
                                          [&](T& payload, Object& object) { return action(payload, object, hook); });
  };
  // The type has to be known before `T` can be decoded for the right class, so it is read from a
  // padded copy. A command that is too short still gets through this switch, and `withPayload`
  // then refuses it with BadArguments.
  switch (const DescriptorType type = aem::decodePadded<aem::Target>(command).type) {
    case DescriptorType::VideoCluster:
      return as(type, &AVBVirtualEntity::setVideoClusterSamplingRate);
    case DescriptorType::SensorCluster:
      return as(type, &AVBVirtualEntity::setSensorCluster);
    default:  // Refuses the other types, too.
      // With AudioUnit as the one type allowed, a command that names a clock domain, say, ends in
      // `withDescriptor` as BadArguments, unless its controller is refused first.
      return as(DescriptorType::AudioUnit, &AVBVirtualEntity::setAudioUnit);
  }
}

// Naming the template argument lets `currentSamplingRate()` return a plain rate as well as an
// optional one; deduction would accept only the optional.
aem::SamplingRate samplingRateOf(aem::Target target, const auto& object) {
  return {target, wordOf<AVB17221AEMSamplingRate>(object.currentSamplingRate())};
}

}  // namespace

// Formats

aem::Response AVBVirtualEntity::handleSetVideoFormatCommand(const Command& command) {
  // The order of refusals is visible to peers: a short payload, then a controller that may not
  // change the entity, then a wrong type, then a missing descriptor.
  return aem::withDescriptor<aem::VideoFormat, AVB17221AEMVideoCluster>(
      *this, command, Permission::BeforeLookup, {DescriptorType::VideoCluster}, [&](auto& request, auto& cluster) {
        // Has to run before the answer is built, because `videoFormatOf` reads the cluster: the
        // new format after a success, the old one otherwise.
        const AECPStatus status = changeVideoFormat(*this, cluster, request);
        return aem::respond(command, status, videoFormatOf(request.target, cluster));
      });
}

aem::Response AVBVirtualEntity::handleGetVideoFormatCommand(const Command& command) {
  // Permission is not tested, so a controller that may not change the format can still read it.
  return aem::withDescriptor<aem::Target, AVB17221AEMVideoCluster>(
      *this, command, Permission::NotNeeded, {DescriptorType::VideoCluster}, [&](auto target, auto& cluster) {
        return aem::respond(command, AECPStatus::Success, videoFormatOf(target, cluster));
      });
}

// NOLINTNEXTLINE(bugprone-virtual-near-miss): a getter, not the setter.
aem::Response AVBVirtualEntity::handleGetSensorFormatCommand(const Command& command) {
  return aem::withDescriptor<aem::Target, AVB17221AEMSensorCluster>(
      *this, command, Permission::NotNeeded, {DescriptorType::SensorCluster}, [&](auto target, auto& cluster) {
        return aem::respond(command, AECPStatus::Success, aem::Format{target, wordOf(cluster.currentSensorFormat())});
      });
}

// Accepts nothing: a request that passes the list checks is answered NotSupported, with the format
// in force, and the cluster stays as it was.
AECPStatus AVBVirtualEntity::setVideoClusterFormatSpecific(AVB17221AEMVideoCluster&,
                                                           const AVB17221AEMVideoFormatSpecific&,
                                                           const AVB17221AEMVideoAspectRatio&, std::uint16_t,
                                                           const AVB17221AEMVideoSize&) {
  return AECPStatus::NotSupported;
}

// Sampling rates

aem::Response AVBVirtualEntity::handleSetSamplingRateCommand(const Command& command) {
  return withRatedDescriptor<aem::SamplingRate>(
      *this, command, Permission::BeforeLookup, [&](auto& request, auto& object, auto hook) {
        const AVB17221AEMSamplingRate rate(request.samplingRate);
        // The hook is asked only about a rate that the descriptor lists; an unlisted one is
        // BadArguments without a call.
        const auto status =
            object.samplingRates().contains(rate) ? (this->*hook)(object, rate) : AECPStatus::BadArguments;
        // Precedes the answer, which reports the descriptor's rate. If 48 kHz is in force and the
        // hook refuses a listed 96 kHz, the answer carries the hook's status and 48 kHz.
        if (status == AECPStatus::Success) object.setCurrentSamplingRate(rate);
        return aem::respond(command, status, samplingRateOf(request.target, object));
      });
}

aem::Response AVBVirtualEntity::handleGetSamplingRateCommand(const Command& command) {
  // Goes through the same dispatch as the setter, so both take the same descriptor types; the hook
  // that comes with it is ignored.
  return withRatedDescriptor<aem::Target>(*this, command, Permission::NotNeeded, [&](auto target, auto& object, auto) {
    return aem::respond(command, AECPStatus::Success, samplingRateOf(target, object));
  });
}

// As with the other rate hooks here, NotSupported leaves the current rate untouched.
AECPStatus AVBVirtualEntity::setAudioUnit(AVB17221AEMAudioUnit&, const AVB17221AEMSamplingRate&) {
  return AECPStatus::NotSupported;
}

AECPStatus AVBVirtualEntity::setVideoClusterSamplingRate(AVB17221AEMVideoCluster&, const AVB17221AEMSamplingRate&) {
  return AECPStatus::NotSupported;
}

AECPStatus AVBVirtualEntity::setSensorCluster(AVB17221AEMSensorCluster&, const AVB17221AEMSamplingRate&) {
  return AECPStatus::NotSupported;
}

// Clock sources

aem::Response AVBVirtualEntity::handleSetClockSourceCommand(const Command& command) {
  return aem::withDescriptor<aem::ClockSource, AVB17221AEMClockDomain>(
      *this, command, Permission::BeforeLookup, {DescriptorType::ClockDomain}, [&](auto& request, auto& domain) {
        // Kept in a local because the request is reused as the answer and its index is overwritten
        // below.
        const std::uint16_t source = request.clockSourceIndex;
        const auto status =
            domain.clockSources().contains(source) ? setClockDomain(domain, source) : AECPStatus::BadArguments;
        if (status == AECPStatus::Success) domain.setClockSourceIndex(source);
        // Reports the index in force. If source 1 is current and a request for source 3 is
        // refused, the answer says 1; after a success it says 3.
        request.clockSourceIndex = domain.clockSourceIndex();
        return aem::respond(command, status, request);
      });
}

aem::Response AVBVirtualEntity::handleGetClockSourceCommand(const Command& command) {
  return aem::withDescriptor<aem::Target, AVB17221AEMClockDomain>(
      *this, command, Permission::NotNeeded, {DescriptorType::ClockDomain}, [&](auto, auto& domain) {
        // The command carries a target but need not carry an index, so it is padded to the size of
        // the answer. This keeps the target as received, and the index is filled in next.
        auto result = aem::decodePadded<aem::ClockSource>(command);
        result.clockSourceIndex = domain.clockSourceIndex();
        return aem::respond(command, AECPStatus::Success, result);
      });
}

AECPStatus AVBVirtualEntity::setClockDomain(AVB17221AEMClockDomain&, std::uint16_t) { return AECPStatus::NotSupported; }

}  // namespace kelvane
