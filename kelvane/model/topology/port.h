#pragma once

#include <cstdint>

#include "kelvane/model/controls/signal_input.h"
#include "kelvane/model/core/named_model_object.h"

namespace kelvane {

class AVB17221AEMControl;

/// The base of the ports through which signals enter and leave a unit.
class AVB17221AEMPort : public AVB17221AEMClockDomainedModelObject {
 public:
  std::uint16_t portFlags() const { return get(portFlags_); }
  void setPortFlags(std::uint16_t flags) { set(portFlags_, flags); }
  bool isClockSyncSource() const { return ClockSyncSource::of(portFlags()); }
  void setClockSyncSource(bool on) { setBits<ClockSyncSource>(portFlags_, on); }
  bool isAsynchronousSampleRateConvertor() const { return AsynchronousSampleRateConvertor::of(portFlags()); }
  void setAsynchronousSampleRateConvertor(bool on) { setBits<AsynchronousSampleRateConvertor>(portFlags_, on); }
  bool isSynchronousSampleRateConvertor() const { return SynchronousSampleRateConvertor::of(portFlags()); }
  void setSynchronousSampleRateConvertor(bool on) { setBits<SynchronousSampleRateConvertor>(portFlags_, on); }

  ObjectList<AVB17221AEMControl> controls() const { return get(controls_.objects); }
  void setControls(ObjectList<AVB17221AEMControl> list) { setChildren(controls_, std::move(list)); }
  std::uint16_t numberOfControls() const { return get(controls_.range.count); }
  void setNumberOfControls(std::uint16_t count) { set(controls_.range.count, count); }
  std::uint16_t baseControl() const { return get(controls_.range.base); }
  void setBaseControl(std::uint16_t index) { set(controls_.range.base, index); }

  const FieldList& fields() const override;

 protected:
  explicit AVB17221AEMPort(DescriptorType type) : AVB17221AEMClockDomainedModelObject(type) {}

 private:
  using ClockSyncSource = Flag<0>;
  using AsynchronousSampleRateConvertor = Flag<1>;
  using SynchronousSampleRateConvertor = Flag<2>;

  std::uint16_t portFlags_ = 0;
  ChildList<AVB17221AEMControl> controls_;
};

/// The base of the ports that carry one signal.
class AVB17221AEMSignalPort : public WithSignalInput<AVB17221AEMPort> {
 public:
  /// In nanoseconds.
  std::uint32_t blockLatency() const { return get(blockLatency_); }
  void setBlockLatency(std::uint32_t latency) { set(blockLatency_, latency); }

  /// The unit's signal sources for an output port; none for an input port, or outside a unit.
  ModelObjects allSourceObjects() const override;
  const FieldList& fields() const override;

 protected:
  explicit AVB17221AEMSignalPort(DescriptorType type) : WithSignalInput(type) {}

 private:
  std::uint32_t blockLatency_ = 0;
};

/// EXTERNAL_PORT_INPUT and EXTERNAL_PORT_OUTPUT: joins a unit to a jack.
class AVB17221AEMExternalPort : public AVB17221AEMSignalPort {
 public:
  explicit AVB17221AEMExternalPort(DescriptorType type = DescriptorType::Invalid) : AVB17221AEMSignalPort(type) {}

  std::uint16_t jackIndex() const { return get(jackIndex_); }
  void setJackIndex(std::uint16_t index) { set(jackIndex_, index); }

  const FieldList& fields() const override;

 private:
  std::uint16_t jackIndex_ = 0;
};

/// INTERNAL_PORT_INPUT and INTERNAL_PORT_OUTPUT: joins a unit to another unit.
class AVB17221AEMInternalPort : public AVB17221AEMSignalPort {
 public:
  explicit AVB17221AEMInternalPort(DescriptorType type = DescriptorType::Invalid) : AVB17221AEMSignalPort(type) {}

  /// The internal port at the other end.
  std::uint16_t internalIndex() const { return get(internalIndex_); }
  void setInternalIndex(std::uint16_t index) { set(internalIndex_, index); }

  const FieldList& fields() const override;

 private:
  std::uint16_t internalIndex_ = 0;
};

}  // namespace kelvane
