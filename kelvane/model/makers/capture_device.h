#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// A description of a camera, which the client fills in from whatever capture interface it uses.

namespace kelvane {

/// Frames per second, both ends included.
struct VSFrameRateRange {
  using FrameDuration = std::chrono::duration<double, std::micro>;

  double minFrameRate = 0;
  double maxFrameRate = 0;

  /// To the nearest microsecond, so that 29.97 and 30000/1001 are one rate.
  static FrameDuration frameDurationForFrameRate(double rate) {
    return FrameDuration(std::round((FrameDuration(std::chrono::seconds(1)) / rate).count()));
  }

  FrameDuration minFrameDuration() const { return frameDurationForFrameRate(maxFrameRate); }
  FrameDuration maxFrameDuration() const { return frameDurationForFrameRate(minFrameRate); }
};

struct VSCaptureFormat {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::vector<VSFrameRateRange> videoSupportedFrameRateRanges;
};

struct VSCaptureDevice {
  std::string localizedName;
  bool hasVideo = true;
  VSCaptureFormat activeFormat;
  std::vector<VSCaptureFormat> formats;
  /// The pixel formats that it can deliver, best first; see color_space.h.
  std::vector<std::uint32_t> availableVideoPVPixelFormatTypes;
};

}  // namespace kelvane
