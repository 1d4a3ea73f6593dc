/*
 * Works out rates, payload sizes and listener compatibility for AAF streams from the bit fields of
 * the format word. The base class compares the fields that both kinds share, and the virtual
 * `agreesInKind` lets PCM and AES3 add their type and their own fields. The listener checks build
 * on one another, and a settled format is made only after the widest of them has passed.
 */
#include "kelvane/model/formats/aaf_stream_format.h"

#include <algorithm>
#include <iterator>

#include "kelvane/model/formats/internal/word_forms.h"

namespace kelvane {
namespace {

// By nominal sample rate code.
constexpr std::uint32_t kFrequencies[] = {0, 8000, 16000, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 24000};

// By format. The samples of a format beyond these count as one byte.
constexpr std::uint32_t kPCMSampleSizes[] = {0, 4, 4, 3, 2, 0};

constexpr std::uint32_t kAES3SubframeSize = 4;
// A class A interval lasts 125 microseconds, hence 8000 in a second.
constexpr std::uint32_t kIntervalsPerSecond = 8000;

constexpr std::uint32_t divideRoundingUp(std::uint32_t dividend, std::uint32_t divisor) {
  // Adding the divisor less one makes integer division round up: 48000 by 7 gives 6858, not 6857.
  // The divisor must not be 0.
  return (dividend + divisor - 1) / divisor;
}

}  // namespace

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMAAFStreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMAAFPCMStreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMAAFAES3StreamFormat::copy() const { return detail::copyOf(*this); }

bool AVB17221AEMAAFStreamFormat::isSupportedAudioFormat() const {
  const auto rate = samplingRate();
  return (format() == kFormatFloat32 || format() == kFormatInteger32) && rate && rate->isSupportedAudioSamplingRate();
}

std::optional<AVB17221AEMSamplingRate> AVB17221AEMAAFStreamFormat::samplingRate() const {
  const std::uint8_t code = nominalSampleRate();
  // The four-bit code can go up to 15 but the table ends at 10, so the size test keeps the lookup
  // inside it.
  if (code == kRateUnspecified || code >= std::size(kFrequencies)) return std::nullopt;
  return AVB17221AEMSamplingRate(kFrequencies[code]);
}

void AVB17221AEMAAFStreamFormat::setSamplingRate(const AVB17221AEMSamplingRate& rate) {
  // The position in the table is the code, so 48000, at position 5, gives code 5. The order of the
  // entries must not change.
  const auto* found = std::ranges::find(kFrequencies, rate.baseFrequency());
  setNominalSampleRate(found == std::end(kFrequencies) ? kRateUnspecified
                                                       : static_cast<std::uint8_t>(found - kFrequencies));
}

std::uint16_t AVB17221AEMAAFStreamFormat::intervalFrames(unsigned samples) const {
  const auto rate = samplingRate();
  if (!rate || samples == 0) return 0;
  // Both steps round up, so a partly filled PDU or interval counts in full. At 96 kHz with 6
  // samples there are 16000 PDUs a second, or 2 per interval; at 44.1 kHz there are 7350, which
  // still takes 1.
  const std::uint32_t pdusPerSecond = divideRoundingUp(rate->baseFrequency(), samples);
  return static_cast<std::uint16_t>(divideRoundingUp(pdusPerSecond, kIntervalsPerSecond));
}

bool AVB17221AEMAAFStreamFormat::alikeButForWidth(const AVB17221AEMStreamFormat& talker) const {
  // Leaves the width and the `upTo` flag out of the masks, so that the callers can judge those by
  // their own rules.
  return agreesInKind(talker) && agreesWith(talker, NominalSampleRate::kMask | Format::kMask);
}

bool AVB17221AEMAAFStreamFormat::isCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const {
  // The second test wants equal widths; differing ones are left to `canSettle` in the potential
  // check.
  return isCompatibleWithFormat(talker) || (alikeButForWidth(talker) && agreesWith(talker, Width::kMask));
}

bool AVB17221AEMAAFStreamFormat::isPotentiallyCompatibleAsListenerForFormat(
    const AVB17221AEMStreamFormat& talker) const {
  const std::uint64_t offered = talker.streamFormat();
  return isCompatibleAsListenerForFormat(talker) ||
         (alikeButForWidth(talker) && canSettle(bits<Width>(), upTo(), Width::of(offered), UpTo::of(offered)));
}

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMAAFStreamFormat::streamFormatCompatibleWithTalkerFormat(
    const AVB17221AEMStreamFormat& talker) const {
  // Callers must expect null when the two formats cannot be brought together.
  if (!isPotentiallyCompatibleAsListenerForFormat(talker)) return nullptr;
  auto result = copy();
  // The virtual `copy` keeps the listener's kind, and only the width bits of its word are
  // replaced. A listener with 8 channels and a talker with 2 settle on 2.
  result->setStreamFormat(Width::with(streamFormat(), std::min(bits<Width>(), Width::of(talker.streamFormat()))));
  return result;
}

std::uint32_t AVB17221AEMAAFPCMStreamFormat::maximumPayloadSize() const {
  const std::uint8_t code = format();
  const std::uint32_t sampleSize = code < std::size(kPCMSampleSizes) ? kPCMSampleSizes[code] : 1;
  // For 24-bit samples, 8 channels and 6 samples per frame, this is 3 * 8 * 6 = 144 bytes. An
  // unspecified format has size 0 and so gives 0.
  return sampleSize * channelsPerFrame() * samplesPerFrame();
}

bool AVB17221AEMAAFPCMStreamFormat::agreesInKind(const AVB17221AEMStreamFormat& talker) const {
  // The cast goes first, so the sample bits are compared only when the talker's word has the PCM
  // layout.
  return dynamic_cast<const AVB17221AEMAAFPCMStreamFormat*>(&talker) && agreesWith(talker, SamplesPerFrame::kMask);
}

std::uint32_t AVB17221AEMAAFAES3StreamFormat::maximumPayloadSize() const {
  // A subframe carries one channel, and a stream has two. Two streams with 6 frames take 4 * 4 * 6
  // = 96 bytes.
  return kAES3SubframeSize * numberOfAudioChannels() * framesPerFrame();
}

bool AVB17221AEMAAFAES3StreamFormat::agreesInKind(const AVB17221AEMStreamFormat& talker) const {
  return dynamic_cast<const AVB17221AEMAAFAES3StreamFormat*>(&talker) &&
         agreesWith(talker, FramesPerFrame::kMask | DataTypeReference::kMask | DataType::kMask);
}

}  // namespace kelvane
