/*
 * Holds the current format and rate of a sensor cluster and the lists it supports, each of them
 * optional. The list getters turn an absent list into an empty one, so the `has` methods are
 * needed to tell the two apart. `fields()` ties the same four members to their stored forms.
 */
#pragma once

#include <optional>

#include "kelvane/model/formats/sampling_rate.h"
#include "kelvane/model/formats/sensor_format.h"
#include "kelvane/model/topology/cluster.h"

namespace kelvane {

/// SENSOR_CLUSTER: one sensor signal in a stream port. XML leaves out a list that is absent, as both are at first.
class AVB17221AEMSensorCluster : public AVB17221AEMCluster {
 public:
  AVB17221AEMSensorCluster() : AVB17221AEMCluster(DescriptorType::SensorCluster) {}

  std::optional<AVB17221AEMSensorFormat> currentSensorFormat() const { return get(currentSensorFormat_); }
  // Passing `std::nullopt` clears the current format. The value is not checked against
  // `formats()`.
  void setCurrentSensorFormat(std::optional<AVB17221AEMSensorFormat> format) {
    set(currentSensorFormat_, std::move(format));
  }
  std::optional<AVB17221AEMSamplingRate> currentSamplingRate() const { return get(currentSamplingRate_); }
  void setCurrentSamplingRate(std::optional<AVB17221AEMSamplingRate> rate) {
    set(currentSamplingRate_, std::move(rate));
  }

  /// The supported formats.
  List<AVB17221AEMSensorFormat> formats() const { return get(formats_).value_or(List<AVB17221AEMSensorFormat>()); }
  // True for a list that is present but empty, for which `formats()` gives the same result as for
  // an absent one.
  bool hasFormats() const { return get(formats_).has_value(); }
  void setFormats(List<AVB17221AEMSensorFormat> formats) { set(formats_, std::move(formats)); }
  // Makes the list absent, whereas an empty `List` leaves it present with no entries.
  void setFormats(std::nullopt_t absent) { set(formats_, absent); }

  /// The supported rates.
  List<AVB17221AEMSamplingRate> samplingRates() const {
    return get(samplingRates_).value_or(List<AVB17221AEMSamplingRate>());
  }
  bool hasSamplingRates() const { return get(samplingRates_).has_value(); }
  void setSamplingRates(List<AVB17221AEMSamplingRate> rates) { set(samplingRates_, std::move(rates)); }
  void setSamplingRates(std::nullopt_t absent) { set(samplingRates_, absent); }

  const FieldList& fields() const override;

 private:
  std::optional<AVB17221AEMSensorFormat> currentSensorFormat_;
  std::optional<AVB17221AEMSamplingRate> currentSamplingRate_;
  // Has three states: absent, present but empty, and filled.
  std::optional<List<AVB17221AEMSensorFormat>> formats_;
  std::optional<List<AVB17221AEMSamplingRate>> samplingRates_;
};

}  // namespace kelvane
