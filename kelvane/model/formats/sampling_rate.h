#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kelvane/model/formats/packed_value.h"

namespace kelvane {

/// The sampling_rate field of IEEE 1722.1: a base frequency in hertz or frames per second, and a pull that scales it.
/// Without pull the word is the frequency, so `AVB17221AEMSamplingRate(48000)` is 48 kHz.
class AVB17221AEMSamplingRate final : public PackedValue<AVB17221AEMSamplingRate, std::uint32_t> {
 public:
  static constexpr std::uint8_t kPullNone = 0;
  static constexpr std::uint8_t kPullNTSCDown = 1;  ///< 1/1.001
  static constexpr std::uint8_t kPullNTSCUp = 2;    ///< 1.001
  static constexpr std::uint8_t kPullPALDown = 3;   ///< 24/25
  static constexpr std::uint8_t kPullPALUp = 4;     ///< 25/24
  static constexpr std::uint8_t kPullEighth = 5;    ///< 1/8

  /// The IIDC frame-rate code that stands for none of the listed rates.
  static constexpr std::uint8_t kIIDCCustomFrameRate = 0xFF;

  AVB17221AEMSamplingRate() = default;
  explicit AVB17221AEMSamplingRate(Word word) : PackedValue(word) {}
  AVB17221AEMSamplingRate(std::uint8_t pull, std::uint32_t baseFrequency)
      : PackedValue(Pull::with(BaseFrequency::of(baseFrequency), pull)) {}

  /// The usual IIDC frame rates from 240 down to 7.5 per second, and those from 240 down to 15 with NTSC pull down.
  /// Both lists last as long as the process.
  static std::span<const AVB17221AEMSamplingRate> IIDCStandardFrameRates();
  static std::span<const AVB17221AEMSamplingRate> IIDCNTSCDownFrameRates();

  std::uint32_t samplingRate() const { return word(); }
  void setSamplingRate(std::uint32_t word) { setWord(word); }

  std::uint8_t pull() const { return Pull::of(word()); }
  void setPull(std::uint8_t pull) { setBits<Pull>(pull); }

  std::uint32_t baseFrequency() const { return BaseFrequency::of(word()); }
  void setBaseFrequency(std::uint32_t frequency) { setBits<BaseFrequency>(frequency); }

  /// The base frequency with the pull applied. The reserved pulls leave it as it is.
  double frequency() const;

  /// The IIDC code of this pull and base frequency, or `kIIDCCustomFrameRate`.
  std::uint8_t iidcVideoFrameRate() const;

  /// `kIIDCCustomFrameRate` clears the word; any other code without a rate changes nothing.
  void setIidcVideoFrameRate(std::uint8_t code);

  /// 48, 96 or 192 kHz without pull.
  bool isSupportedAudioSamplingRate() const;

  /// An IIDC rate of nominally 30 frames per second or fewer.
  bool isSupportedVideoSamplingRate() const;

  bool updateWithPlistEntry(const Plist& entry) override;
  Plist plistRepresentation() const override;
  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;
  std::string debugLogStringWithIndentation(std::string_view indentation) const override;
  std::string description() const override;

 private:
  using Pull = BitField<std::uint8_t, 31, 29>;
  using BaseFrequency = BitField<std::uint32_t, 28, 0>;
};

/// A minimum and a maximum rate. An absent one is left out of the serial forms and compares as the word 0.
class AVB17221AEMSamplingRateRange final : public AVB17221AEMObject {
 public:
  using Limit = std::optional<AVB17221AEMSamplingRate>;

  AVB17221AEMSamplingRateRange() = default;
  AVB17221AEMSamplingRateRange(const Limit& minimum, const Limit& maximum) : minimum_(minimum), maximum_(maximum) {}

  Limit minimumRate() const { return minimum_; }
  void setMinimumRate(const Limit& rate) { minimum_ = rate; }

  Limit maximumRate() const { return maximum_; }
  void setMaximumRate(const Limit& rate) { maximum_ = rate; }

  bool updateWithPlistEntry(const Plist& entry) override;
  Plist plistRepresentation() const override;
  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;
  std::string debugLogStringWithIndentation(std::string_view indentation) const override;
  std::string description() const override;
  std::uint32_t hash() const override;
  bool isEqual(const AVB17221AEMObject& other) const override;

 private:
  Limit minimum_;
  Limit maximum_;
};

}  // namespace kelvane
