// The specialised loops on the cases where they are easiest to get wrong:
// constant fills, overlapping rows, partial source bytes, brush phases, word
// heads and tails, mask bit order and the merge through a source.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "fast_blit_fixtures.h"
#include "raster/blit_selection.h"
#include "raster/fast_blits.h"
#include "raster/fast_rows.h"

namespace {

struct ConstantFillCase {
    PixelFormat format;
    ULONG rop4;
    uint32_t pixel;
    ULONG fillColorAfter;
};

// Selection sets fillColor for the constant fills, and the fill loop then
// writes its low bits.
TEST(ConstantFills, FillWithTheRopsValueAndLeaveItInFillColor) {
    const ConstantFillCase cases[] = {
        {Format8Bpp, 0xFFFF, 0xFF, 0x00FFFFFF},
        {Format16Bpp, 0xFFFF, 0xFFFF, 0x00FFFFFF},
        {Format8Bpp, 0x0000, 0x00, 0},
        {Format16Bpp, 0x0000, 0x0000, 0},
    };
    for (const ConstantFillCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "rop4 0x" << std::hex << c.rop4 << " at " << std::dec
                                        << BitsPerPixel(c.format) << " bits");
        TestBitmap actual(12, 6, c.format);
        actual.FillRandom(7);
        TestBitmap expected(12, 6, c.format);
        expected.memory() = actual.memory();
        RECTL rect{3, 1, 10, 5};
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x) expected.SetPixel(x, y, c.pixel);

        BltParams params = EmptyRecord();
        params.dest = actual.surface();
        params.destRect = &rect;
        params.rop4 = c.rop4;
        params.fillColor = 0x12345678;
        SelectBlit8(params);
        SelectBlit16(params);
        ASSERT_EQ(params.blitFunction, c.format == Format8Bpp ? FillSolid8 : FillSolid16);
        EXPECT_EQ(params.fillColor, c.fillColorAfter);
        EXPECT_EQ(params.blitFunction(nullptr, &params), 0);
        EXPECT_TRUE(SameBitmaps(expected, actual));
    }
}

// A block moved one row down within one surface, processed from the bottom
// row up, arrives intact.
TEST(OverlappingCopies, OneRowDownBottomUpArrivesIntact) {
    for (const PixelFormat format : {Format8Bpp, Format16Bpp}) {
        TestBitmap actual(10, 8, format);
        actual.FillRandom(11);
        TestBitmap original(10, 8, format);
        original.memory() = actual.memory();
        TestBitmap expected(10, 8, format);
        expected.memory() = actual.memory();
        RECTL sourceRect{2, 1, 9, 6}, destRect{2, 2, 9, 7};
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 7; ++x) expected.SetPixel(2 + x, 2 + y, original.Pixel(2 + x, 1 + y));

        BltParams params = EmptyRecord();
        params.dest = params.source = actual.surface();
        params.destRect = &destRect;
        params.sourceRect = &sourceRect;
        params.rop4 = 0xCCCC;
        params.topToBottom = 0;
        const BlitFunction copy = format == Format8Bpp ? CopySource8 : CopySource16;
        EXPECT_EQ(copy(nullptr, &params), 0);
        EXPECT_TRUE(SameBitmaps(expected, actual)) << BitsPerPixel(format) << " bits";
    }
}

// A block moved one pixel right on the same rows, processed right to left,
// reads every source pixel before it is overwritten.
TEST(OverlappingCopies, OrOnePixelRightRightToLeftReadsBeforeWriting) {
    TestBitmap actual(12, 4, Format8Bpp);
    actual.FillRandom(12);
    TestBitmap original(12, 4, Format8Bpp);
    original.memory() = actual.memory();
    TestBitmap expected(12, 4, Format8Bpp);
    expected.memory() = actual.memory();
    RECTL sourceRect{1, 0, 10, 4}, destRect{2, 0, 11, 4};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 9; ++x)
            expected.SetPixel(2 + x, y, original.Pixel(2 + x, y) | original.Pixel(1 + x, y));

    BltParams params = EmptyRecord();
    params.dest = params.source = actual.surface();
    params.destRect = &destRect;
    params.sourceRect = &sourceRect;
    params.rop4 = 0xEEEE;
    params.leftToRight = 0;
    EXPECT_EQ(OrSource8(nullptr, &params), 0);
    EXPECT_TRUE(SameBitmaps(expected, actual));
}

