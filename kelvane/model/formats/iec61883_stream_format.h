#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kelvane/model/formats/stream_format.h"

namespace kelvane {

/// The base of the IEC 61883 formats.
class AVB17221AEM61883StreamFormat : public AVB17221AEMStandardStreamFormat {
 public:
  using AVB17221AEMStandardStreamFormat::AVB17221AEMStandardStreamFormat;
  AVB17221AEM61883StreamFormat() { setBits<Is61883>(true); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  static constexpr std::uint8_t kFmt618834 = 0x20;
  static constexpr std::uint8_t kFmt618836 = 0x10;
  static constexpr std::uint8_t kFmt618837 = 0x21;
  static constexpr std::uint8_t kFmt618838 = 0x01;

  std::uint8_t fmt() const { return bits<Fmt>(); }
  void setFmt(std::uint8_t fmt) { setBits<Fmt>(fmt); }

 protected:
  /// The stream header and the CIP header.
  static constexpr std::uint32_t kHeadersSize = kStreamHeaderSize + 8;

 private:
  using Fmt = BitField<std::uint8_t, 54, 49>;
};

/// IEC 61883-4: an MPEG-2 transport stream.
class AVB17221AEM618834StreamFormat : public AVB17221AEM61883StreamFormat {
 public:
  using AVB17221AEM61883StreamFormat::AVB17221AEM61883StreamFormat;
  AVB17221AEM618834StreamFormat() { setFmt(kFmt618834); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  std::uint32_t maximumPDUSize() const override { return maximumPayloadSize() + kHeadersSize; }
};

/// IEC 61883-7: an ITU-R BO.1294 System B stream.
class AVB17221AEM618837StreamFormat : public AVB17221AEM61883StreamFormat {
 public:
  using AVB17221AEM61883StreamFormat::AVB17221AEM61883StreamFormat;
  AVB17221AEM618837StreamFormat() { setFmt(kFmt618837); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  std::uint32_t maximumPDUSize() const override { return maximumPayloadSize() + kHeadersSize; }
};

/// IEC 61883-8: ITU-R BT.601 video.
class AVB17221AEM618838StreamFormat : public AVB17221AEM61883StreamFormat {
 public:
  using AVB17221AEM61883StreamFormat::AVB17221AEM61883StreamFormat;
  AVB17221AEM618838StreamFormat() { setFmt(kFmt618838); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  std::uint8_t videoMode() const { return bits<VideoMode>(); }
  void setVideoMode(std::uint8_t mode) { setBits<VideoMode>(mode); }

  std::uint8_t compressionMode() const { return bits<CompressionMode>(); }
  void setCompressionMode(std::uint8_t mode) { setBits<CompressionMode>(mode); }

  std::uint8_t colorSpace() const { return bits<ColorSpace>(); }
  void setColorSpace(std::uint8_t colorSpace) { setBits<ColorSpace>(colorSpace); }

  bool isVideoFormat() const override { return true; }
  std::uint32_t maximumPDUSize() const override { return maximumPayloadSize() + kHeadersSize; }

 private:
  using VideoMode = BitField<std::uint8_t, 23, 16>;
  using CompressionMode = BitField<std::uint8_t, 15, 8>;
  using ColorSpace = BitField<std::uint8_t, 7, 0>;
};

/// The base of the IEC 61883-6 audio formats, which send one data block of `dbs` 32-bit slots per sample time.
class AVB17221AEM618836StreamFormat : public AVB17221AEM61883StreamFormat {
 public:
  using AVB17221AEM61883StreamFormat::AVB17221AEM61883StreamFormat;
  AVB17221AEM618836StreamFormat() { setFmt(kFmt618836); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  static constexpr std::uint8_t kEventAM824 = 0;
  static constexpr std::uint8_t kEventFloat = 4;
  static constexpr std::uint8_t kEvent32Bit = 6;

  /// The sampling frequency code after those of 32, 44.1, 48, 88.2, 96, 176.4 and 192 kHz.
  static constexpr std::uint8_t kSfcNone = 7;

  std::uint8_t fdfEvt() const { return bits<FdfEvt>(); }
  void setFdfEvt(std::uint8_t event) { setBits<FdfEvt>(event); }

  std::uint8_t fdfSfc() const { return bits<FdfSfc>(); }
  void setFdfSfc(std::uint8_t code) { setBits<FdfSfc>(code); }

  std::uint8_t dbs() const { return bits<Dbs>(); }
  void setDbs(std::uint8_t size) { setBits<Dbs>(size); }

  bool isBlockingMode() const { return bits<Blocking>(); }
  void setBlockingMode(bool blocking) { setBits<Blocking>(blocking); }

  bool isNonblockingMode() const { return bits<Nonblocking>(); }
  void setNonblockingMode(bool nonblocking) { setBits<Nonblocking>(nonblocking); }

  /// Whether `dbs`, and each count of an AM824 format, is a maximum.
  bool upTo() const { return bits<UpTo>(); }
  void setUpTo(bool upTo) { setBits<UpTo>(upTo); }

  bool isSynchronousClock() const { return bits<SynchronousClock>(); }
  void setSynchronousClock(bool synchronous) { setBits<SynchronousClock>(synchronous); }

  bool isAudioFormat() const override { return true; }

  /// A known event type at 48, 96 or 192 kHz, with data blocks that fit an Ethernet frame in every mode that is set.
  bool isSupportedAudioFormat() const override;

  std::optional<AVB17221AEMSamplingRate> samplingRate() const override;

  /// Ignores the pull. A frequency without a code gives `kSfcNone`.
  void setSamplingRate(const AVB17221AEMSamplingRate& rate) override;

  std::uint32_t maximumPDUSize() const override { return maximumPayloadSize() + kHeadersSize; }

  /// For blocking mode if both modes are set; 0 if neither is.
  std::uint32_t maximumPayloadSize() const override;
  std::uint16_t maximumIntervalFrames() const override { return 1; }
  std::uint16_t numberOfAudioChannels() const override { return dbs(); }

  /// The event type, rate, modes and `dbs` agree, and the talker's clock is synchronous if the listener's is.
  bool isCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const override;
  bool isPotentiallyCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const override;

 private:
  using FdfEvt = BitField<std::uint8_t, 47, 43>;
  using FdfSfc = BitField<std::uint8_t, 42, 40>;
  using Dbs = BitField<std::uint8_t, 39, 32>;
  using Blocking = Flag<31>;
  using Nonblocking = Flag<30>;
  using UpTo = Flag<29>;
  using SynchronousClock = Flag<28>;

  /// The talker as an IEC 61883-6 format if only `dbs` could keep it from suiting this listener, else null.
  const AVB17221AEM618836StreamFormat* alikeButForDbs(const AVB17221AEMStreamFormat& talker) const;
};

/// IEC 61883-6 with a label in each slot that says what it carries. The counts tell how many slots carry what.
class AVB17221AEM618836AM824StreamFormat : public AVB17221AEM618836StreamFormat {
 public:
  using AVB17221AEM618836StreamFormat::AVB17221AEM618836StreamFormat;
  AVB17221AEM618836AM824StreamFormat() { setFdfEvt(kEventAM824); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  std::uint8_t iec60958Cnt() const { return bits<IEC60958Count>(); }
  void setIec60958Cnt(std::uint8_t count) { setBits<IEC60958Count>(count); }

  /// Multi-bit linear audio: the audio channels.
  std::uint8_t mblaCnt() const { return bits<MBLACount>(); }
  void setMblaCnt(std::uint8_t count) { setBits<MBLACount>(count); }

  std::uint8_t midiCnt() const { return bits<MIDICount>(); }
  void setMidiCnt(std::uint8_t count) { setBits<MIDICount>(count); }

  std::uint8_t smpteCnt() const { return bits<SMPTECount>(); }
  void setSmpteCnt(std::uint8_t count) { setBits<SMPTECount>(count); }

  /// Also needs an audio channel, and counts that add up to `dbs`.
  bool isSupportedAudioFormat() const override;
  bool isAudioFormat() const override { return mblaCnt() != 0 || iec60958Cnt() != 0; }
  bool isSMPTEFormat() const override { return smpteCnt() != 0; }
  bool isMIDIFormat() const override { return midiCnt() != 0; }
  bool isControlFormat() const override { return isSMPTEFormat(); }
  std::uint16_t numberOfAudioChannels() const override { return mblaCnt(); }

  /// Also needs an AM824 talker with the same counts, unless the talker's word is this one.
  bool isCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const override;

  /// Also true for any AM824 talker with which the counts can be settled, even at another rate or in another mode.
  bool isPotentiallyCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const override;

  /// Takes the smaller of each count and of `dbs`, but leaves room for the counts. The rest stays the listener's.
  std::shared_ptr<AVB17221AEMStreamFormat> streamFormatCompatibleWithTalkerFormat(
      const AVB17221AEMStreamFormat& talker) const override;

 private:
  using IEC60958Count = BitField<std::uint8_t, 23, 16>;
  using MBLACount = BitField<std::uint8_t, 15, 8>;
  using MIDICount = BitField<std::uint8_t, 7, 4>;
  using SMPTECount = BitField<std::uint8_t, 3, 0>;

  unsigned labelCount() const { return iec60958Cnt() + mblaCnt() + midiCnt() + smpteCnt(); }
};

/// IEC 61883-6 with 32-bit floating-point samples.
class AVB17221AEM618836FloatStreamFormat : public AVB17221AEM618836StreamFormat {
 public:
  using AVB17221AEM618836StreamFormat::AVB17221AEM618836StreamFormat;
  AVB17221AEM618836FloatStreamFormat() { setFdfEvt(kEventFloat); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  bool isSupportedAudioFormat() const override { return false; }
};

/// IEC 61883-6 with 32-bit fixed-point samples.
class AVB17221AEM61883632BitStreamFormat : public AVB17221AEM618836StreamFormat {
 public:
  using AVB17221AEM618836StreamFormat::AVB17221AEM618836StreamFormat;
  AVB17221AEM61883632BitStreamFormat() { setFdfEvt(kEvent32Bit); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  bool isSupportedAudioFormat() const override { return false; }
};

}  // namespace kelvane
