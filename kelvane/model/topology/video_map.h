#pragma once

#include <cstdint>

#include "kelvane/model/core/model_object.h"

namespace kelvane {

/// Ties one elementary stream of a stream to a cluster.
class AVB17221AEMVideoMapping final : public AEMRecord {
 public:
  AVB17221AEMVideoMapping() = default;
  AVB17221AEMVideoMapping(std::uint16_t streamIndex, std::uint16_t programStream, std::uint16_t elementaryStream,
                          std::uint16_t clusterOffset)
      : streamIndex_(streamIndex),
        programStream_(programStream),
        elementaryStream_(elementaryStream),
        clusterOffset_(clusterOffset) {}

  std::uint16_t streamIndex() const { return streamIndex_; }
  void setStreamIndex(std::uint16_t index) { streamIndex_ = index; }
  std::uint16_t programStream() const { return programStream_; }
  void setProgramStream(std::uint16_t stream) { programStream_ = stream; }
  std::uint16_t elementaryStream() const { return elementaryStream_; }
  void setElementaryStream(std::uint16_t stream) { elementaryStream_ = stream; }

  /// The cluster, counted from the port's first.
  std::uint16_t clusterOffset() const { return clusterOffset_; }
  void setClusterOffset(std::uint16_t offset) { clusterOffset_ = offset; }

  const FieldList& fields() const override;

 private:
  std::uint16_t streamIndex_ = 0;
  std::uint16_t programStream_ = 0;
  std::uint16_t elementaryStream_ = 0;
  std::uint16_t clusterOffset_ = 0;
};

/// VIDEO_MAP: static mappings of a stream port.
class AVB17221AEMVideoMap : public AVB17221AEMModelObject {
 public:
  AVB17221AEMVideoMap() : AVB17221AEMModelObject(DescriptorType::VideoMap) {}

  List<AVB17221AEMVideoMapping> mappings() const { return get(mappings_); }
  void setMappings(List<AVB17221AEMVideoMapping> mappings) { set(mappings_, std::move(mappings)); }

  const FieldList& fields() const override;

 private:
  List<AVB17221AEMVideoMapping> mappings_;
};

}  // namespace kelvane