// A 1-bit source with a two-entry table on an 8-bit destination: clear bits
// write the low byte of entry 0, set bits that of entry 1.
TEST(Expand1To8, WritesTheLowByteOfTheTableEntry) {
    TestBitmap source(16, 1, Format1Bpp);
    source.memory()[0] = 0xA5;  // 1010 0101
    source.memory()[1] = 0x0F;
    TestBitmap actual(16, 1, Format8Bpp);
    ULONG table[2] = {0x1234, 0xABCDEF77};
    RECTL rect{0, 0, 16, 1};
    BltParams params = EmptyRecord();
    params.dest = actual.surface();
    params.source = source.surface();
    params.destRect = params.sourceRect = &rect;
    params.rop4 = 0xCCCC;
    params.lookupTable = table;
    SelectBlit8(params);
    ASSERT_EQ(params.blitFunction, Expand1To8);
    EXPECT_EQ(params.blitFunction(nullptr, &params), 0);
    const uint8_t expected[16] = {0x77, 0x34, 0x77, 0x34, 0x34, 0x77, 0x34, 0x77,
                                  0x34, 0x34, 0x34, 0x34, 0x77, 0x77, 0x77, 0x77};
    for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(actual.Pixel(x, 0), expected[x]) << "pixel " << x;
}

// A source row starting at column 5 and two pixels wide takes exactly bits 2
// and 1 of its first byte.
TEST(Expand1, TwoPixelsFromColumnFiveTakeBitsTwoAndOne) {
    for (const PixelFormat format : {Format8Bpp, Format16Bpp}) {
        TestBitmap source(16, 1, Format1Bpp);
        source.memory()[0] = 0x04;  // only bit 2 set: column 5
        source.memory()[1] = 0xFF;
        TestBitmap actual(8, 1, format);
        actual.FillRandom(3);
        TestBitmap expected(8, 1, format);
        expected.memory() = actual.memory();
        expected.SetPixel(3, 0, 1);
        expected.SetPixel(4, 0, 0);
        RECTL destRect{3, 0, 5, 1}, sourceRect{5, 0, 7, 1};
        BltParams params = EmptyRecord();
        params.dest = actual.surface();
        params.source = source.surface();
        params.destRect = &destRect;
        params.sourceRect = &sourceRect;
        params.rop4 = 0xCCCC;
        const BlitFunction expand = format == Format8Bpp ? Expand1To8 : Expand1To16;
        EXPECT_EQ(expand(nullptr, &params), 0);
        EXPECT_TRUE(SameBitmaps(expected, actual)) << BitsPerPixel(format) << " bits";
    }
}

// Brush pixel (bx, by) of the test brush holds by * 16 + bx.
struct BrushFixture {
    TestBitmap brush{8, 8, Format8Bpp};
    TestBitmap dest{24, 20, Format8Bpp};
    BrushFixture() {
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) brush.SetPixel(x, y, static_cast<uint32_t>(y * 16 + x));
    }
    BltParams Record(RECTL* rect, POINTL* origin) {
        BltParams params = EmptyRecord();
        params.dest = dest.surface();
        params.brush = brush.surface();
        params.destRect = rect;
        params.brushOrigin = origin;
        params.rop4 = 0xF0F0;
        return params;
    }
};

TEST(BrushPhase, OriginsPositiveNegativeAndAbsent) {
    struct Case {
        bool hasOrigin;
        POINTL origin;
        int32_t brushX;  // brush pixel of destination pixel (0, 0)
        int32_t brushY;
    };
    const Case cases[] = {{true, {3, 5}, 5, 3}, {true, {-3, -5}, 3, 5}, {false, {0, 0}, 0, 0}};
    for (const Case& c : cases) {
        for (const BlitFunction loop : {CopyPattern8, XorPattern8}) {
            SCOPED_TRACE(testing::Message() << "origin " << c.origin.x << "," << c.origin.y
                                            << (loop == CopyPattern8 ? " copy" : " xor"));
            BrushFixture f;
            f.dest.FillRandom(5);
            TestBitmap before(24, 20, Format8Bpp);
            before.memory() = f.dest.memory();
            RECTL rect{0, 0, 21, 19};
            POINTL origin = c.origin;
            BltParams params = f.Record(&rect, c.hasOrigin ? &origin : nullptr);
            EXPECT_EQ(loop(nullptr, &params), 0);
            const uint32_t corner = static_cast<uint32_t>(c.brushY * 16 + c.brushX);
            const uint32_t expectedCorner = loop == CopyPattern8 ? corner : corner ^ before.Pixel(0, 0);
            EXPECT_EQ(f.dest.Pixel(0, 0), expectedCorner);
            // Every pixel of the rectangle: (x + brushX) mod 8, (y + brushY) mod 8.
            TestBitmap expected(24, 20, Format8Bpp);
            expected.memory() = before.memory();
            for (int32_t y = 0; y < 19; ++y)
                for (int32_t x = 0; x < 21; ++x) {
                    const uint32_t p = static_cast<uint32_t>(((y + c.brushY) % 8) * 16 + (x + c.brushX) % 8);
                    expected.SetPixel(x, y, loop == CopyPattern8 ? p : p ^ before.Pixel(x, y));
                }
            EXPECT_TRUE(SameBitmaps(expected, f.dest));
        }
    }
}

