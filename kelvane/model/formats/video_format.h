#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kelvane/model/formats/color_space.h"
#include "kelvane/model/formats/packed_value.h"

namespace kelvane {

/// The format_specific word of a video cluster. The last three fields overlap: the cluster's format says which applies.
class AVB17221AEMVideoFormatSpecific final : public PackedValue<AVB17221AEMVideoFormatSpecific, std::uint32_t> {
 public:
  AVB17221AEMVideoFormatSpecific() = default;
  explicit AVB17221AEMVideoFormatSpecific(Word word) : PackedValue(word) {}

  std::uint32_t formatSpecific() const { return word(); }
  void setFormatSpecific(std::uint32_t word) { setWord(word); }

  std::uint8_t contentProtection() const { return ContentProtection::of(word()); }
  void setContentProtection(std::uint8_t protection) { setBits<ContentProtection>(protection); }

  std::uint8_t profile() const { return Profile::of(word()); }
  void setProfile(std::uint8_t profile) { setBits<Profile>(profile); }

  std::uint8_t level() const { return Level::of(word()); }
  void setLevel(std::uint8_t level) { setBits<Level>(level); }

  std::uint16_t formatSubtype() const { return Subtype::of(word()); }
  void setFormatSubtype(std::uint16_t subtype) { setBits<Subtype>(subtype); }

  std::uint16_t rtpPayloadSubtype() const { return Subtype::of(word()); }
  void setRtpPayloadSubtype(std::uint16_t subtype) { setBits<Subtype>(subtype); }

  // The XML reader fails for any element but "format_specific" and "current_format_specific".
  bool updateWithPlistEntry(const Plist& entry) override;
  Plist plistRepresentation() const override;
  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;
  std::string debugLogStringWithIndentation(std::string_view indentation) const override;

 private:
  using ContentProtection = BitField<std::uint8_t, 31, 28>;
  using Profile = BitField<std::uint8_t, 23, 16>;
  using Level = BitField<std::uint8_t, 7, 0>;
  using Subtype = BitField<std::uint16_t, 15, 0>;
};

/// The shape of a pixel.
class AVB17221AEMVideoAspectRatio final : public PackedValue<AVB17221AEMVideoAspectRatio, std::uint16_t> {
 public:
  AVB17221AEMVideoAspectRatio() = default;
  explicit AVB17221AEMVideoAspectRatio(Word word) : PackedValue(word) {}
  AVB17221AEMVideoAspectRatio(std::uint8_t width, std::uint8_t height)
      : PackedValue(Width::with(Word{height}, width)) {}

  std::uint16_t aspectRatio() const { return word(); }
  void setAspectRatio(std::uint16_t word) { setWord(word); }

  std::uint8_t pixelWidth() const { return Width::of(word()); }
  void setPixelWidth(std::uint8_t width) { setBits<Width>(width); }

  std::uint8_t pixelHeight() const { return Height::of(word()); }
  void setPixelHeight(std::uint8_t height) { setBits<Height>(height); }

  bool updateWithPlistEntry(const Plist& entry) override;
  Plist plistRepresentation() const override;
  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;
  std::string debugLogStringWithIndentation(std::string_view indentation) const override;
  std::string description() const override;

 private:
  using Width = BitField<std::uint8_t, 15, 8>;
  using Height = BitField<std::uint8_t, 7, 0>;
};

/// The size of a frame in pixels.
class AVB17221AEMVideoSize final : public PackedValue<AVB17221AEMVideoSize, std::uint32_t> {
 public:
  /// The IIDC frame-format code that stands for none of the listed formats.
  static constexpr std::uint16_t kIIDCCustomFrameFormat = 0xFFFF;

  AVB17221AEMVideoSize() = default;
  explicit AVB17221AEMVideoSize(Word word) : PackedValue(word) {}
  AVB17221AEMVideoSize(std::uint16_t width, std::uint16_t height) : PackedValue(Width::with(Word{height}, width)) {}

  /// The size of a monochrome, RGB or YUV 4:2:2 frame format; 0 by 0 for any other code, ARGB and BGRA included.
  static AVB17221AEMVideoSize videoSizeForIIDCFrameFormat(std::uint16_t frameFormat);

  /// The sizes to offer on a gigabit and on a 100 megabit link, largest first. Both lists last as long as the process.
  static std::span<const AVB17221AEMVideoSize> IIDCStandardSizes1G();
  static std::span<const AVB17221AEMVideoSize> IIDCStandardSizes100M();

  std::uint32_t videoSize() const { return word(); }
  void setVideoSize(std::uint32_t word) { setWord(word); }

  std::uint16_t frameWidth() const { return Width::of(word()); }
  void setFrameWidth(std::uint16_t width) { setBits<Width>(width); }

  std::uint16_t frameHeight() const { return Height::of(word()); }
  void setFrameHeight(std::uint16_t height) { setBits<Height>(height); }

  /// The IIDC frame format of this size and colour space, or `kIIDCCustomFrameFormat`.
  std::uint16_t iidcVideoFormatWithColorSpace(std::uint16_t colorSpace) const;

  std::uint32_t pixelsPerFrame() const { return std::uint32_t{frameWidth()} * frameHeight(); }

  /// Rounded up, and at most the largest value of the type; 0 if the colour space has no pixel format.
  std::uint32_t bytesPerFrameWithColorSpace(std::uint16_t colorSpace) const;

  /// The largest payload that divides a frame into equal PDUs. Never 0.
  std::uint32_t iidcBytesPerPDUWithColorSpace(std::uint16_t colorSpace) const;

  bool updateWithPlistEntry(const Plist& entry) override;
  Plist plistRepresentation() const override;
  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;
  std::string debugLogStringWithIndentation(std::string_view indentation) const override;
  std::string description() const override;

 private:
  using Width = BitField<std::uint16_t, 31, 16>;
  using Height = BitField<std::uint16_t, 15, 0>;
};

}  // namespace kelvane
