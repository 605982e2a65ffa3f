// The default 256-colour palette: fixed system colours, greys and tints at
// their places, and the rest of the 6 x 6 x 6 colour cube once each.
#include <gtest/gtest.h>

#include <set>

#include "engine/display_engine.h"

namespace {

// Packs a colour as 0xRRGGBB, so bytes A6, CA, F0 give 0xA6CAF0. peFlags is left out and needs its
// own check.
uint32_t Rgb(const PALETTEENTRY& e) { return (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue; }

TEST(DefaultPalette, FixedEntriesAtTheirPlaces) {
    const struct {
        int index;
        uint32_t rgb;  // 0xRRGGBB
    } fixed[] = {
        {0, 0x000000},   {1, 0x800000},   {2, 0x008000},   {3, 0x808000},   {4, 0x000080},   {5, 0x800080},
        {6, 0x008080},   {7, 0xC0C0C0},   {8, 0xC0DCC0},   {9, 0xA6CAF0},   {246, 0xFFFBF0}, {247, 0xA0A0A4},
        {248, 0x808080}, {249, 0xFF0000}, {250, 0x00FF00}, {251, 0xFFFF00}, {252, 0x0000FF}, {253, 0xFF00FF},
        {254, 0x00FFFF}, {255, 0xFFFFFF}, {22, 0xFF7C80},  {23, 0xFF5050},  {24, 0xD60093},  {25, 0xCCECFF},
        {26, 0xEFD6C6},  {27, 0xE7E7D6},  {28, 0xADA990},  {233, 0xA50021},
    };
    for (const auto& f : fixed) EXPECT_EQ(Rgb(defaultPalette[f.index]), f.rgb) << "entry " << f.index;

    // Entries 14 to 21, in palette order rather than by brightness. Multiplying by 0x010101 copies
    // the byte into all three channels: 0x16 becomes 0x161616.
    const uint8_t lowGreys[] = {0x16, 0x1C, 0x22, 0x29, 0x55, 0x4D, 0x42, 0x39};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Rgb(defaultPalette[14 + i]), lowGreys[i] * 0x010101u) << "entry " << 14 + i;
    const uint8_t highGreys[] = {0x5F, 0x77, 0x86, 0x96, 0xCB, 0xB2, 0xD7, 0xDD, 0xE3, 0xEA, 0xF1, 0xF8};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Rgb(defaultPalette[234 + i]), highGreys[i] * 0x010101u) << "entry " << 234 + i;
}

TEST(DefaultPalette, AllDistinctWithZeroFlags) {
    std::set<uint32_t> colours;
    for (const PALETTEENTRY& e : defaultPalette) {
        EXPECT_EQ(e.peFlags, 0);
        colours.insert(Rgb(e));
    }
    // The set merges equal colours, so one repeat among 256 entries would leave 255.
    EXPECT_EQ(colours.size(), 256u);
}

TEST(DefaultPalette, CubeEntriesHoldTheCubeWithoutTheSystemColours) {
    std::set<uint32_t> expected;
    const uint32_t levels[] = {0x00, 0x33, 0x66, 0x99, 0xCC, 0xFF};
    for (uint32_t r : levels)
        for (uint32_t g : levels)
            for (uint32_t b : levels) expected.insert((r << 16) | (g << 8) | b);
    // These are the cube's eight corners, already pinned at entries 0 and 249 to 255, so the cube
    // ranges must not repeat them.
    for (uint32_t system : {0x000000u, 0xFFFFFFu, 0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u, 0xFF00FFu, 0x00FFFFu})
        expected.erase(system);
    // 6 x 6 x 6 = 216 colours, less the 8 corners.
    ASSERT_EQ(expected.size(), 208u);

    // Entries 10 to 13 and 29 to 232 give 4 + 204 = 208 slots, one per remaining colour. The
    // sorted comparison ignores their order, but a missing, repeated or foreign colour fails.
    std::multiset<uint32_t> actual;
    for (int i = 10; i <= 13; ++i) actual.insert(Rgb(defaultPalette[i]));
    for (int i = 29; i <= 232; ++i) actual.insert(Rgb(defaultPalette[i]));
    EXPECT_EQ(actual, std::multiset<uint32_t>(expected.begin(), expected.end()));
}

}  // namespace
