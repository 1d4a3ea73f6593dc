#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "kelvane/model/formats/color_space.h"

// The tables behind the colour-space functions, the frame sizes and their display strings. Not for clients.

namespace kelvane::detail {

/// The first row of `table` whose `column` equals `key`, or null.
template <class Table, class Row, class Column, class Key>
constexpr const Row* findRow(const Table& table, Column Row::* column, const Key& key) {
  const auto found = std::ranges::find(table, key, column);
  return found == std::end(table) ? nullptr : &*found;
}

struct ColorSpace {
  std::uint16_t code;
  std::string_view name;
  unsigned bitsPerPixel = 0;
  std::uint32_t pixelFormat = 0;
  bool streamable = false;
};

// Applications store these names, so their slips stay.
inline constexpr ColorSpace kColorSpaces[] = {
    {kColorSpaceMono8, "8 bit monochrome", 8, kPixelFormatMono8, true},
    {1, "12 bit monochrome"},
    {2, "16 bit monochrome"},
    {3, "26 bit signed monochrome"},
    {4, "YUV 4:1:1"},
    {kColorSpaceYUV422, "YUV 4:2:2", 16, kPixelFormatYUV422, true},
    {kColorSpaceYUV444, "YUV 4:4:4", 24, kPixelFormatYUV444, true},
    {kColorSpaceRGB24, "24 bit RGB packed", 24, kPixelFormatRGB24, true},
    {kColorSpaceRGB48, "48 bit RGB", 48, kPixelFormatRGB48, true},
    {9, "48 bit signed RGB"},
    {10, "8 bit Bayer Green-Red"},
    {11, "12 bit Bayer Green-Red"},
    {12, "16 bit Bayer Green-Red"},
    {13, "8 but Bayer Red-Green"},
    {14, "12 bit Bayer Red-Green"},
    {15, "16 bit Bayer Red-Greed"},
    {16, "8 bit Bayer Green-Blue"},
    {17, "12 bit Bayer Green-Blue"},
    {18, "16 bit Bayer Green-Blue"},
    {19, "8 bit Bayer Blue-Green"},
    {20, "12 bit Bayer Blue-Green"},
    {21, "16 bit Bayer Blue-Green"},
    {kColorSpaceARGB32, "8 bit ARGB", 32, kPixelFormatARGB32, true},
    {kColorSpaceBGRA32, "8 bit BGRA", 32, kPixelFormatBGRA32, true},
    {kColorSpaceYUV420FullRange, "YUV 4:2:0 Full Range", 12, kPixelFormatYUV420FullRange},
    {kColorSpaceYUV420VideoRange, "YUV 4:2:0 Video Range", 12, kPixelFormatYUV420VideoRange},
};

// An IIDC frame format is one of these colour spaces at one of the sizes below.
struct IIDCColor {
  std::uint16_t colorSpace;
  std::string_view name;
};

inline constexpr IIDCColor kIIDCColors[] = {
    {kColorSpaceMono8, "8 bit Mono"},   {kColorSpaceRGB24, "8 bit RGB packed"}, {kColorSpaceYUV422, "YUV 4:2:2"},
    {kColorSpaceARGB32, "32 bit ARGB"}, {kColorSpaceBGRA32, "32 bit BGRA"},
};

/// Only the codes of the first colour spaces lead back to a size and a colour space.
inline constexpr std::size_t kDecodableIIDCColors = 3;

struct IIDCSize {
  std::uint16_t width;
  std::uint16_t height;
  std::uint16_t codes[std::size(kIIDCColors)];
  std::string_view name;
};

// clang-format off
inline constexpr IIDCSize kIIDCSizes[] = {
    { 640,  480, {  0,   1,   2, 4096, 4352}, "VGA"},
    {1024,  768, {  8,   9,  10, 4097, 4353}, "XGA"},
    {1280,  720, { 16,  17,  18, 4098, 4354}, "HD720p"},
    {1280,  960, { 24,  25,  26, 4099, 4355}, "SXGA"},
    {1600, 1200, { 32,  33,  34, 4100, 4356}, "UXGA"},
    {1920, 1080, { 40,  41,  42, 4101, 4357}, "HD1080p"},
    { 320,  240, {256, 257, 258, 4102, 4358}, "HVGA"},
};
// clang-format on

struct IIDCFrame {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t colorSpace = kColorSpaceRGB24;
};

/// What a frame-format code stands for; an empty RGB frame if it cannot be decoded.
constexpr IIDCFrame decodeIIDCFrameFormat(std::uint16_t code) {
  for (const IIDCSize& size : kIIDCSizes) {
    for (std::size_t color = 0; color < kDecodableIIDCColors; ++color) {
      if (size.codes[color] == code) return {size.width, size.height, kIIDCColors[color].colorSpace};
    }
  }
  return {};
}

}  // namespace kelvane::detail
