#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kelvane/model/controls/linear_value.h"
#include "kelvane/model/controls/valued_control.h"
#include "kelvane/model/topology/signal.h"

namespace kelvane {

/// MIXER: sums several signals, at the level of one linear value.
class AVB17221AEMMixer : public AEMValuedControl {
 public:
  AVB17221AEMMixer() : AEMValuedControl(DescriptorType::Mixer) {}

  List<AVB17221AEMSignal> sources() const { return get(sources_).value_or(List<AVB17221AEMSignal>()); }
  bool hasSources() const { return get(sources_).has_value(); }
  void setSources(List<AVB17221AEMSignal> sources) { set(sources_, std::move(sources)); }
  void setSources(std::nullopt_t absent) { set(sources_, absent); }

  /// How many sources the wire form takes beside a value of this type; none unless the type is linear.
  std::uint16_t maxSources() const;

  /// The mixer's own value object, or null. The setter stores a copy.
  std::shared_ptr<AVB17221AEMControlDescriptorLinearValue> value() const {
    return std::static_pointer_cast<AVB17221AEMControlDescriptorLinearValue>(onlyValue());
  }
  void setValue(const std::shared_ptr<const AVB17221AEMControlDescriptorLinearValue>& value) {
    setOnlyValue(value.get());
  }

  const FieldList& fields() const override;

 private:
  std::optional<List<AVB17221AEMSignal>> sources_;
};

}  // namespace kelvane