// Rectangles narrower than what is left of the brush row after the leading
// column, exactly one brush row wide, and several rows with a tail.
// The brush phase of a coordinate is its remainder in [0, divisor), whether
// the coordinate fits 32 bits (divided in 32) or not (in 64), at the edges of
// the 32-bit range too.
TEST(BrushPhase, RemaindersWithinAndBeyondThirtyTwoBits) {
    std::mt19937_64 random(1717);
    const int64_t edges[] = {0, 1, -1, INT32_MAX, INT32_MIN, int64_t{INT32_MAX} + 1, int64_t{INT32_MIN} - 1,
                             int64_t{1} << 40, -(int64_t{1} << 40)};
    for (int round = 0; round < 20000; ++round) {
        const int32_t divisor = 1 + static_cast<int32_t>(random() % (round % 2 ? 64 : INT32_MAX));
        const int64_t value = round < 9 * 8 ? edges[round % 9] + static_cast<int64_t>(round / 9) - 4
                                            : static_cast<int64_t>(random() >> (random() % 40));
        for (const int64_t v : {value, -value}) {
            const int64_t expected = ((v % divisor) + divisor) % divisor;
            ASSERT_EQ(PositiveRemainder(v, divisor), expected) << v << " mod " << divisor;
        }
    }
}

TEST(CopyPattern8, LeadingRunWholeRowsAndTail) {
    struct Case {
        RECTL rect;
        POINTL origin;
    };
    const Case cases[] = {
        {{2, 3, 5, 6}, {0, 0}},     // starts at column 2, 3 wide: one leading run inside the row
        {{8, 1, 16, 2}, {0, 0}},    // exactly one brush row from column 0
        {{1, 0, 23, 4}, {-6, 2}},   // leading run, two whole rows, tail
        {{5, 5, 6, 20}, {100, 7}},  // one pixel wide
    };
    for (const Case& c : cases) {
        BrushFixture f;
        f.dest.FillRandom(9);
        TestBitmap expected(24, 20, Format8Bpp);
        expected.memory() = f.dest.memory();
        for (int32_t y = c.rect.top; y < c.rect.bottom; ++y)
            for (int32_t x = c.rect.left; x < c.rect.right; ++x) {
                const int32_t bx = ((x - c.origin.x) % 8 + 8) % 8, by = ((y - c.origin.y) % 8 + 8) % 8;
                expected.SetPixel(x, y, static_cast<uint32_t>(by * 16 + bx));
            }
        RECTL rect = c.rect;
        POINTL origin = c.origin;
        BltParams params = f.Record(&rect, &origin);
        EXPECT_EQ(CopyPattern8(nullptr, &params), 0);
        EXPECT_TRUE(SameBitmaps(expected, f.dest)) << "rectangle from " << c.rect.left << "," << c.rect.top;
    }
}

