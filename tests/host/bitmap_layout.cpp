// Bitmaps the subsystem manages: row sizes, top-down and bottom-up
// addressing, the pixel packing of every format, and the guard bands and row
// padding that show writes outside the pixels.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "host/bitmap.h"

using namespace kdxhost;

namespace {

// Checks the memory layout behind Bitmap by writing through Set, Fill or raw pointers and then
// reading the SURFOBJ fields, the row bytes and the guard and padding checks. Two tables of cases
// drive the parameterised suites, one for strides and one for pixel packing, and plain tests cover
// addressing, masking, run-length formats and stray writes. Every test builds its own bitmaps, so
// none depends on the order in which they run.
struct StrideCase {
    ULONG format;
    int32_t width;
    int32_t stride;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it in failure messages;
// without it the parameter would be shown as a raw byte dump.
void PrintTo(const StrideCase& c, std::ostream* os) { *os << "format " << c.format << " width " << c.width; }

class BitmapStride : public testing::TestWithParam<StrideCase> {};

TEST_P(BitmapStride, RowsAreWholeWords) {
    const StrideCase& c = GetParam();
    Bitmap bitmap(c.width, 3, c.format);
    EXPECT_EQ(bitmap.Stride(), c.stride);
    EXPECT_EQ(bitmap.Surface()->lDelta, c.stride);
    EXPECT_EQ(bitmap.Surface()->cjBits, static_cast<ULONG>(c.stride * 3));
    EXPECT_EQ(bitmap.Surface()->iBitmapFormat, c.format);
    EXPECT_EQ(bitmap.Surface()->dhsurf, nullptr);
    EXPECT_EQ(bitmap.Surface()->iType, STYPE_BITMAP);
}

// Widths are mostly picked so that the pixels do not fill the last 32-bit word. For example, 33
// pixels at 1 bit need 33 bits, which round up to 64 bits or 8 bytes, and 3 pixels at 24 bits need
// 9 bytes, which round up to 12.
INSTANTIATE_TEST_SUITE_P(EveryFormat, BitmapStride,
                         testing::Values(StrideCase{BMF_1BPP, 1, 4}, StrideCase{BMF_1BPP, 33, 8},
                                         StrideCase{BMF_2BPP, 17, 8}, StrideCase{BMF_4BPP, 9, 8},
                                         StrideCase{BMF_8BPP, 5, 8}, StrideCase{BMF_16BPP, 3, 8},
                                         StrideCase{BMF_16BPP, 320, 640}, StrideCase{BMF_24BPP, 3, 12},
                                         StrideCase{BMF_32BPP, 3, 12}, StrideCase{BMF_4RLE, 5, 4},
                                         StrideCase{BMF_8RLE, 5, 8}),
                         [](const testing::TestParamInfo<StrideCase>& info) {
                             // Test names must be unique within the suite, and some formats occur
                             // twice, so the width is part of the name.
                             return "Format" + std::to_string(info.param.format) + "Width" +
                                    std::to_string(info.param.width);
                         });

TEST(BitmapAddressing, TopDownStartsAtTheFirstRowInMemory) {
    Bitmap bitmap(4, 3, BMF_16BPP);
    const SURFOBJ* s = bitmap.Surface();
    EXPECT_EQ(s->pvScan0, s->pvBits);
    EXPECT_EQ(s->lDelta, 8);
    // Pixel (1, 2) starts at byte 2 * 8 + 1 * 2 = 18 and is stored low byte first.
    bitmap.Set(1, 2, 0xBEEF);
    EXPECT_EQ(static_cast<uint8_t*>(s->pvBits)[2 * 8 + 2], 0xEF);
    EXPECT_EQ(static_cast<uint8_t*>(s->pvBits)[2 * 8 + 3], 0xBE);
}

TEST(BitmapAddressing, BottomUpKeepsRowZeroInTheLastRowOfMemory) {
    Bitmap bitmap(4, 3, BMF_16BPP, true);
    const SURFOBJ* s = bitmap.Surface();
    uint8_t* bits = static_cast<uint8_t*>(s->pvBits);
    EXPECT_EQ(s->lDelta, -8);
    // With three rows of 8 bytes, row 0 starts at 2 * 8 = 16, and the negative lDelta steps from
    // there down to row 2 at offset 0.
    EXPECT_EQ(s->pvScan0, bits + 16);
    EXPECT_EQ(bitmap.Row(0), bits + 16);
    EXPECT_EQ(bitmap.Row(2), bits);

    bitmap.Set(0, 0, 0x1234);  // top row of the image: last row in memory
    bitmap.Set(3, 2, 0x5678);  // bottom row of the image: first row in memory
    EXPECT_EQ(bits[16], 0x34);
    EXPECT_EQ(bits[17], 0x12);
    EXPECT_EQ(bits[6], 0x78);
    EXPECT_EQ(bits[7], 0x56);
    EXPECT_EQ(bitmap.Get(0, 0), 0x1234u);
    EXPECT_EQ(bitmap.Get(3, 2), 0x5678u);
    EXPECT_TRUE(bitmap.GuardsIntact());
    EXPECT_TRUE(bitmap.PaddingIntact());
}

struct PackingCase {
    ULONG format;
    int32_t x;
    uint32_t value;
    std::vector<uint8_t> row;  // the first bytes of the row after Set(x, 1, value)
};
void PrintTo(const PackingCase& c, std::ostream* os) { *os << "format " << c.format << " x " << c.x; }

class PixelPacking : public testing::TestWithParam<PackingCase> {};

TEST_P(PixelPacking, SetWritesThePlatformLayoutAndGetReadsIt) {
    const PackingCase& c = GetParam();
    for (bool bottomUp : {false, true}) {
        Bitmap bitmap(16, 3, c.format, bottomUp);  // rows without padding bytes
        bitmap.Set(c.x, 1, c.value);
        // Bytes within a row ascend in both orientations, so the same expected bytes serve for
        // both. The copy ends with the last expected byte.
        const std::vector<uint8_t> row(bitmap.Row(1), bitmap.Row(1) + c.row.size());
        EXPECT_EQ(row, c.row) << "bottom-up " << bottomUp;
        EXPECT_EQ(bitmap.Get(c.x, 1), c.value);
        // Neighbouring pixels and rows are untouched.
        if (c.x > 0) {
            EXPECT_EQ(bitmap.Get(c.x - 1, 1), 0u);
        }
        EXPECT_EQ(bitmap.Get(c.x + 1, 1), 0u);
        EXPECT_EQ(bitmap.Get(c.x, 0), 0u);
        EXPECT_EQ(bitmap.Get(c.x, 2), 0u);
    }
}

// Below 8 bits the leftmost pixel takes the high bits: at 1 bit, x = 9 is the second bit of byte
// 1, 0x80 >> 1 = 0x40; at 2 bits, x = 5 is the second pair of byte 1, 3 << 4 = 0x30. Wider pixels
// are stored low byte first.
INSTANTIATE_TEST_SUITE_P(
    EveryFormat, PixelPacking,
    testing::Values(PackingCase{BMF_1BPP, 0, 1, {0x80}}, PackingCase{BMF_1BPP, 9, 1, {0x00, 0x40}},
                    PackingCase{BMF_2BPP, 1, 2, {0x20}}, PackingCase{BMF_2BPP, 5, 3, {0x00, 0x30}},
                    PackingCase{BMF_4BPP, 0, 0xA, {0xA0}}, PackingCase{BMF_4BPP, 3, 0x5, {0x00, 0x05}},
                    PackingCase{BMF_8BPP, 2, 0x7F, {0, 0, 0x7F}},
                    PackingCase{BMF_16BPP, 1, 0xF81F, {0, 0, 0x1F, 0xF8}},
                    PackingCase{BMF_24BPP, 1, 0x123456, {0, 0, 0, 0x56, 0x34, 0x12}},
                    PackingCase{BMF_32BPP, 1, 0x89ABCDEF, {0, 0, 0, 0, 0xEF, 0xCD, 0xAB, 0x89}}),
    [](const testing::TestParamInfo<PackingCase>& info) {
        return "Format" + std::to_string(info.param.format) + "X" + std::to_string(info.param.x);
    });

TEST(PixelPacking, SetKeepsOnlyThePixelsBits) {
    Bitmap bitmap(8, 1, BMF_4BPP);
    // Only the low four bits, 3, may be stored. Pixel 1 is the low nibble of byte 0, so any excess
    // bits would spill into pixel 0 and the byte would not be 0x03.
    bitmap.Set(1, 0, 0xFFF3);
    EXPECT_EQ(bitmap.Row(0)[0], 0x03);
    EXPECT_EQ(bitmap.Get(1, 0), 0x3u);
}

TEST(PixelPacking, RunLengthBitmapsHoldOpaqueBytes) {
    Bitmap bitmap(5, 2, BMF_8RLE);
    bitmap.Set(0, 0, 7);
    EXPECT_EQ(bitmap.Get(0, 0), 0u);
    // Five bytes round up to a stride of 8, and two rows make 16 bytes, so index 15 below is the
    // last byte that belongs to the bitmap.
    EXPECT_EQ(bitmap.ByteCount(), 16u);
    bitmap.Bytes()[15] = 0x42;
    EXPECT_TRUE(bitmap.GuardsIntact());
}

TEST(GuardBands, FillingEveryPixelTouchesNothingElse) {
    for (ULONG format = 1; format <= 9; ++format) {
        if (format == BMF_4RLE || format == BMF_8RLE) continue;
        // Even format numbers are built bottom-up and odd ones top-down, so both orientations get
        // filled.
        Bitmap bitmap(13, 5, format, format % 2 == 0);
        bitmap.Fill(0xFFFFFFFF);
        EXPECT_TRUE(bitmap.GuardsIntact()) << format;
        EXPECT_TRUE(bitmap.PaddingIntact()) << format;
    }
}

TEST(GuardBands, WritesJustOutsideThePixelsAreSeen) {
    Bitmap before(6, 2, BMF_8BPP);
    // XOR changes the byte whatever the guard pattern is, while storing a fixed value could happen
    // to match it.
    before.Bytes()[-1] ^= 1;
    EXPECT_FALSE(before.GuardsIntact());

    Bitmap after(6, 2, BMF_8BPP, true);
    // ByteCount() is the index one past the last byte, so this hits the first byte of the trailing
    // guard.
    after.Bytes()[after.ByteCount()] ^= 1;
    EXPECT_FALSE(after.GuardsIntact());

    Bitmap padding(6, 2, BMF_8BPP);  // 6 pixels in an 8-byte row
    padding.Row(1)[6] ^= 0x10;
    EXPECT_TRUE(padding.GuardsIntact());
    EXPECT_FALSE(padding.PaddingIntact());

    Bitmap subByte(3, 1, BMF_4BPP);  // the low nibble of byte 1 is padding
    subByte.Row(0)[1] ^= 0x01;
    EXPECT_FALSE(subByte.PaddingIntact());
}

}  // namespace
