#pragma once

#include <cstdint>

#include "kelvane/model/topology/cluster.h"

namespace kelvane {

/// AUDIO_CLUSTER: a group of audio channels in a stream port.
class AVB17221AEMAudioCluster : public AVB17221AEMCluster {
 public:
  /// The `format` of plain PCM channels.
  static constexpr std::uint8_t kMultiBitLinearAudio = 0x40;

  AVB17221AEMAudioCluster() : AVB17221AEMCluster(DescriptorType::AudioCluster) {}

  std::uint16_t channelCount() const { return get(channelCount_); }
  void setChannelCount(std::uint16_t count) { set(channelCount_, count); }

  /// An audio cluster format of IEEE 1722.1.
  std::uint8_t format() const { return get(format_); }
  void setFormat(std::uint8_t format) { set(format_, format); }

  const FieldList& fields() const override;

 private:
  std::uint16_t channelCount_ = 0;
  std::uint8_t format_ = 0;
};

}  // namespace kelvane
