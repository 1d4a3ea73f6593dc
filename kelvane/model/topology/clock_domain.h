#pragma once

#include <cstdint>
#include <optional>

#include "kelvane/model/core/named_model_object.h"

namespace kelvane {

/// CLOCK_DOMAIN: a media clock that units, streams and ports share.
class AVB17221AEMClockDomain : public AVB17221AEMNamedModelObject {
 public:
  AVB17221AEMClockDomain() : AVB17221AEMNamedModelObject(DescriptorType::ClockDomain) {}

  /// The CLOCK_SOURCE that drives the domain.
  std::uint16_t clockSourceIndex() const { return get(clockSourceIndex_); }
  void setClockSourceIndex(std::uint16_t index) { set(clockSourceIndex_, index); }

  /// The indexes of those that may. The stored forms leave out a list that is absent, as it is at first.
  List<std::uint16_t> clockSources() const { return get(clockSources_).value_or(List<std::uint16_t>()); }
  bool hasClockSources() const { return get(clockSources_).has_value(); }
  void setClockSources(List<std::uint16_t> indexes) { set(clockSources_, std::move(indexes)); }
  void setClockSources(std::nullopt_t absent) { set(clockSources_, absent); }

  const FieldList& fields() const override;

 private:
  std::uint16_t clockSourceIndex_ = 0;
  std::optional<List<std::uint16_t>> clockSources_;
};

}  // namespace kelvane
