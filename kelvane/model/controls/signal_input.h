#pragma once

#include <cstdint>

#include "kelvane/model/core/descriptor_type.h"

namespace kelvane {

/// Adds to a descriptor `Base` the reference to the one signal that it acts on.
template <class Base>
class WithSignalInput : public Base {
 public:
  DescriptorType signalType() const { return this->get(signalType_); }
  void setSignalType(DescriptorType type) { this->set(signalType_, type); }
  std::uint16_t signalIndex() const { return this->get(signalIndex_); }
  void setSignalIndex(std::uint16_t index) { this->set(signalIndex_, index); }
  std::uint16_t signalOutput() const { return this->get(signalOutput_); }
  void setSignalOutput(std::uint16_t output) { this->set(signalOutput_, output); }

 protected:
  explicit WithSignalInput(DescriptorType type) : Base(type) {}

  DescriptorType signalType_{};
  std::uint16_t signalIndex_ = 0;
  std::uint16_t signalOutput_ = 0;
};

}  // namespace kelvane