// The word loops change exactly the rectangle's pixels whatever the
// alignment of the row's first pixel (odd addresses included) and the width.
TEST(WordLoops, ChangeExactlyTheRectanglesPixels) {
    struct Loop {
        const char* name;
        BlitFunction blit;
        PixelFormat format;
        uint32_t (*expected)(uint32_t d);
    };
    const Loop loops[] = {
        {"XorSolid8", XorSolid8, Format8Bpp, [](uint32_t d) { return d ^ 0x5Cu; }},
        {"InvertDest8", InvertDest8, Format8Bpp, [](uint32_t d) { return ~d & 0xFFu; }},
        {"FillSolid8", FillSolid8, Format8Bpp, [](uint32_t) { return 0x5Cu; }},
        {"FillSolid16", FillSolid16, Format16Bpp, [](uint32_t) { return 0xEF5Cu; }},
        {"InvertDest16", InvertDest16, Format16Bpp, [](uint32_t d) { return ~d & 0xFFFFu; }},
    };
    for (const Loop& loop : loops) {
        for (const int32_t width : {1, 2, 3, 4, 5, 7, 8, 9, 13}) {
            for (int32_t left = 0; left < 4; ++left) {
                SCOPED_TRACE(testing::Message() << loop.name << " width " << width << " left " << left);
                // One byte of padding: rows start at every alignment, odd ones included.
                TestBitmap actual(24, 4, loop.format, 1);
                actual.FillRandom(static_cast<uint32_t>(width * 4 + left));
                TestBitmap expected(24, 4, loop.format, 1);
                expected.memory() = actual.memory();
                RECTL rect{left, 0, left + width, 4};
                for (int32_t y = 0; y < 4; ++y)
                    for (int32_t x = rect.left; x < rect.right; ++x) expected.SetPixel(x, y, loop.expected(actual.Pixel(x, y)));
                BltParams params = EmptyRecord();
                params.dest = actual.surface();
                params.destRect = &rect;
                params.fillColor = 0xABCDEF5C;
                EXPECT_EQ(loop.blit(nullptr, &params), 0);
                EXPECT_TRUE(SameBitmaps(expected, actual));
            }
        }
    }
}

