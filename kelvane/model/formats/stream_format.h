#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kelvane/model/core/object.h"
#include "kelvane/model/formats/sampling_rate.h"
#include "kelvane/platform/bits.h"

namespace kelvane {

/// The 64-bit stream_format of IEEE 1722.1. Each kind of stream has a subclass, a view of the word with nothing else
/// in it: see iec61883_stream_format.h, aaf_stream_format.h, video_stream_format.h and data_stream_format.h.
///
///     auto format = AVB17221AEMStreamFormat::streamFormatWithFormat(0x00a0020840000800);
///     if (format && format->isSupportedAudioFormat()) reserve(format->maximumPDUSize());
///
/// A default constructor sets the bits that mark its class; a constructor from a word takes the word as it is. The
/// class, not the word, decides every answer, and only the factory picks a class. A field's setter stores the low bits
/// of its argument that fit and keeps the rest of the word.
///
/// The word is read and written whole, so other threads may read while one writes. To observe a format, hold it in an
/// `Observed`.
class AVB17221AEMStreamFormat : public AVB17221AEMObject {
 public:
  AVB17221AEMStreamFormat() = default;
  explicit AVB17221AEMStreamFormat(std::uint64_t word) : word_(word) {}
  AVB17221AEMStreamFormat(const AVB17221AEMStreamFormat& other) : AVB17221AEMStreamFormat(other.streamFormat()) {}
  AVB17221AEMStreamFormat& operator=(const AVB17221AEMStreamFormat& other) {
    setStreamFormat(other.streamFormat());
    return *this;
  }

  /// An object of the class that `word` calls for, or null if none fits.
  static std::shared_ptr<AVB17221AEMStreamFormat> streamFormatWithFormat(std::uint64_t word);

  /// Likewise from a "stream_format" or "current_stream_format" element; null for any other.
  static std::shared_ptr<AVB17221AEMStreamFormat> streamFormatWithXMLRepresentation(const XMLElement& element);

  /// A new object of the same class with the same word.
  virtual std::shared_ptr<AVB17221AEMStreamFormat> copy() const;

  std::uint64_t streamFormat() const { return word_.load(std::memory_order_relaxed); }
  void setStreamFormat(std::uint64_t word) { word_.store(word, std::memory_order_relaxed); }

  bool vendorFormat() const { return bits<VendorFormat>(); }
  void setVendorFormat(bool vendor) { setBits<VendorFormat>(vendor); }

  // Whether a local entity can carry the stream.
  virtual bool isSupportedAudioFormat() const { return false; }
  virtual bool isSupportedVideoFormat() const { return false; }

  // What the stream carries, which may be several of these.
  virtual bool isAudioFormat() const { return false; }
  virtual bool isVideoFormat() const { return false; }
  virtual bool isSMPTEFormat() const { return false; }
  virtual bool isMIDIFormat() const { return false; }
  virtual bool isControlFormat() const { return false; }
  virtual bool isClockFormat() const { return false; }

  /// The nominal sample or frame rate, if the format names one.
  virtual std::optional<AVB17221AEMSamplingRate> samplingRate() const { return std::nullopt; }

  /// Does nothing in a format that has no field for a rate.
  virtual void setSamplingRate(const AVB17221AEMSamplingRate& /*rate*/) {}

  // What a reservation needs: bytes with and without the AVTP headers, and PDUs per interval. 0 where the format does
  // not tell.
  virtual std::uint32_t maximumPDUSize() const { return 0; }
  virtual std::uint32_t maximumPayloadSize() const { return 0; }
  virtual std::uint16_t maximumIntervalFrames() const { return 0; }

  virtual std::uint16_t numberOfAudioChannels() const { return 0; }

  /// Whether the words are equal.
  virtual bool isCompatibleWithFormat(const AVB17221AEMStreamFormat& other) const;
  virtual bool isPotentiallyCompatibleWithFormat(const AVB17221AEMStreamFormat& other) const;

  /// Whether a listener in this format can take the talker's stream as it is.
  virtual bool isCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const;

  /// Whether it could once the counts that either side gives as a maximum are settled.
  virtual bool isPotentiallyCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const;

  /// A new object with the format that such a listener should use, or null if there is none.
  virtual std::shared_ptr<AVB17221AEMStreamFormat> streamFormatCompatibleWithTalkerFormat(
      const AVB17221AEMStreamFormat& talker) const;

  // The XML reader passes over, without failing, any element but "stream_format" and "current_stream_format".
  bool updateWithPlistEntry(const Plist& entry) override;
  Plist plistRepresentation() const override;
  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;
  std::string debugLogStringWithIndentation(std::string_view indentation) const override;
  std::string description() const override;
  std::uint32_t hash() const override;

  /// Whether `other` is a stream format of any class with the same word.
  bool isEqual(const AVB17221AEMObject& other) const override;

 protected:
  /// The header that every AVTP stream PDU starts with.
  static constexpr std::uint32_t kStreamHeaderSize = 24;

  template <class Field>
  typename Field::Value bits() const {
    return Field::of(streamFormat());
  }

  template <class Field>
  void setBits(typename Field::Value value) {
    setStreamFormat(Field::with(streamFormat(), value));
  }

  /// Whether the two words have the same bits under `mask`.
  bool agreesWith(const AVB17221AEMStreamFormat& other, std::uint64_t mask) const {
    return ((streamFormat() ^ other.streamFormat()) & mask) == 0;
  }

  /// Whether two sides can settle on a count: the one with the larger must mean it as a maximum.
  static constexpr bool canSettle(unsigned count, bool upTo, unsigned otherCount, bool otherUpTo) {
    return count == otherCount || (count > otherCount ? upTo : otherUpTo);
  }

 private:
  using VendorFormat = Flag<63>;

  std::atomic<std::uint64_t> word_ = 0;
};

/// A format that a vendor defines. A new one does not have `vendorFormat` set.
class AVB17221AEMVendorStreamFormat : public AVB17221AEMStreamFormat {
 public:
  using AVB17221AEMStreamFormat::AVB17221AEMStreamFormat;
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  std::uint64_t formatID() const { return bits<FormatID>(); }
  void setFormatID(std::uint64_t id) { setBits<FormatID>(id); }

 private:
  using FormatID = BitField<std::uint64_t, 47, 0>;
};

/// The base of the formats that IEEE 1722 defines.
class AVB17221AEMStandardStreamFormat : public AVB17221AEMStreamFormat {
 public:
  static constexpr std::uint8_t kSubtype61883OrIIDC = 0;
  static constexpr std::uint8_t kSubtypeMMA = 1;
  static constexpr std::uint8_t kSubtypeAAF = 2;
  static constexpr std::uint8_t kSubtypeCVF = 3;
  static constexpr std::uint8_t kSubtypeCRF = 4;
  static constexpr std::uint8_t kSubtypeTSCF = 5;
  static constexpr std::uint8_t kSubtypeSVF = 6;
  static constexpr std::uint8_t kSubtypeRVF = 7;
  static constexpr std::uint8_t kSubtypeVSF = 0x6F;

  /// With subtype 0, the sf bit: IEC 61883 and not IIDC.
  using Is61883 = Flag<55>;

  using AVB17221AEMStreamFormat::AVB17221AEMStreamFormat;
  std::shared_ptr<AVB17221AEMStreamFormat> copy() const override;

  std::uint8_t subtype() const { return bits<Subtype>(); }
  void setSubtype(std::uint8_t subtype) { setBits<Subtype>(subtype); }

 private:
  using Subtype = BitField<std::uint8_t, 62, 56>;
};

}  // namespace kelvane
