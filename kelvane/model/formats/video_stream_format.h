/*
 * Gives typed access to the fields of the video stream formats, which are bit ranges of one format
 * word. The same bits differ in meaning between classes: bits 23 to 8 are the frame format in IIDC
 * but the type and width in Motion JPEG, so a word has to be read through the class that fits it.
 * In the compressed, SDI and raw formats the default constructors write the identifying fields,
 * base class first, while the inherited constructors do not run that code. Formats with known
 * headers add their size to the payload in `maximumPDUSize`.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "kelvane/model/formats/stream_format.h"

namespace kelvane {

/// IIDC video, the one kind that a local entity can carry.
class AVB17221AEMIIDCStreamFormat : public AVB17221AEMStandardStreamFormat {
 public:
  using AVB17221AEMStandardStreamFormat::AVB17221AEMStandardStreamFormat;
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  /// The frame format: see `AVB17221AEMVideoSize::iidcVideoFormatWithColorSpace`.
  std::uint16_t iidcFormat() const { return bits<FrameFormat>(); }
  // Also changes the payload size and the number of PDUs, which are worked out from this code at
  // each call.
  void setIidcFormat(std::uint16_t code) { setBits<FrameFormat>(code); }

  /// The frame rate: see `AVB17221AEMSamplingRate::iidcVideoFrameRate`.
  std::uint8_t iidcRate() const { return bits<FrameRate>(); }
  // Stores the code as given. `setSamplingRate` is the way to start from a rate.
  void setIidcRate(std::uint8_t code) { setBits<FrameRate>(code); }

  bool isVideoFormat() const override { return true; }

  /// YUV 4:2:2 at nominally 30 frames per second or fewer.
  bool isSupportedVideoFormat() const override;

  // Nothing if the frame-rate code stands for no rate.
  std::optional<AVB17221AEMSamplingRate> samplingRate() const override;

  /// A rate without a code changes nothing.
  void setSamplingRate(const AVB17221AEMSamplingRate& rate) override;

  // The payload is that of the override below and so depends on the frame format: with 1280 bytes
  // of payload, the PDU has 1280 plus the stream header.
  std::uint32_t maximumPDUSize() const override { return maximumPayloadSize() + kStreamHeaderSize; }
  std::uint32_t maximumPayloadSize() const override;

  /// The PDUs of one video frame.
  std::uint16_t maximumIntervalFrames() const override;

 private:
  using FrameFormat = BitField<std::uint16_t, 23, 8>;
  using FrameRate = BitField<std::uint8_t, 7, 0>;
};

/// The base of the compressed video formats.
class AVB17221AEMCVFStreamFormat : public AVB17221AEMStandardStreamFormat {
 public:
  using AVB17221AEMStandardStreamFormat::AVB17221AEMStandardStreamFormat;
  // Runs before the constructor body of a derived class, which then adds the format and its
  // subtype.
  AVB17221AEMCVFStreamFormat() { setSubtype(kSubtypeCVF); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  /// The payload is one that an RFC defines for RTP, and `formatSubtype` says which.
  static constexpr std::uint8_t kFormatRFC = 2;

  // These values of `formatSubtype` have their meaning only while `format` is `kFormatRFC`.
  static constexpr std::uint8_t kFormatSubtypeMJPEG = 0;
  static constexpr std::uint8_t kFormatSubtypeH264 = 1;
  static constexpr std::uint8_t kFormatSubtypeJPEG2000 = 2;

  std::uint8_t format() const { return bits<Format>(); }
  void setFormat(std::uint8_t format) { setBits<Format>(format); }

  std::uint8_t formatSubtype() const { return bits<FormatSubtype>(); }
  // Changes the format subtype alone. The derived classes use `setRFCPayload` to set it together
  // with `format`.
  void setFormatSubtype(std::uint8_t subtype) { setBits<FormatSubtype>(subtype); }

  // Holds for the three derived formats as well, which do not override it.
  bool isVideoFormat() const override { return true; }

 protected:
  // Of both kinds of JPEG.
  using ProgressiveScan = Flag<39>;
  // Both JPEG payloads count 8 bytes of headers beyond the stream header.
  static constexpr std::uint32_t kJPEGHeadersSize = kStreamHeaderSize + 8;

  // Sets both fields in one step, so that a new format does not carry a payload subtype without
  // the format that gives it meaning.
  void setRFCPayload(std::uint8_t subtype) {
    setFormat(kFormatRFC);
    setFormatSubtype(subtype);
  }

 private:
  using Format = BitField<std::uint8_t, 55, 48>;
  using FormatSubtype = BitField<std::uint8_t, 47, 40>;
};

/// Motion JPEG. Clients depend on the spelling of the name.
class AVB17221AEMCVFMJPEGStreamForamt : public AVB17221AEMCVFStreamFormat {
 public:
  using AVB17221AEMCVFStreamFormat::AVB17221AEMCVFStreamFormat;
  // The base constructor has already set the CVF subtype, so the word now identifies Motion JPEG
  // in full.
  AVB17221AEMCVFMJPEGStreamForamt() { setRFCPayload(kFormatSubtypeMJPEG); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  bool isProgressiveScan() const { return bits<ProgressiveScan>(); }
  void setProgressiveScan(bool progressive) { setBits<ProgressiveScan>(progressive); }

  std::uint8_t type() const { return bits<Type>(); }
  void setType(std::uint8_t type) { setBits<Type>(type); }

  std::uint8_t width() const { return bits<Width>(); }
  // The value is stored unscaled in 8 bits, so 255 is the largest; a number such as 1280 does not
  // fit.
  void setWidth(std::uint8_t width) { setBits<Width>(width); }

  std::uint8_t height() const { return bits<Height>(); }
  void setHeight(std::uint8_t height) { setBits<Height>(height); }

  // This class does not override `maximumPayloadSize`; it only adds the headers to the inherited
  // result.
  std::uint32_t maximumPDUSize() const override { return maximumPayloadSize() + kJPEGHeadersSize; }

 private:
  using Type = BitField<std::uint8_t, 23, 16>;
  using Width = BitField<std::uint8_t, 15, 8>;
  using Height = BitField<std::uint8_t, 7, 0>;
};

// H.264 video. It has no fields of its own and differs from its base in the payload subtype and
// the size of the headers.
class AVB17221AEMCVFH264StreamFormat : public AVB17221AEMCVFStreamFormat {
 public:
  using AVB17221AEMCVFStreamFormat::AVB17221AEMCVFStreamFormat;
  AVB17221AEMCVFH264StreamFormat() { setRFCPayload(kFormatSubtypeH264); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  std::uint32_t maximumPDUSize() const override { return maximumPayloadSize() + kHeadersSize; }

 private:
  /// The stream header and the H.264 timestamp.
  static constexpr std::uint32_t kHeadersSize = kStreamHeaderSize + 4;
};

// JPEG 2000 video. It shares the progressive-scan bit and the header size with Motion JPEG, but
// has no type, width or height.
class AVB17221AEMCVFJPEG2000StreamFormat : public AVB17221AEMCVFStreamFormat {
 public:
  using AVB17221AEMCVFStreamFormat::AVB17221AEMCVFStreamFormat;
  AVB17221AEMCVFJPEG2000StreamFormat() { setRFCPayload(kFormatSubtypeJPEG2000); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  bool isProgressiveScan() const { return bits<ProgressiveScan>(); }
  void setProgressiveScan(bool progressive) { setBits<ProgressiveScan>(progressive); }

  std::uint32_t maximumPDUSize() const override { return maximumPayloadSize() + kJPEGHeadersSize; }
};

/// SDI video.
class AVB17221AEMSVFStreamFormat : public AVB17221AEMStandardStreamFormat {
 public:
  using AVB17221AEMStandardStreamFormat::AVB17221AEMStandardStreamFormat;
  // Only the subtype is set here; the other fields stay as the base class leaves them.
  AVB17221AEMSVFStreamFormat() { setSubtype(kSubtypeSVF); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  bool isVideoFormat() const override { return true; }
};

/// Raw video.
class AVB17221AEMRVFStreamFormat : public AVB17221AEMStandardStreamFormat {
 public:
  using AVB17221AEMStandardStreamFormat::AVB17221AEMStandardStreamFormat;
  // As in the SDI format, the subtype is all that is set, and the PDU size is the one the base
  // class gives.
  AVB17221AEMRVFStreamFormat() { setSubtype(kSubtypeRVF); }
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  bool isVideoFormat() const override { return true; }
};

}  // namespace kelvane
