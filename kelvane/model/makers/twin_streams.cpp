// The local model maker's streams: their formats in the first pass, and their current ones in the second.

#include <map>

#include "kelvane/model/formats/aaf_stream_format.h"
#include "kelvane/model/formats/iec61883_stream_format.h"
#include "kelvane/model/makers/internal/twin_support.h"
#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/platform/log.h"

namespace kelvane {

using namespace twin;
using Maker = AVB17221AEMLocalModelMaker;

namespace {

using Format = AVB17221AEMStream::Format;

/// A copy that means its channel count exactly, not as a maximum.
Format withoutUpTo(const AVB17221AEMStreamFormat& format) {
  // The flag is cleared on a copy, so the remote model's own format keeps it. Formats of other
  // classes come back as plain copies.
  auto copy = format.copy();
  if (auto* iec61883 = dynamic_cast<AVB17221AEM618836StreamFormat*>(copy.get())) iec61883->setUpTo(false);
  if (auto* aaf = dynamic_cast<AVB17221AEMAAFStreamFormat*>(copy.get())) aaf->setUpTo(false);
  return copy;
}

bool holds(const std::vector<Format>& formats, const AVB17221AEMStreamFormat& format) {
  // Formats are compared by value, since each copy is a new object and its pointer would match
  // nothing.
  return std::ranges::any_of(formats, [&](const Format& held) { return held->isEqual(format); });
}

/// By stream index, the rate of the first audio unit that maps the stream.
std::map<std::uint16_t, AVB17221AEMSamplingRate> ratesOfStreams(const AVB17221AEMConfiguration& configuration,
                                                                Direction direction) {
  std::map<std::uint16_t, AVB17221AEMSamplingRate> rates;
  for (const auto& unit : configuration.audioUnits()) {
    for (const auto& port : direction.ports(*unit)) {
      for (const auto& entry : staticMappingsOf(*port)) {
        // try_emplace leaves an existing entry alone, which is what makes the first unit win when
        // several map the same stream.
        rates.try_emplace(entry.streamIndex(), unit->currentSamplingRate());
      }
    }
  }
  return rates;
}

/// The first of the audio formats at `rate` that have the most channels, or null.
Format widestFormat(const AVB17221AEMStream& stream, const AVB17221AEMSamplingRate& rate) {
  Format widest;
  for (const auto& format : stream.formats()) {
    if (!format->isSupportedAudioFormat() || format->samplingRate() != rate) continue;
    // The comparison is strict, so of formats with 2, 8 and 8 channels the first with 8 is
    // returned. A format without channels is not chosen, even if it is the only one.
    if (format->numberOfAudioChannels() > (widest ? widest->numberOfAudioChannels() : 0)) widest = format;
  }
  return widest;
}

}  // namespace

void Maker::addStreams(const Configuration& local, const AVB17221AEMConfiguration& remote, std::uint16_t interfaceIndex,
                       OldNewMappings& links) {
  const bool hasAudio = !remote.audioUnits().empty();
  const bool hasVideo = !remote.videoUnits().empty();
  // Directions are the twin's: its outputs are built from the remote inputs and its inputs from
  // the remote outputs.
  for (const Direction direction : {kOutput, kInput}) {
    const auto linkedStream = [&](const auto& original) -> std::shared_ptr<AVB17221AEMStream> {
      // Null means that this stream gets no twin. The link is added only once a twin exists, so a
      // skipped stream has no counterpart, and map entries that name it are discarded in the
      // second pass.
      if (original->avbInterfaceIndex() != interfaceIndex) return nullptr;
      auto stream = streamForStream(*original, hasAudio, hasVideo);
      if (!stream) return nullptr;
      // streamForStream does not know the direction, so the type is set here.
      stream->setDescriptorType(direction.streamType());
      stream->setClockSyncSource(!direction.isInput);
      links.add(original, stream);
      return stream;
    };
    direction.setStreams(*local, twinsOf<AVB17221AEMStream>(direction.opposite().streams(remote),
                                                            direction.streamType(), local, linkedStream));
  }
}

std::shared_ptr<AVB17221AEMStream> Maker::streamForStream(const AVB17221AEMStream& remote, bool hasAudio,
                                                          bool hasVideo) {
  std::vector<Format> formats;
  for (const auto& offered : remote.formats()) {
    // A format counts only if the configuration has units of its kind: an audio format offered in
    // a configuration without audio units is ignored.
    const bool supported =
        (hasAudio && offered->isSupportedAudioFormat()) || (hasVideo && offered->isSupportedVideoFormat());
    if (!supported) continue;
    // Duplicates are sought after the flag is cleared, because two formats that differed only in
    // that flag are the same by then.
    if (auto format = withoutUpTo(*offered); !holds(formats, *format)) formats.push_back(std::move(format));
  }
  if (formats.empty()) {
    logDefault("stream 0x%04hx:0x%04hx in config 0x%04x has no supported formats",
               std::to_underlying(remote.descriptorType()), remote.descriptorIndex(), remote.configurationIndex());
    return nullptr;
  }

  auto stream = std::make_shared<AVB17221AEMStream>();
  // This is still the remote domain's index. The pass over clock sources relies on that when it
  // matches the twin's input streams to the remote clock domains.
  stream->setClockDomainIndex(remote.clockDomainIndex());
  stream->setStreamFlags(remote.streamFlags());
  stream->setEncryptionSupported(false);
  stream->setFormats(formats);
  if (const Format current = remote.currentFormat()) {
    // The current format is taken over only if its exact form is among those kept. Otherwise it
    // stays unset, and chooseCurrentFormats picks one in the second pass.
    if (const Format exact = withoutUpTo(*current); holds(formats, *exact)) stream->setCurrentFormat(exact);
  }
  nameAfter(*stream, remote);
  return stream;
}

// The configuration is const but its streams are changed through their pointers. The port maps
// must hold the twin's stream indexes already, since the rates are looked up by them.
void Maker::chooseCurrentFormats(const AVB17221AEMConfiguration& configuration) {
  for (const Direction direction : {kInput, kOutput}) {
    const auto rates = ratesOfStreams(configuration, direction);
    for (const auto& stream : direction.streams(configuration)) {
      const auto rate = rates.find(stream->descriptorIndex());
      // A format taken over from the remote stream is left alone, and a stream that no audio unit
      // maps has no rate to choose by.
      if (stream->currentFormat() || rate == rates.end()) continue;
      // If no audio format matches the rate, the result is null and the stream is still without a
      // current format.
      stream->setCurrentFormat(widestFormat(*stream, rate->second));
    }
  }
}

}  // namespace kelvane
