#pragma once

#include <cstdint>

#include "kelvane/model/core/model_object.h"

namespace kelvane {

/// Ties one channel of a stream to one channel of a cluster.
class AVB17221AEMAudioMapping final : public AEMRecord {
 public:
  AVB17221AEMAudioMapping() = default;
  AVB17221AEMAudioMapping(std::uint16_t streamIndex, std::uint16_t streamChannel, std::uint16_t clusterOffset,
                          std::uint16_t clusterChannel)
      : streamIndex_(streamIndex),
        streamChannel_(streamChannel),
        clusterOffset_(clusterOffset),
        clusterChannel_(clusterChannel) {}

  std::uint16_t streamIndex() const { return streamIndex_; }
  void setStreamIndex(std::uint16_t index) { streamIndex_ = index; }
  std::uint16_t streamChannel() const { return streamChannel_; }
  void setStreamChannel(std::uint16_t channel) { streamChannel_ = channel; }

  /// The cluster, counted from the port's first.
  std::uint16_t clusterOffset() const { return clusterOffset_; }
  void setClusterOffset(std::uint16_t offset) { clusterOffset_ = offset; }
  std::uint16_t clusterChannel() const { return clusterChannel_; }
  void setClusterChannel(std::uint16_t channel) { clusterChannel_ = channel; }

  /// Always true: anything but a dictionary is passed over.
  bool updateWithPlistEntry(const Plist& entry) override;
  std::string description() const override;
  const FieldList& fields() const override;

 private:
  std::uint16_t streamIndex_ = 0;
  std::uint16_t streamChannel_ = 0;
  std::uint16_t clusterOffset_ = 0;
  std::uint16_t clusterChannel_ = 0;
};

/// AUDIO_MAP: static mappings of a stream port.
class AVB17221AEMAudioMap : public AVB17221AEMModelObject {
 public:
  AVB17221AEMAudioMap() : AVB17221AEMModelObject(DescriptorType::AudioMap) {}

  List<AVB17221AEMAudioMapping> mappings() const { return get(mappings_); }
  void setMappings(List<AVB17221AEMAudioMapping> mappings) { set(mappings_, std::move(mappings)); }

  const FieldList& fields() const override;

 private:
  List<AVB17221AEMAudioMapping> mappings_;
};

}  // namespace kelvane
