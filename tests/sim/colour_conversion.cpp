// Colours of script values and snapshots for each pixel format.
#include <gtest/gtest.h>

#include "tools/kdx-sim/colour_conversion.h"

namespace {

using namespace kdxsim;

// One row gives a colour, the pixel it becomes at a depth and the colour that pixel shows again.
// Both directions are checked from the same row, so pixel must suit both.
struct ColourCase {
    uint32_t rgb;
    int bitsPerPixel;
    uint32_t pixel;     // PixelOfRgb(rgb) without a palette
    // Differs from rgb where the depth can't hold it: 0x808080 at 16 bpp keeps 16, 32 and 16 as
    // its 5, 6 and 5 bits, which widen to 0x84, 0x82 and 0x84.
    uint32_t shownAs;   // RgbOfPixel(pixel)
};

TEST(ColourConversion, ColoursBecomePixelsOfEachFormatAndBack) {
    const ColourCase cases[] = {
        {0xFFFFFF, 16, 0xFFFF, 0xFFFFFF}, {0x000000, 16, 0x0000, 0x000000}, {0xFF0000, 16, 0xF800, 0xFF0000},
        {0x00FF00, 16, 0x07E0, 0x00FF00}, {0x0000FF, 16, 0x001F, 0x0000FF}, {0x808080, 16, 0x8410, 0x848284},
        {0x123456, 24, 0x123456, 0x123456}, {0x123456, 32, 0x123456, 0x123456},
        {0xFFFFFF, 1, 1, 0xFFFFFF}, {0x202020, 1, 0, 0x000000},
        {0x808080, 2, 2, 0xAAAAAA}, {0x404040, 2, 1, 0x555555},
        {0x888888, 4, 8, 0x888888}, {0x7F7F7F, 8, 127, 0x7F7F7F},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rgb << " at " << std::dec << c.bitsPerPixel << " bpp");
        EXPECT_EQ(PixelOfRgb(c.rgb, c.bitsPerPixel, nullptr), c.pixel);
        EXPECT_EQ(RgbOfPixel(c.pixel, c.bitsPerPixel, nullptr), c.shownAs);
    }
}

TEST(ColourConversion, IndexedColoursTakeTheNearestPaletteEntryFirstOfEquals) {
    // Entries 1 and 3 repeat green on purpose, to show how a tie is settled.
    const std::vector<uint32_t> palette = {PaletteEntryOf(0xFF0000), PaletteEntryOf(0x00FF00),
                                           PaletteEntryOf(0x0000FF), PaletteEntryOf(0x00FF00)};
    EXPECT_EQ(PixelOfRgb(0xE01010, 8, &palette), 0u);
    EXPECT_EQ(PixelOfRgb(0x10F010, 8, &palette), 1u);  // entries 1 and 3 are equal: the first
    EXPECT_EQ(PixelOfRgb(0x000080, 4, &palette), 2u);
    EXPECT_EQ(RgbOfPixel(2, 4, &palette), 0x0000FFu);
    // Index 9 fits in 4 bits but the palette has four entries, so black is expected.
    EXPECT_EQ(RgbOfPixel(9, 4, &palette), 0x000000u);  // past the palette
}

TEST(ColourConversion, PaletteEntriesHoldRedInTheLowByte) {
    EXPECT_EQ(PaletteEntryOf(0x123456), 0x563412u);
    EXPECT_EQ(RgbOfPaletteEntry(0x00563412), 0x123456u);
    // The argument is a bit depth: 2 bits give four greys, 0x55 apart.
    EXPECT_EQ(GreyPalette(2), (std::vector<uint32_t>{0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}));
}

}  // namespace
