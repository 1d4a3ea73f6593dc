#include "kelvane/model/topology/video_cluster.h"

#include <algorithm>

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

namespace {

// Sizes get whole four-byte units of the 384 bytes after the fixed part, so an odd aspect ratio costs them one.
std::size_t sizeLimit(const AEMRecord& /*cluster*/, std::size_t room) {
  constexpr std::size_t kUnusedBytes = 3;
  return (room - std::min(room, kUnusedBytes)) / sizeof(AVB17221AEMVideoSize::Word);
}

}  // namespace

const FieldList& AVB17221AEMVideoCluster::fields() const {
  using Cluster = AVB17221AEMVideoCluster;
  // clang-format off
  static const FieldList& list = AVB17221AEMCluster::fields().extend<Cluster>(
      Identity{AVB17221AEMModelVideoClusterKey, {{DescriptorType::VideoCluster, "Video Cluster"}}},
      Value{&Cluster::format_, Offset{84}, AVB17221AEMDescriptorFormatKey, "Format"},
      DebugValue{&AVB17221AEMCluster::signalIndex, "Signal Index"},
      DebugValue{&AVB17221AEMCluster::signalOutput, "Signal Output"},
      DebugValue{&AVB17221AEMCluster::pathLatency, "Path Latency", Style::PaddedDecimal},
      DebugValue{&AVB17221AEMCluster::blockLatency, "Block Latency", Style::PaddedDecimal},
      Value{&Cluster::currentFormatSpecific_, Offset{85}, AVB17221AEMDescriptorCurrentFormatSpecificKey,
            "Current Format Specific:", {.absent = Absent::LeftOut, .absentLine = "NO FORMAT SPECIFIC SET:"}},
      Value{&Cluster::currentSamplingRate_, Offset{93}, AVB17221AEMDescriptorCurrentSamplingRateKey,
            "Current Sampling Rate:", {.absent = Absent::LeftOut, .absentLine = "NO SAMPLING RATE SET:"}},
      Value{&Cluster::currentAspectRatio_, Offset{101}, AVB17221AEMDescriptorCurrentAspectRatioKey,
            "Current Pixel Aspect Ratio:", {.absent = Absent::LeftOut, .absentLine = "NO ASPECT RATIO SET:"}},
      Value{&Cluster::currentVideoSize_, Offset{107}, AVB17221AEMDescriptorCurrentVideoSizeKey, "",
            {.absent = Absent::LeftOut}},
      Value{&Cluster::currentColorSpace_, Offset{115}, AVB17221AEMDescriptorCurrentColorSpaceKey,
            "Current Color Space"},
      Entries{&Cluster::formatSpecifics_, ListAt{.offset = 89, .count = 91}, AVB17221AEMDescriptorFormatSpecificsKey,
              "Format Specifics", TooMany{"Video Cluster", "format specifics"}},
      Entries{&Cluster::samplingRates_, ListAt{.offset = 97, .count = 99}, AVB17221AEMDescriptorSamplingRatesKey,
              "Sampling Rates", TooMany{"Video Cluster", "sampling rates"}},
      Entries{&Cluster::aspectRatios_, ListAt{.offset = 103, .count = 105}, AVB17221AEMDescriptorAspectRatiosKey,
              "Aspect Ratios", TooMany{"Video Cluster", "aspect ratios"}},
      Entries{&Cluster::videoSizes_, ListAt{.offset = 111, .count = 113}, AVB17221AEMDescriptorVideoSizesKey,
              "Video Sizes", TooMany{"Video Cluster", "sizes"}, {.limit = &sizeLimit}},
      Entries{&Cluster::colorSpaces_, ListAt{.offset = 117, .count = 119}, AVB17221AEMDescriptorColorSpacesKey,
              "Color Spaces", TooMany{"Video Cluster", "color spaces"},
              {.entryKey = AVB17221AEMModelColorSpaceKey, .entryLabel = "Color Space"}});
  // clang-format on
  return list;
}

}  // namespace kelvane
