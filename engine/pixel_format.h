// Pixel formats and the tables that map between them and the platform's
// bitmap format codes.
#pragma once

#include <cstdint>

#include "platform.h"

enum PixelFormat : int32_t {
    Format1Bpp = 0,
    Format2Bpp = 1,
    Format4Bpp = 2,
    Format8Bpp = 3,
    Format16Bpp = 4,
    Format24Bpp = 5,
    Format32Bpp = 6,
    Format16BppAlt = 7,  // a second 16-bit format; nothing creates it
    FormatNone = 8,      // platform code 0
    FormatRunLength = 9, // the platform's run-length codes; not drawable
};

constexpr int32_t pixelFormatCount = 10;

// Bits per pixel of each format; 0 marks the two formats that cannot be drawn.
inline constexpr int32_t bitsPerPixelByFormat[pixelFormatCount] = {1, 2, 4, 8, 16, 24, 32, 16, 0, 0};

// Platform bitmap format code (0 to 9) to pixel format.
inline constexpr PixelFormat pixelFormatByPlatformFormat[10] = {
    FormatNone,  Format1Bpp,  Format4Bpp,      Format8Bpp,      Format16Bpp,
    Format24Bpp, Format32Bpp, FormatRunLength, FormatRunLength, Format2Bpp,
};

// Pixel format (0 to 8) to platform code. Format2Bpp and Format16BppAlt have
// no code of their own here (0), although platform code 9 maps to Format2Bpp.
inline constexpr ULONG platformFormatByPixelFormat[9] = {1, 0, 2, 3, 4, 5, 6, 0, 0};

// Bits per pixel of any format value, 0 for values outside the table and for
// formats that cannot be drawn.
constexpr int32_t BitsPerPixel(int32_t format) {
    return (format >= 0 && format < pixelFormatCount) ? bitsPerPixelByFormat[format] : 0;
}

// The bits of a pixel value that a depth covers: the low bpp bits, all ones
// for 32 bpp and more, none for a depth of 0.
constexpr uint32_t PixelMask(int32_t bitsPerPixel) {
    if (bitsPerPixel <= 0) return 0;
    if (bitsPerPixel >= 32) return 0xFFFFFFFFu;
    return (uint32_t{1} << bitsPerPixel) - 1;
}

// The pixel format of a platform code, FormatNone for codes outside the table.
constexpr PixelFormat PixelFormatOfPlatformCode(ULONG code) {
    return code < 10 ? pixelFormatByPlatformFormat[code] : FormatNone;
}

// The platform code of a pixel format, 0 for formats outside the table.
constexpr ULONG PlatformCodeOfPixelFormat(int32_t format) {
    return (format >= 0 && format < 9) ? platformFormatByPixelFormat[format] : 0;
}
