// The colour entry points: RGB colours to device colours of each palette
// type and back.
#include "engine/realize_color.h"

#include <gtest/gtest.h>

#include <vector>
#include "tests/support/case_name.h"

namespace {

// Feeds tables of palettes and colours to DrvRealizeColor and DrvUnrealizeColor and compares the
// results with fixed values. Both directions share one case type, whose colour is the input and
// whose expected value is the output, so an RGB value stands on opposite sides in the two suites.
// A final test chains the two functions and expects the original pixel back.
constexpr ULONG Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

struct RealizeCase {
    const char* what;
    USHORT type;
    // Palette colours for PAL_INDEXED but channel masks for PAL_BITFIELDS, in the order red,
    // green, blue and an optional fourth.
    std::vector<ULONG> entries;
    ULONG colour;
    ULONG expected;
};

class Realize : public ::testing::TestWithParam<RealizeCase> {};

TEST_P(Realize, DeviceColour) {
    RealizeCase c = GetParam();
    EXPECT_EQ(DrvRealizeColor(c.type, static_cast<ULONG>(c.entries.size()), c.entries.data(), c.colour), c.expected)
        << c.what;
}

// Bit fields keep the top bits of each byte: 0x56 gives 01010, 0x34 gives 001101 and 0x12 gives
// 00010, together 0x51A2. An indexed search returns the first exact match, but among equally near
// entries the last: 20 is 10 away from both 10 and 30, so index 3 wins over index 0.
INSTANTIATE_TEST_SUITE_P(
    Types, Realize,
    ::testing::Values(
        RealizeCase{"indexed exact match", PAL_INDEXED, {Rgb(0, 0, 0), Rgb(9, 9, 9), Rgb(255, 0, 0)}, Rgb(255, 0, 0), 2},
        RealizeCase{"indexed colour held twice gives the first", PAL_INDEXED,
                    {Rgb(1, 1, 1), Rgb(50, 60, 70), Rgb(9, 9, 9), Rgb(50, 60, 70)}, Rgb(50, 60, 70), 1},
        RealizeCase{"indexed nearest", PAL_INDEXED, {Rgb(0, 0, 0), Rgb(200, 200, 200), Rgb(90, 90, 90)},
                    Rgb(100, 100, 100), 2},
        RealizeCase{"indexed equally near gives the later", PAL_INDEXED,
                    {Rgb(10, 0, 0), Rgb(0, 0, 0), Rgb(60, 0, 0), Rgb(30, 0, 0)}, Rgb(20, 0, 0), 3},
        RealizeCase{"indexed with no entries", PAL_INDEXED, {}, Rgb(20, 0, 0), 0},
        RealizeCase{"bit fields white", PAL_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0x00FFFFFF, 0xFFFF},
        RealizeCase{"bit fields keep the top bits", PAL_BITFIELDS, {0xF800, 0x07E0, 0x001F}, Rgb(0x56, 0x34, 0x12),
                    0x51A2},
        RealizeCase{"a fourth mask takes byte 3", PAL_BITFIELDS,
                    {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 0x80123456, 0x80563412},
        RealizeCase{"masks past the fourth are ignored", PAL_BITFIELDS,
                    {0x00FF0000, 0x0000FF00, 0x000000FF, 0, 0xFFFFFFFF}, 0x80123456, 0x00563412},
        RealizeCase{"a zero mask contributes nothing", PAL_BITFIELDS, {0xF800, 0, 0x001F}, 0x00FFFFFF, 0xF81F},
        RealizeCase{"a 32-bit mask takes its byte at the top", PAL_BITFIELDS, {0xFFFFFFFF}, 0x000000AB, 0xAB000000},
        RealizeCase{"only the first count masks", PAL_BITFIELDS, {0xF800}, 0x00FFFFFF, 0xF800},
        RealizeCase{"RGB", PAL_RGB, {}, 0x00123456, 0x00123456},
        RealizeCase{"BGR", PAL_BGR, {}, 0x00123456, 0x00563412},
        RealizeCase{"type 0", 0, {1, 2, 3}, 0x00123456, 0},
        RealizeCase{"type 3", 3, {1, 2, 3}, 0x00123456, 0},
        RealizeCase{"type 16", 16, {1, 2, 3}, 0x00123456, 0}),
    [](const auto& info) { return kdxtest::CaseName(info.param.what); });

// The count claims entries that are not there, so the pointer has to be checked separately from
// the count.
TEST(Realize, IndexedWithNullEntriesGivesZero) {
    EXPECT_EQ(DrvRealizeColor(PAL_INDEXED, 4, nullptr, 0x123456), 0u);
    EXPECT_EQ(DrvRealizeColor(PAL_BITFIELDS, 3, nullptr, 0x123456), 0u);
}

class Unrealize : public ::testing::TestWithParam<RealizeCase> {};

TEST_P(Unrealize, RgbColour) {
    RealizeCase c = GetParam();
    EXPECT_EQ(DrvUnrealizeColor(c.type, static_cast<ULONG>(c.entries.size()), c.entries.data(), c.colour),
              c.expected)
        << c.what;
}

// Channel bits return to the top of their byte and the bits below stay 0, so white in 5-6-5
// becomes F8, FC, F8 and not FF. An index equal to the count is already out of range and gives 0.
// PAL_BGR swaps bytes 0 and 2 and keeps byte 3, as 0xAA123456 shows.
INSTANTIATE_TEST_SUITE_P(
    Types, Unrealize,
    ::testing::Values(
        RealizeCase{"indexed entry", PAL_INDEXED, {Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9)}, 2, Rgb(7, 8, 9)},
        RealizeCase{"indexed value equal to count", PAL_INDEXED, {Rgb(1, 2, 3), Rgb(4, 5, 6)}, 2, 0},
        RealizeCase{"indexed value far beyond count", PAL_INDEXED, {Rgb(1, 2, 3)}, 0x80000000, 0},
        RealizeCase{"indexed with no entries", PAL_INDEXED, {}, 0, 0},
        RealizeCase{"bit fields white", PAL_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0xFFFF, Rgb(0xF8, 0xFC, 0xF8)},
        RealizeCase{"bit fields 0x51A2", PAL_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0x51A2, Rgb(0x50, 0x34, 0x10)},
        RealizeCase{"a fourth mask lands in byte 3", PAL_BITFIELDS,
                    {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, 0x80563412, 0x80123456},
        RealizeCase{"a zero mask contributes nothing", PAL_BITFIELDS, {0xF800, 0, 0x001F}, 0xFFFF,
                    Rgb(0xF8, 0, 0xF8)},
        RealizeCase{"a 32-bit mask", PAL_BITFIELDS, {0xFFFFFFFF}, 0xAB000000, 0xAB},
        RealizeCase{"RGB", PAL_RGB, {}, 0x00123456, 0x00123456},
        RealizeCase{"BGR", PAL_BGR, {}, 0xAA123456, 0xAA563412},
        RealizeCase{"type 0", 0, {1, 2, 3}, 1, 0},
        RealizeCase{"type 32", 32, {1, 2, 3}, 1, 0}),
    [](const auto& info) { return kdxtest::CaseName(info.param.what); });

TEST(Unrealize, NullEntriesGiveZero) {
    EXPECT_EQ(DrvUnrealizeColor(PAL_INDEXED, 4, nullptr, 1), 0u);
    EXPECT_EQ(DrvUnrealizeColor(PAL_BITFIELDS, 3, nullptr, 0xFFFF), 0u);
}

// The chain is lossless in this direction because unrealizing keeps all mask bits. Starting from
// RGB it would not be: red 0x56 comes back as 0x50.
TEST(RealizeRoundTrip, ScreenColoursSurviveUnrealizeAndRealize) {
    ULONG masks[3] = {0xF800, 0x07E0, 0x001F};
    // The step visits the 256 pixels whose two bytes are equal, from 0x0000 to 0xFFFF. ULONG is
    // wider than 16 bits, so the last increment passes the limit and the loop ends.
    for (ULONG pixel = 0; pixel <= 0xFFFF; pixel += 0x0101)
        EXPECT_EQ(DrvRealizeColor(PAL_BITFIELDS, 3, masks, DrvUnrealizeColor(PAL_BITFIELDS, 3, masks, pixel)), pixel);
}

}  // namespace