// A 16-bit fill over whole rows of a surface whose rows follow each other
// without padding is stored as one run across the rows; with padding, a
// bottom-up surface or part of a row it goes row by row. Each fills exactly
// the rectangle, also where the surface starts at an odd address.
TEST(FillSolid16, WholeRowsAndPartRowsFillExactlyTheRectangle) {
    struct Case {
        const char* name;
        int32_t width;
        int32_t padding;
        bool bottomUp;
        int32_t byteOffset;  // where the pixels start in the test's memory
        RECTL rect;
    };
    const Case cases[] = {
        {"whole rows, no padding", 24, 0, false, 0, {0, 1, 24, 6}},
        {"whole surface, no padding", 40, 0, false, 0, {0, 0, 40, 7}},
        {"whole rows at an odd address", 24, 0, false, 1, {0, 0, 24, 7}},
        {"whole rows at an address of two mod four", 24, 0, false, 2, {0, 2, 24, 5}},
        {"whole rows with padding", 24, 4, false, 0, {0, 1, 24, 6}},
        {"whole rows, bottom-up", 24, 0, true, 0, {0, 1, 24, 6}},
        {"one pixel short of whole rows", 24, 0, false, 0, {1, 1, 24, 6}},
        {"one row", 24, 0, false, 0, {0, 3, 24, 4}},
        {"no rows", 24, 0, false, 0, {0, 3, 24, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t height = 7;
        TestBitmap actual(c.width, height, Format16Bpp, c.padding, c.bottomUp);
        actual.FillRandom(static_cast<uint32_t>(c.width + c.padding));
        // The same pixels moved by byteOffset bytes, with guard bytes around.
        std::vector<uint8_t> memory(actual.memory().size() + 8, 0x77);
        std::copy(actual.memory().begin(), actual.memory().end(), memory.begin() + 4 + c.byteOffset);
        const int32_t rowBytes = static_cast<int32_t>(actual.memory().size()) / height;
        uint8_t* first = memory.data() + 4 + c.byteOffset + (c.bottomUp ? rowBytes * (height - 1) : 0);
        EngineSurface surface(c.width, height, first, c.bottomUp ? -rowBytes : rowBytes, Format16Bpp);

        std::vector<uint8_t> expected = memory;
        for (int32_t y = c.rect.top; y < c.rect.bottom; ++y)
            for (int32_t x = c.rect.left; x < c.rect.right; ++x) {
                const size_t at = static_cast<size_t>(first - memory.data() + y * surface.stride + x * 2);
                expected[at] = 0x5C;
                expected[at + 1] = 0xEF;
            }
        RECTL rect = c.rect;
        BltParams params = EmptyRecord();
        params.dest = &surface;
        params.destRect = &rect;
        params.fillColor = 0xABCDEF5C;
        EXPECT_EQ(FillSolid16(nullptr, &params), 0);
        for (size_t i = 0; i < memory.size(); ++i)
            ASSERT_EQ(memory[i], expected[i]) << "first difference at byte " << i << " of the memory";
    }
}

// maskRect.left 13 starts at bit 0x04 of mask byte 1.
TEST(MaskedSolid16, FirstBitOfAMaskStartingAtColumnThirteen) {
    TestBitmap mask(32, 1, Format1Bpp);
    mask.memory()[0] = 0xFF;
    mask.memory()[1] = 0x05;  // bits 0x04 and 0x01: columns 13 and 15
    mask.memory()[2] = 0x80;  // column 16
    TestBitmap actual(8, 1, Format16Bpp);
    actual.FillRandom(4);
    TestBitmap expected(8, 1, Format16Bpp);
    expected.memory() = actual.memory();
    expected.SetPixel(1, 0, 0x07E0);
    expected.SetPixel(3, 0, 0x07E0);
    expected.SetPixel(4, 0, 0x07E0);
    RECTL destRect{1, 0, 6, 1}, maskRect{13, 0, 18, 1};
    BltParams params = MaskedColourRecord(actual.surface(), mask.surface(), &destRect, &maskRect, 0x123407E0);
    EXPECT_EQ(MaskedSolid16(nullptr, &params), 0);
    EXPECT_TRUE(SameBitmaps(expected, actual));
}

// Where a source bit is 1 the destination bit stays, where it is 0 the
// colour's bit is written.
TEST(MergeSolidBySource8, SourceBitsChooseBetweenDestinationAndColour) {
    const uint8_t sources[] = {0xFF, 0x00, 0xF0, 0x3C};
    const uint8_t destination = 0x96, colour = 0x5A;
    const uint8_t expected[] = {0x96, 0x5A, static_cast<uint8_t>((0x5A & 0x0F) | (0x96 & 0xF0)),
                                static_cast<uint8_t>((0x5A & 0xC3) | (0x96 & 0x3C))};
    TestBitmap source(4, 1, Format8Bpp);
    TestBitmap actual(4, 1, Format8Bpp);
    for (int32_t x = 0; x < 4; ++x) {
        source.SetPixel(x, 0, sources[x]);
        actual.SetPixel(x, 0, destination);
    }
    RECTL rect{0, 0, 4, 1};
    BltParams params = EmptyRecord();
    params.dest = actual.surface();
    params.source = source.surface();
    params.destRect = params.sourceRect = &rect;
    params.fillColor = 0x1200 | colour;
    params.rop4 = 0xB8B8;
    EXPECT_EQ(MergeSolidBySource8(nullptr, &params), 0);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(actual.Pixel(x, 0), expected[x]) << "source 0x" << std::hex << int(sources[x]);
}

// An empty rectangle draws nothing, whatever the loop.
TEST(EmptyRectangles, DrawNothing) {
    const BlitFunction loops[] = {FillSolid8,  InvertDest8, XorSolid8,    CopyPattern8, XorPattern8,
                                  CopySource8, OrSource8,   MergeSolidBySource8, Expand1To8, Expand4To8,
                                  MaskedSolid8};
    TestBitmap dest(8, 8, Format8Bpp), source(8, 8, Format8Bpp), packed(8, 8, Format1Bpp), nibbles(8, 8, Format4Bpp);
    dest.FillRandom(1);
    source.FillRandom(2);
    packed.FillRandom(3);
    nibbles.FillRandom(4);
    const std::vector<uint8_t> before = dest.memory();
    for (const RECTL empty : {RECTL{3, 3, 3, 6}, RECTL{3, 3, 6, 3}}) {
        for (const BlitFunction loop : loops) {
            RECTL destRect = empty, sourceRect = empty;
            BltParams params = EmptyRecord();
            params.dest = dest.surface();
            params.source = loop == Expand1To8 ? packed.surface() : loop == Expand4To8 ? nibbles.surface() : source.surface();
            params.brush = source.surface();
            params.mask = packed.surface();
            params.destRect = &destRect;
            params.sourceRect = params.maskRect = &sourceRect;
            params.fillColor = 0x77;
            EXPECT_EQ(loop(nullptr, &params), 0);
        }
    }
    EXPECT_EQ(dest.memory(), before);
}

}  // namespace
