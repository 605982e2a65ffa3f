// The pixel formats' depths and the tables between pixel formats and the
// platform's bitmap format codes.
#include "engine/pixel_format.h"

#include <gtest/gtest.h>

namespace {

// Checks the format tables entry by entry together with the functions that read them, so a table
// and its accessor cannot drift apart. The accessors are also called with values outside the
// tables, where they must return a neutral result. The mask test covers each depth that the table
// contains.
TEST(PixelFormatTables, DepthOfEachFormat) {
    const int32_t expected[pixelFormatCount] = {1, 2, 4, 8, 16, 24, 32, 16, 0, 0};
    for (int32_t f = 0; f < pixelFormatCount; ++f) {
        EXPECT_EQ(bitsPerPixelByFormat[f], expected[f]) << "format " << f;
        EXPECT_EQ(BitsPerPixel(f), expected[f]) << "format " << f;
    }
    // One below and one past the valid range give depth 0, the same answer as a format without
    // pixels.
    EXPECT_EQ(BitsPerPixel(-1), 0);
    EXPECT_EQ(BitsPerPixel(pixelFormatCount), 0);
}

TEST(PixelFormatTables, PlatformCodeToFormat) {
    const PixelFormat expected[10] = {FormatNone,  Format1Bpp,  Format4Bpp,      Format8Bpp,      Format16Bpp,
                                      Format24Bpp, Format32Bpp, FormatRunLength, FormatRunLength, Format2Bpp};
    for (ULONG code = 0; code < 10; ++code) {
        EXPECT_EQ(pixelFormatByPlatformFormat[code], expected[code]) << "code " << code;
        EXPECT_EQ(PixelFormatOfPlatformCode(code), expected[code]) << "code " << code;
    }
    EXPECT_EQ(PixelFormatOfPlatformCode(10), FormatNone);
    EXPECT_EQ(PixelFormatOfPlatformCode(0xFFFFFFFFu), FormatNone);
}

TEST(PixelFormatTables, FormatToPlatformCode) {
    // This table has nine entries, one fewer than there are formats. FormatRunLength lies past its
    // end, so it is checked below through the function alone.
    const ULONG expected[9] = {1, 0, 2, 3, 4, 5, 6, 0, 0};
    for (int32_t f = 0; f < 9; ++f) {
        EXPECT_EQ(platformFormatByPixelFormat[f], expected[f]) << "format " << f;
        EXPECT_EQ(PlatformCodeOfPixelFormat(f), expected[f]) << "format " << f;
    }
    EXPECT_EQ(PlatformCodeOfPixelFormat(FormatRunLength), 0u);
    EXPECT_EQ(PlatformCodeOfPixelFormat(-1), 0u);
}

TEST(PixelFormatTables, TwoBitsPerPixelDoesNotRoundTrip) {
    EXPECT_EQ(pixelFormatByPlatformFormat[9], Format2Bpp);
    EXPECT_EQ(platformFormatByPixelFormat[Format2Bpp], 0u);
    // The codes of the drawable platform formats do round-trip.
    for (ULONG code = 1; code <= 6; ++code)
        EXPECT_EQ(platformFormatByPixelFormat[pixelFormatByPlatformFormat[code]], code) << "code " << code;
}

TEST(PixelFormatTables, PixelMaskCoversTheDepth) {
    const struct {
        int32_t bpp;
        uint32_t mask;
    } cases[] = {{0, 0}, {1, 0x1}, {2, 0x3}, {4, 0xF}, {8, 0xFF}, {16, 0xFFFF}, {24, 0xFFFFFF}, {32, 0xFFFFFFFF}};
    for (const auto& c : cases) EXPECT_EQ(PixelMask(c.bpp), c.mask) << c.bpp << " bpp";
    // Shifting a 32-bit value by 32 is undefined in C++ and is rejected in a constant expression,
    // so this also proves that the full depth is handled separately.
    static_assert(PixelMask(32) == 0xFFFFFFFFu, "a 32-bit pixel keeps every bit");
}

}  // namespace
