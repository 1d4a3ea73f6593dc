#pragma once

#include <cstdint>

namespace kelvane {

// The colour spaces of a video cluster that have a pixel format.
inline constexpr std::uint16_t kColorSpaceMono8 = 0;
inline constexpr std::uint16_t kColorSpaceYUV422 = 5;
inline constexpr std::uint16_t kColorSpaceYUV444 = 6;
inline constexpr std::uint16_t kColorSpaceRGB24 = 7;
inline constexpr std::uint16_t kColorSpaceRGB48 = 8;
inline constexpr std::uint16_t kColorSpaceARGB32 = 256;
inline constexpr std::uint16_t kColorSpaceBGRA32 = 257;
inline constexpr std::uint16_t kColorSpaceYUV420FullRange = 258;
inline constexpr std::uint16_t kColorSpaceYUV420VideoRange = 259;

// The pixel formats of video buffers: a depth or a four-character code.
inline constexpr std::uint32_t kPixelFormatMono8 = 8;
inline constexpr std::uint32_t kPixelFormatRGB24 = 24;
inline constexpr std::uint32_t kPixelFormatARGB32 = 32;
inline constexpr std::uint32_t kPixelFormatYUV422 = 0x32767579;            ///< 2vuy
inline constexpr std::uint32_t kPixelFormatYUV444 = 0x76333038;            ///< v308
inline constexpr std::uint32_t kPixelFormatRGB48 = 0x62343872;             ///< b48r
inline constexpr std::uint32_t kPixelFormatBGRA32 = 0x42475241;            ///< BGRA
inline constexpr std::uint32_t kPixelFormatYUV420FullRange = 0x66343230;   ///< f420
inline constexpr std::uint32_t kPixelFormatYUV420VideoRange = 0x79343230;  ///< y420

/// 0 for a colour space without a pixel format.
unsigned AVB17221AEMVideoColorSpaceBitsPerPixel(std::uint16_t colorSpace);

/// Whether buffers of this pixel format can be streamed. The 4:2:0 formats convert, but cannot.
bool AVB17221AEMVideoColorSpaceSupportsPVPixelFormatType(std::uint32_t pixelFormat);

/// Whether the colour space has a pixel format that can be streamed.
bool AVB17221AEMVideoColorSpaceIsSupportedByPVPixelFormatType(std::uint16_t colorSpace);

/// 8-bit monochrome for an unknown pixel format.
std::uint16_t AVB17221AEMVideoColorSpaceFromPVPixelFormatType(std::uint32_t pixelFormat);

/// 0 for a colour space without a pixel format.
std::uint32_t AVB17221AEMVideoColorSpaceToPVPixelFormatType(std::uint16_t colorSpace);

/// 24-bit RGB for every IIDC frame format that is not a monochrome or YUV 4:2:2 one.
std::uint16_t AVB17221AEMVideoColorSpaceFromIIDCVideoFormat(std::uint16_t frameFormat);

}  // namespace kelvane
