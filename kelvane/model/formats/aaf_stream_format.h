#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kelvane/model/formats/stream_format.h"

namespace kelvane {

/// The base of the AVTP Audio Format's two kinds, PCM and AES3.
class AVB17221AEMAAFStreamFormat : public AVB17221AEMStandardStreamFormat {
 public:
  using AVB17221AEMStandardStreamFormat::AVB17221AEMStandardStreamFormat;
  AVB17221AEMAAFStreamFormat() { setSubtype(kSubtypeAAF); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  static constexpr std::uint8_t kFormatUnspecified = 0;
  static constexpr std::uint8_t kFormatFloat32 = 1;
  static constexpr std::uint8_t kFormatInteger32 = 2;
  static constexpr std::uint8_t kFormatInteger24 = 3;
  static constexpr std::uint8_t kFormatInteger16 = 4;
  static constexpr std::uint8_t kFormatAES3 = 5;

  /// The nominal sample rate code before those of 8, 16, 32, 44.1, 48, 88.2, 96, 176.4, 192 and 24 kHz.
  static constexpr std::uint8_t kRateUnspecified = 0;

  /// Whether the number of PCM channels or AES3 streams is a maximum.
  bool upTo() const { return bits<UpTo>(); }
  void setUpTo(bool upTo) { setBits<UpTo>(upTo); }

  std::uint8_t nominalSampleRate() const { return bits<NominalSampleRate>(); }
  void setNominalSampleRate(std::uint8_t code) { setBits<NominalSampleRate>(code); }

  std::uint8_t format() const { return bits<Format>(); }
  void setFormat(std::uint8_t format) { setBits<Format>(format); }

  bool isAudioFormat() const override { return true; }

  /// 32-bit samples at 48, 96 or 192 kHz. Neither kind inherits this, so the factory makes no supported AAF format.
  bool isSupportedAudioFormat() const override;

  std::optional<AVB17221AEMSamplingRate> samplingRate() const override;

  /// Ignores the pull. A frequency without a code gives `kRateUnspecified`.
  void setSamplingRate(const AVB17221AEMSamplingRate& rate) override;

  /// The talker is of the same kind and agrees in every field but `upTo` and the bit depth.
  bool isCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const override;
  bool isPotentiallyCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const override;

  /// Takes the smaller number of channels or streams. The rest stays the listener's.
  std::shared_ptr<AVB17221AEMStreamFormat> streamFormatCompatibleWithTalkerFormat(
      const AVB17221AEMStreamFormat& talker) const override;

 protected:
  /// How many PCM channels or AES3 streams a PDU carries.
  using Width = BitField<std::uint16_t, 31, 22>;

  /// How many PDUs of `samples` sample times each one class A interval may take; 0 without samples or a rate.
  std::uint16_t intervalFrames(unsigned samples) const;

 private:
  using UpTo = Flag<52>;
  using NominalSampleRate = BitField<std::uint8_t, 51, 48>;
  using Format = BitField<std::uint8_t, 47, 40>;

  /// Whether `talker` is of this kind and agrees in the fields that the kind adds, the width aside.
  virtual bool agreesInKind(const AVB17221AEMStreamFormat& /*talker*/) const { return false; }

  bool alikeButForWidth(const AVB17221AEMStreamFormat& talker) const;
};

/// AAF with PCM samples. A new one has `kFormatUnspecified`.
class AVB17221AEMAAFPCMStreamFormat : public AVB17221AEMAAFStreamFormat {
 public:
  using AVB17221AEMAAFStreamFormat::AVB17221AEMAAFStreamFormat;
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  std::uint8_t bitDepth() const { return bits<BitDepth>(); }
  void setBitDepth(std::uint8_t depth) { setBits<BitDepth>(depth); }

  std::uint16_t channelsPerFrame() const { return bits<Width>(); }
  void setChannelsPerFrame(std::uint16_t channels) { setBits<Width>(channels); }

  std::uint16_t samplesPerFrame() const { return bits<SamplesPerFrame>(); }
  void setSamplesPerFrame(std::uint16_t samples) { setBits<SamplesPerFrame>(samples); }

  bool isSupportedAudioFormat() const override { return false; }
  std::uint32_t maximumPDUSize() const override { return maximumPayloadSize() + kStreamHeaderSize; }
  std::uint32_t maximumPayloadSize() const override;
  std::uint16_t maximumIntervalFrames() const override { return intervalFrames(samplesPerFrame()); }
  std::uint16_t numberOfAudioChannels() const override { return channelsPerFrame(); }

 private:
  using BitDepth = BitField<std::uint8_t, 39, 32>;
  using SamplesPerFrame = BitField<std::uint16_t, 21, 12>;

  bool agreesInKind(const AVB17221AEMStreamFormat& talker) const override;
};

/// AAF with AES3 streams of two channels each.
class AVB17221AEMAAFAES3StreamFormat : public AVB17221AEMAAFStreamFormat {
 public:
  using AVB17221AEMAAFStreamFormat::AVB17221AEMAAFStreamFormat;
  AVB17221AEMAAFAES3StreamFormat() { setFormat(kFormatAES3); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  /// AES3 frames per PDU.
  std::uint8_t framesPerFrame() const { return bits<FramesPerFrame>(); }
  void setFramesPerFrame(std::uint8_t frames) { setBits<FramesPerFrame>(frames); }

  std::uint16_t streamsPerFrame() const { return bits<Width>(); }
  void setStreamsPerFrame(std::uint16_t streams) { setBits<Width>(streams); }

  /// Who defines `dataType`: 0 unspecified, 1 PCM, 2 SMPTE 338, 3 IEC 61937, 4 a vendor.
  std::uint8_t dataTypeReference() const { return bits<DataTypeReference>(); }
  void setDataTypeReference(std::uint8_t reference) { setBits<DataTypeReference>(reference); }

  std::uint16_t dataType() const { return bits<DataType>(); }
  void setDataType(std::uint16_t type) { setBits<DataType>(type); }

  bool isSupportedAudioFormat() const override { return false; }
  std::uint32_t maximumPDUSize() const override { return maximumPayloadSize() + kStreamHeaderSize; }
  std::uint32_t maximumPayloadSize() const override;
  std::uint16_t maximumIntervalFrames() const override { return intervalFrames(framesPerFrame()); }
  std::uint16_t numberOfAudioChannels() const override { return static_cast<std::uint16_t>(2 * streamsPerFrame()); }

 private:
  using FramesPerFrame = BitField<std::uint8_t, 39, 32>;
  using DataTypeReference = BitField<std::uint8_t, 18, 16>;
  using DataType = BitField<std::uint16_t, 15, 0>;

  bool agreesInKind(const AVB17221AEMStreamFormat& talker) const override;
};

}  // namespace kelvane
