/*
 * Holds one frequency, magnitude and phase as plain floats, for use both as a point and as a limit
 * of a Bode plot value.
 */
#pragma once

#include <cstddef>

#include "kelvane/model/core/record.h"
#include "kelvane/platform/bytes.h"

namespace kelvane {

/// One point of a frequency response, or one limit of such points.
class AVB17221AEMBodePlotEntry final : public AEMRecord {
 public:
  // 3 * 4 = 12 bytes. valueData and the size sums of the Bode plot value rest on it, so it must
  // agree with the offsets in fields().
  static constexpr std::size_t kSize = 3 * sizeof(float);

  // All zeros, which is also what writeValues sends for an absent limit.
  AVB17221AEMBodePlotEntry() = default;
  AVB17221AEMBodePlotEntry(float frequency, float magnitude, float phase)
      : frequency_(frequency), magnitude_(magnitude), phase_(phase) {}

  float frequency() const { return frequency_; }
  void setFrequency(float frequency) { frequency_ = frequency; }
  float magnitude() const { return magnitude_; }
  void setMagnitude(float magnitude) { magnitude_ = magnitude; }
  float phase() const { return phase_; }
  void setPhase(float phase) { phase_ = phase; }

  /// The wire form.
  Bytes valueData() const;

  /// Empty.
  std::string debugLogStringWithIndentation(std::string_view indentation) const override;
  const FieldList& fields() const override;

 private:
  float frequency_ = 0;
  float magnitude_ = 0;
  float phase_ = 0;
};

}  // namespace kelvane
