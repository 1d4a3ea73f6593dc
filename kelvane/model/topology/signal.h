/*
 * Holds a reference to a signal source as plain numbers: a descriptor's type, its index and one of
 * its outputs. It keeps no pointer to the descriptor, so nothing here checks that the source
 * exists.
 */
#pragma once

#include <cstdint>

#include "kelvane/model/core/descriptor_type.h"
#include "kelvane/model/core/record.h"

namespace kelvane {

/// Names where a signal comes from: one output of one descriptor.
class AVB17221AEMSignal final : public AEMRecord {
 public:
  AVB17221AEMSignal() = default;
  AVB17221AEMSignal(DescriptorType type, std::uint16_t index, std::uint16_t output = 0)
      : signalType_(type), signalIndex_(index), signalOutput_(output) {}

  /// `Invalid` stands for no source.
  DescriptorType signalType() const { return signalType_; }
  void setSignalType(DescriptorType type) { signalType_ = type; }
  std::uint16_t signalIndex() const { return signalIndex_; }
  void setSignalIndex(std::uint16_t index) { signalIndex_ = index; }
  std::uint16_t signalOutput() const { return signalOutput_; }
  void setSignalOutput(std::uint16_t output) { signalOutput_ = output; }

  const FieldList& fields() const override;

 private:
  // Value-initialized, so a default-built signal starts with the type whose value is 0.
  DescriptorType signalType_{};
  std::uint16_t signalIndex_ = 0;
  std::uint16_t signalOutput_ = 0;
};

}  // namespace kelvane
