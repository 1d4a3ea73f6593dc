/*
 * Presents four kinds of stream format as typed views of a single format word. A default
 * constructor writes its class's subtype into the word; the inherited constructors skip that step
 * and leave the subtype to the base class. The accessors then read and write fixed bit ranges, and
 * the size methods compute from those fields at each call, so no cached size has to be refreshed
 * after a setter runs.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kelvane/model/formats/stream_format.h"

// The standard formats that carry neither audio nor video.

namespace kelvane {

/// MIDI.
class AVB17221AEMMMAStreamFormat : public AVB17221AEMStandardStreamFormat {
 public:
  using AVB17221AEMStandardStreamFormat::AVB17221AEMStandardStreamFormat;
  AVB17221AEMMMAStreamFormat() { setSubtype(kSubtypeMMA); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  bool isMIDIFormat() const override { return true; }
  std::uint32_t maximumPDUSize() const override { return maximumPayloadSize() + kStreamHeaderSize; }
};

/// The Clock Reference Format: timestamps of a media clock.
class AVB17221AEMCRFStreamFormat : public AVB17221AEMStandardStreamFormat {
 public:
  using AVB17221AEMStandardStreamFormat::AVB17221AEMStandardStreamFormat;
  AVB17221AEMCRFStreamFormat() { setSubtype(kSubtypeCRF); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  // Values for `setType`. The field has four bits, so `type()` can also return a number from 5 to
  // 15 that has no constant here.
  static constexpr std::uint8_t kTypeUser = 0;
  static constexpr std::uint8_t kTypeAudio = 1;
  static constexpr std::uint8_t kTypeVideoFrame = 2;
  static constexpr std::uint8_t kTypeVideoLine = 3;
  static constexpr std::uint8_t kTypeMachineCycle = 4;

  std::uint8_t type() const { return bits<Type>(); }
  void setType(std::uint8_t type) { setBits<Type>(type); }

  /// The clock events from one timestamp to the next.
  std::uint16_t timestampInterval() const { return bits<TimestampInterval>(); }
  // The field has 12 bits, so 4095 is the longest interval it can hold.
  void setTimestampInterval(std::uint16_t interval) { setBits<TimestampInterval>(interval); }

  std::uint8_t timestampsPerPDU() const { return bits<TimestampsPerPDU>(); }
  void setTimestampsPerPDU(std::uint8_t count) { setBits<TimestampsPerPDU>(count); }

  bool isClockFormat() const override { return true; }

  /// Always present, pull included.
  std::optional<AVB17221AEMSamplingRate> samplingRate() const override;
  // Stores the whole 32-bit rate word, so the pull goes in together with the base frequency.
  void setSamplingRate(const AVB17221AEMSamplingRate& rate) override { setBits<Rate>(rate.word()); }

  // Adds the CRF header in place of the `kStreamHeaderSize` that the MIDI format uses. With 6
  // timestamps the payload is 6 * 8 = 48 bytes and the PDU 48 + 20 = 68.
  std::uint32_t maximumPDUSize() const override { return maximumPayloadSize() + kHeaderSize; }
  std::uint32_t maximumPayloadSize() const override { return timestampsPerPDU() * kTimestampSize; }
  std::uint16_t maximumIntervalFrames() const override { return 1; }

 private:
  using Type = BitField<std::uint8_t, 55, 52>;
  using TimestampInterval = BitField<std::uint16_t, 51, 40>;
  using TimestampsPerPDU = BitField<std::uint8_t, 39, 32>;
  using Rate = BitField<std::uint32_t, 31, 0>;

  static constexpr std::uint32_t kHeaderSize = 20;
  static constexpr std::uint32_t kTimestampSize = 8;
};

/// The Time-Synchronous Control Format.
class AVB17221AEMTSCFStreamFormat : public AVB17221AEMStandardStreamFormat {
 public:
  using AVB17221AEMStandardStreamFormat::AVB17221AEMStandardStreamFormat;
  AVB17221AEMTSCFStreamFormat() { setSubtype(kSubtypeTSCF); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  std::uint8_t protocolType() const { return bits<ProtocolType>(); }
  void setProtocolType(std::uint8_t type) { setBits<ProtocolType>(type); }

  bool isControlFormat() const override { return true; }

 private:
  using ProtocolType = BitField<std::uint8_t, 55, 52>;
};

/// The standard subtype for vendor-specific streams.
class AVB17221AEMVSFStreamFormat : public AVB17221AEMStandardStreamFormat {
 public:
  using AVB17221AEMStandardStreamFormat::AVB17221AEMStandardStreamFormat;
  AVB17221AEMVSFStreamFormat() { setSubtype(kSubtypeVSF); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  std::uint64_t formatID() const { return bits<FormatID>(); }
  // Only 48 bits of the argument have room; the 16 bits above them in the format word belong to
  // other fields, the subtype among them.
  void setFormatID(std::uint64_t id) { setBits<FormatID>(id); }

 private:
  using FormatID = BitField<std::uint64_t, 47, 0>;
};

}  // namespace kelvane
