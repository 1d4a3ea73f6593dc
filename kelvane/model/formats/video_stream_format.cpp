/*
 * Copies the video stream formats and works out what the codes of an IIDC format mean: its frame
 * rate, whether it is supported, and how a frame is split into PDUs. Nothing is cached, so the
 * answers follow each change of a code. `frameBytes` turns the frame code into byte counts for
 * both payload methods.
 */
#include "kelvane/model/formats/video_stream_format.h"

#include <algorithm>

#include "kelvane/model/formats/internal/word_forms.h"
#include "kelvane/model/formats/video_format.h"

namespace kelvane {
namespace {

using Rate = AVB17221AEMSamplingRate;

// Base frequencies whose eighth takes the code of the same frequency without pull.
constexpr std::uint32_t kWholeEighths[] = {16, 24, 32, 40, 120, 200, 240};

struct FrameBytes {
  std::uint32_t total;
  std::uint32_t perPDU;
};

FrameBytes frameBytes(std::uint16_t frameFormat) {
  const auto size = AVB17221AEMVideoSize::videoSizeForIIDCFrameFormat(frameFormat);
  const std::uint16_t colorSpace = AVB17221AEMVideoColorSpaceFromIIDCVideoFormat(frameFormat);
  // Both counts come from the same size and colour space, so `perPDU` divides `total` without
  // remainder and is not 0.
  return {size.bytesPerFrameWithColorSpace(colorSpace), size.iidcBytesPerPDUWithColorSpace(colorSpace)};
}

}  // namespace

// `*this` has the type of the class that defines the method, so each class overrides `copy`
// itself; an inherited one would hand `copyOf` the base type.
std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMIIDCStreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMCVFStreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMCVFMJPEGStreamForamt::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMCVFH264StreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMCVFJPEG2000StreamFormat::copy() const {
  return detail::copyOf(*this);
}

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMSVFStreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMRVFStreamFormat::copy() const { return detail::copyOf(*this); }

bool AVB17221AEMIIDCStreamFormat::isSupportedVideoFormat() const {
  const auto rate = samplingRate();
  return rate && rate->isSupportedVideoSamplingRate() &&
         AVB17221AEMVideoColorSpaceFromIIDCVideoFormat(iidcFormat()) == kColorSpaceYUV422;
}

std::optional<Rate> AVB17221AEMIIDCStreamFormat::samplingRate() const {
  Rate rate;
  rate.setIidcVideoFrameRate(iidcRate());
  // A code that stands for no rate leaves the word at 0.
  if (rate.word() == 0) return std::nullopt;
  return rate;
}

void AVB17221AEMIIDCStreamFormat::setSamplingRate(const Rate& rate) {
  // A base of 240 with the pull of an eighth is 30 frames per second, so it is coded as a plain
  // 30. Other rates are looked up unchanged.
  const bool whole = rate.pull() == Rate::kPullEighth && std::ranges::count(kWholeEighths, rate.baseFrequency()) != 0;
  const std::uint8_t code = (whole ? Rate(static_cast<std::uint32_t>(rate.frequency())) : rate).iidcVideoFrameRate();
  if (code != Rate::kIIDCCustomFrameRate) setIidcRate(code);
}

std::uint32_t AVB17221AEMIIDCStreamFormat::maximumPayloadSize() const { return frameBytes(iidcFormat()).perPDU; }

std::uint16_t AVB17221AEMIIDCStreamFormat::maximumIntervalFrames() const {
  const auto [total, perPDU] = frameBytes(iidcFormat());
  // For a frame of 614400 bytes this is 614400 / 1280 = 480. A frame code without a size gives 0.
  return static_cast<std::uint16_t>(total / perPDU);
}

}  // namespace kelvane
