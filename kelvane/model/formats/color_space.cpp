/*
 * Translates between video colour spaces and pixel formats by finding one row of a shared table,
 * either by code or by pixel format. A miss yields a default row, so the public functions read a
 * member without testing for failure. IIDC frame formats go through a separate decoder instead.
 */
#include "kelvane/model/formats/color_space.h"

#include "kelvane/model/formats/internal/video_tables.h"

namespace kelvane {
namespace {

using detail::ColorSpace;

ColorSpace withCode(std::uint16_t colorSpace) {
  const ColorSpace* row = findRow(detail::kColorSpaces, &ColorSpace::code, colorSpace);
  return row ? *row : ColorSpace();
}

ColorSpace withPixelFormat(std::uint32_t pixelFormat) {
  const ColorSpace* row = findRow(detail::kColorSpaces, &ColorSpace::pixelFormat, pixelFormat);
  // Without the test for 0, a search for 0 could match a colour space that merely lacks a pixel
  // format.
  return row && pixelFormat != 0 ? *row : ColorSpace();  // In the table, 0 stands for no pixel format.
}

}  // namespace

unsigned AVB17221AEMVideoColorSpaceBitsPerPixel(std::uint16_t colorSpace) { return withCode(colorSpace).bitsPerPixel; }

bool AVB17221AEMVideoColorSpaceSupportsPVPixelFormatType(std::uint32_t pixelFormat) {
  return withPixelFormat(pixelFormat).streamable;
}

bool AVB17221AEMVideoColorSpaceIsSupportedByPVPixelFormatType(std::uint16_t colorSpace) {
  return withCode(colorSpace).streamable;
}

std::uint16_t AVB17221AEMVideoColorSpaceFromPVPixelFormatType(std::uint32_t pixelFormat) {
  // Code 0 is a real answer for 8-bit monochrome as well as the one for an unknown format.
  return withPixelFormat(pixelFormat).code;
}

std::uint32_t AVB17221AEMVideoColorSpaceToPVPixelFormatType(std::uint16_t colorSpace) {
  return withCode(colorSpace).pixelFormat;
}

std::uint16_t AVB17221AEMVideoColorSpaceFromIIDCVideoFormat(std::uint16_t frameFormat) {
  return detail::decodeIIDCFrameFormat(frameFormat).colorSpace;
}

}  // namespace kelvane
