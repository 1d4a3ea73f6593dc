/*
 * Holds a jack's flags and type along with its controls. The controls are kept in two ways, as a
 * list of child objects and as a range of count and base index, each with its own accessors.
 */
#pragma once

#include <cstdint>

#include "kelvane/model/core/named_model_object.h"

namespace kelvane {

// Naming the class is enough here; the source file includes its full definition.
class AVB17221AEMControl;

/// JACK_INPUT and JACK_OUTPUT: a physical connector. Reading a stored form renumbers it and its controls from 0.
class AVB17221AEMJack : public AVB17221AEMNamedModelObject {
 public:
  // The direction comes from the type, which is Invalid unless the caller gives one.
  explicit AVB17221AEMJack(DescriptorType type = DescriptorType::Invalid) : AVB17221AEMNamedModelObject(type) {}

  std::uint16_t jackFlags() const { return get(jackFlags_); }
  void setJackFlags(std::uint16_t flags) { set(jackFlags_, flags); }
  // Bit 0 of the flags, with captive in bit 1: 0x0003 means both.
  bool isClockSyncSource() const { return ClockSyncSource::of(jackFlags()); }
  void setClockSyncSource(bool on) { setBits<ClockSyncSource>(jackFlags_, on); }
  bool isCaptive() const { return Captive::of(jackFlags()); }
  void setCaptive(bool on) { setBits<Captive>(jackFlags_, on); }

  /// A jack type of IEEE 1722.1.
  std::uint16_t jackType() const { return get(jackType_); }
  void setJackType(std::uint16_t type) { set(jackType_, type); }

  ObjectList<AVB17221AEMControl> controls() const { return get(controls_.objects); }
  void setControls(ObjectList<AVB17221AEMControl> list) { setChildren(controls_, std::move(list)); }
  // The stored count, not the length of the list; its setter leaves the list alone.
  std::uint16_t numberOfControls() const { return get(controls_.range.count); }
  void setNumberOfControls(std::uint16_t count) { set(controls_.range.count, count); }
  std::uint16_t baseControl() const { return get(controls_.range.base); }
  void setBaseControl(std::uint16_t index) { set(controls_.range.base, index); }

  const FieldList& fields() const override;

 private:
  using ClockSyncSource = Flag<0>;
  using Captive = Flag<1>;

  std::uint16_t jackFlags_ = 0;
  std::uint16_t jackType_ = 0;
  ChildList<AVB17221AEMControl> controls_;
};

}  // namespace kelvane
