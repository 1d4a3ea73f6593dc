#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kelvane/model/formats/sampling_rate.h"
#include "kelvane/model/topology/unit.h"

namespace kelvane {

/// AUDIO_UNIT: a unit with a sampling rate, whose stream ports hold audio clusters and maps.
class AVB17221AEMAudioUnit : public AVB17221AEMUnit {
 public:
  AVB17221AEMAudioUnit() : AVB17221AEMUnit(DescriptorType::AudioUnit) {}

  AVB17221AEMSamplingRate currentSamplingRate() const { return get(currentSamplingRate_); }
  void setCurrentSamplingRate(AVB17221AEMSamplingRate rate) { set(currentSamplingRate_, std::move(rate)); }

  /// The supported rates. The stored forms leave out a list that is absent, as it is at first.
  List<AVB17221AEMSamplingRate> samplingRates() const {
    return get(samplingRates_).value_or(List<AVB17221AEMSamplingRate>());
  }
  bool hasSamplingRates() const { return get(samplingRates_).has_value(); }
  void setSamplingRates(List<AVB17221AEMSamplingRate> rates) { set(samplingRates_, std::move(rates)); }
  void setSamplingRates(std::nullopt_t absent) { set(samplingRates_, absent); }

  void appendFixedDescriptorContentToString(std::string& text, std::string_view indent) const override;
  const FieldList& fields() const override;

 private:
  AVB17221AEMSamplingRate currentSamplingRate_;
  std::optional<List<AVB17221AEMSamplingRate>> samplingRates_;
};

}  // namespace kelvane
