#pragma once

#include <cstdint>
#include <optional>

#include "kelvane/model/formats/sampling_rate.h"
#include "kelvane/model/formats/video_format.h"
#include "kelvane/model/topology/cluster.h"

namespace kelvane {

/// VIDEO_CLUSTER: one video signal in a stream port. Each aspect of its format has a current value and a list of
/// supported ones; nothing checks the one against the other.
class AVB17221AEMVideoCluster : public AVB17221AEMCluster {
 public:
  AVB17221AEMVideoCluster() : AVB17221AEMCluster(DescriptorType::VideoCluster) {}

  /// A video cluster format of IEEE 1722.1.
  std::uint8_t format() const { return get(format_); }
  void setFormat(std::uint8_t format) { set(format_, format); }

  std::optional<AVB17221AEMVideoFormatSpecific> currentFormatSpecific() const { return get(currentFormatSpecific_); }
  void setCurrentFormatSpecific(std::optional<AVB17221AEMVideoFormatSpecific> format) {
    set(currentFormatSpecific_, std::move(format));
  }
  List<AVB17221AEMVideoFormatSpecific> formatSpecifics() const { return get(formatSpecifics_); }
  void setFormatSpecifics(List<AVB17221AEMVideoFormatSpecific> formats) { set(formatSpecifics_, std::move(formats)); }

  /// Frames per second.
  std::optional<AVB17221AEMSamplingRate> currentSamplingRate() const { return get(currentSamplingRate_); }
  void setCurrentSamplingRate(std::optional<AVB17221AEMSamplingRate> rate) {
    set(currentSamplingRate_, std::move(rate));
  }
  List<AVB17221AEMSamplingRate> samplingRates() const { return get(samplingRates_); }
  void setSamplingRates(List<AVB17221AEMSamplingRate> rates) { set(samplingRates_, std::move(rates)); }

  std::optional<AVB17221AEMVideoAspectRatio> currentAspectRatio() const { return get(currentAspectRatio_); }
  void setCurrentAspectRatio(std::optional<AVB17221AEMVideoAspectRatio> ratio) {
    set(currentAspectRatio_, std::move(ratio));
  }
  List<AVB17221AEMVideoAspectRatio> aspectRatios() const { return get(aspectRatios_); }
  void setAspectRatios(List<AVB17221AEMVideoAspectRatio> ratios) { set(aspectRatios_, std::move(ratios)); }

  std::optional<AVB17221AEMVideoSize> currentVideoSize() const { return get(currentVideoSize_); }
  void setCurrentVideoSize(std::optional<AVB17221AEMVideoSize> size) { set(currentVideoSize_, std::move(size)); }
  List<AVB17221AEMVideoSize> videoSizes() const { return get(videoSizes_); }
  void setVideoSizes(List<AVB17221AEMVideoSize> sizes) { set(videoSizes_, std::move(sizes)); }

  /// See color_space.h.
  std::uint16_t currentColorSpace() const { return get(currentColorSpace_); }
  void setCurrentColorSpace(std::uint16_t colorSpace) { set(currentColorSpace_, colorSpace); }
  List<std::uint16_t> colorSpaces() const { return get(colorSpaces_); }
  void setColorSpaces(List<std::uint16_t> colorSpaces) { set(colorSpaces_, std::move(colorSpaces)); }

  const FieldList& fields() const override;

 private:
  std::uint8_t format_ = 0;
  std::optional<AVB17221AEMVideoFormatSpecific> currentFormatSpecific_;
  std::optional<AVB17221AEMSamplingRate> currentSamplingRate_;
  std::optional<AVB17221AEMVideoAspectRatio> currentAspectRatio_;
  std::optional<AVB17221AEMVideoSize> currentVideoSize_;
  std::uint16_t currentColorSpace_ = 0;
  List<AVB17221AEMVideoFormatSpecific> formatSpecifics_;
  List<AVB17221AEMSamplingRate> samplingRates_;
  List<AVB17221AEMVideoAspectRatio> aspectRatios_;
  List<AVB17221AEMVideoSize> videoSizes_;
  List<std::uint16_t> colorSpaces_;
};

}  // namespace kelvane
