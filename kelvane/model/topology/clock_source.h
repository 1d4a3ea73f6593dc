/*
 * Describes a clock by its type, an identifier and the descriptor where it is found. Two flags
 * tell how the identifier is meant, and they share one word with the plain flags accessors.
 * Nothing here ties the flags, type and location together, so a caller that changes one has to
 * update the others.
 */
#pragma once

#include <cstdint>

#include "kelvane/model/core/named_model_object.h"

namespace kelvane {

/// The clock source types of IEEE 1722.1.
enum class ClockSourceType : std::uint16_t { Internal = 0, External = 1, InputStream = 2, MediaClockStream = 3 };

/// CLOCK_SOURCE: something that a clock domain can lock to.
class AVB17221AEMClockSource : public AVB17221AEMNamedModelObject {
 public:
  AVB17221AEMClockSource() : AVB17221AEMNamedModelObject(DescriptorType::ClockSource) {}

  std::uint16_t clockSourceFlags() const { return get(flags_); }
  void setClockSourceFlags(std::uint16_t flags) { set(flags_, flags); }
  // Bit 0 of the flags, with the local ID in bit 1: 0x0002 means a local ID only.
  bool isStreamID() const { return StreamID::of(clockSourceFlags()); }
  void setStreamID(bool on) { setBits<StreamID>(flags_, on); }
  bool isLocalID() const { return LocalID::of(clockSourceFlags()); }
  void setLocalID(bool on) { setBits<LocalID>(flags_, on); }

  // The enum can hold any 16-bit number, so a switch over it needs a case for values without a
  // name.
  ClockSourceType clockSourceType() const { return get(type_); }
  void setClockSourceType(ClockSourceType type) { set(type_, type); }
  std::uint64_t clockSourceIdentifier() const { return get(identifier_); }
  void setClockSourceIdentifier(std::uint64_t identifier) { set(identifier_, identifier); }

  /// The descriptor where the clock is found, such as the STREAM_INPUT that carries it.
  DescriptorType clockSourceLocationType() const { return get(locationType_); }
  void setClockSourceLocationType(DescriptorType type) { set(locationType_, type); }
  std::uint16_t clockSourceLocationIndex() const { return get(locationIndex_); }
  void setClockSourceLocationIndex(std::uint16_t index) { set(locationIndex_, index); }

  const FieldList& fields() const override;

 private:
  using StreamID = Flag<0>;
  using LocalID = Flag<1>;

  std::uint16_t flags_ = 0;
  // Starts as 0, which is Internal.
  ClockSourceType type_{};
  std::uint64_t identifier_ = 0;
  DescriptorType locationType_{};
  std::uint16_t locationIndex_ = 0;
};

}  // namespace kelvane
