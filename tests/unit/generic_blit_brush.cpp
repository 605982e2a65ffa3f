// Brushes are aligned to the brush origin, in both walking directions, for
// origins that are negative or lie many brush sizes away.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "generic_blit_reference.h"
#include "raster/generic_blit.h"

using namespace blit_test;

namespace {

// An 8 x 8 8-bpp brush whose pixel (bx, by) holds by * 16 + bx.
TestSurface NumberedBrush() {
    TestSurface brush(Format8Bpp, 8, 8);
    for (int32_t by = 0; by < 8; ++by) {
        for (int32_t bx = 0; bx < 8; ++bx) brush.Set(bx, by, static_cast<uint32_t>(by * 16 + bx));
    }
    return brush;
}

void PaintPattern(TestSurface& dest, TestSurface& brush, RECTL rect, const POINTL* origin, BOOL leftToRight,
                  BOOL topToBottom) {
    BltParams record = MakeRecord(dest.get(), &rect, 0xF0F0);
    record.brush = brush.get();
    record.brushOrigin = const_cast<POINTL*>(origin);
    record.leftToRight = leftToRight;
    record.topToBottom = topToBottom;
    ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
}

TEST(GenericBlitBrush, OriginThreeZeroPutsBrushColumnFiveAtColumnZero) {
    TestSurface brush = NumberedBrush();
    const POINTL origin{3, 0};
    for (BOOL leftToRight : {1, 0}) {
        for (BOOL topToBottom : {1, 0}) {
            TestSurface dest(Format8Bpp, 16, 3);
            PaintPattern(dest, brush, {0, 0, 16, 3}, &origin, leftToRight, topToBottom);
            EXPECT_EQ(dest.Get(0, 0), 5u);
            EXPECT_EQ(dest.Get(2, 0), 7u);
            EXPECT_EQ(dest.Get(3, 0), 0u);
            EXPECT_EQ(dest.Get(11, 0), 0u);
            EXPECT_EQ(dest.Get(0, 2), 0x25u);
        }
    }
}

TEST(GenericBlitBrush, OriginsAreTakenModuloTheBrushSize) {
    struct Case {
        POINTL origin;
        uint32_t atZero;  // brush pixel shown at destination (0, 0): row * 16 + column
    };
    const Case cases[] = {
        {{3, 5}, 0x35},          {{-3, -5}, 0x53},       {{0, 0}, 0x00},      {{8, 8}, 0x00},
        {{11, 13}, 0x35},        {{-11, -13}, 0x53},     {{1003, -995}, 0x35}, {{-1003, 995}, 0x53},
        {{INT32_MAX, INT32_MIN}, 0x01}, {{INT32_MIN, INT32_MAX}, 0x10},
    };
    TestSurface brush = NumberedBrush();
    for (const Case& test : cases) {
        for (BOOL leftToRight : {1, 0}) {
            for (BOOL topToBottom : {1, 0}) {
                TestSurface dest(Format8Bpp, 20, 10);
                PaintPattern(dest, brush, {0, 0, 20, 10}, &test.origin, leftToRight, topToBottom);
                EXPECT_EQ(dest.Get(0, 0), test.atZero) << test.origin.x << "," << test.origin.y;
                // And everywhere: pixel (x, y) shows ((x - ox) mod 8, (y - oy) mod 8).
                TestSurface expected(dest);
                for (int32_t y = 0; y < 10; ++y) {
                    for (int32_t x = 0; x < 20; ++x) {
                        expected.Set(x, y, brush.Get(static_cast<int32_t>(Modulo(x - int64_t{test.origin.x}, 8)),
                                                     static_cast<int32_t>(Modulo(y - int64_t{test.origin.y}, 8))));
                    }
                }
                EXPECT_TRUE(SameSurface(expected, dest)) << test.origin.x << "," << test.origin.y << " dirs "
                                                          << leftToRight << topToBottom;
            }
        }
    }
}

TEST(GenericBlitBrush, NoOriginMeansZeroZero) {
    TestSurface brush = NumberedBrush();
    TestSurface dest(Format8Bpp, 20, 10);
    PaintPattern(dest, brush, {2, 1, 19, 10}, nullptr, 1, 1);
    for (int32_t y = 1; y < 10; ++y) {
        for (int32_t x = 2; x < 19; ++x) ASSERT_EQ(dest.Get(x, y), brush.Get(x % 8, y % 8)) << x << "," << y;
    }
}

// Brushes of every depth (32 bpp for a 24-bpp destination), of sizes that
// are not powers of two, wrapped several times over rectangles that start at
// odd places, walked in all four direction pairs.
TEST(GenericBlitBrush, PatternsOfEveryDepthWrapInBothDirections) {
    const PixelFormat formats[] = {Format1Bpp, Format2Bpp, Format4Bpp, Format8Bpp,
                                   Format16Bpp, Format24Bpp, Format32Bpp};
    uint32_t seed = 40;
    for (PixelFormat format : formats) {
        for (auto [w, h] : {std::pair{8, 8}, std::pair{3, 5}, std::pair{13, 2}, std::pair{1, 1}, std::pair{33, 3}}) {
            for (int dirs = 0; dirs < 4; ++dirs) {
                std::mt19937 random(seed++);
                TestSurface brush(format == Format24Bpp ? Format32Bpp : format, w, h, 1);
                TestSurface dest(format, 70, 12, 2);
                brush.Randomize(random);
                dest.Randomize(random);
                RECTL rect{5, 1, 64, 11};
                POINTL origin{static_cast<LONG>(random() % 200) - 100, static_cast<LONG>(random() % 200) - 100};
                BltParams record = MakeRecord(dest.get(), &rect, random() % 2 ? 0xF0F0 : 0x5A5A);
                record.brush = brush.get();
                record.brushOrigin = &origin;
                record.leftToRight = dirs & 1;
                record.topToBottom = dirs >> 1;
                TestSurface expected(dest);
                Operands operands{&expected, nullptr, nullptr, &brush};
                ASSERT_EQ(ReferenceBlit(record, operands, expected), S_OK);
                ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
                ASSERT_TRUE(SameSurface(expected, dest)) << FormatName(format) << " brush " << w << "x" << h
                                                          << " dirs " << dirs;
            }
        }
    }
}

// A mirrored destination takes the pattern mirrored with it: the pattern
// walks from the rectangle's left edge while the destination walks from its
// right edge.
TEST(GenericBlitBrush, MirroredDestinationMirrorsThePattern) {
    TestSurface brush = NumberedBrush();
    TestSurface source(Format8Bpp, 8, 1);
    for (int32_t x = 0; x < 8; ++x) source.Set(x, 0, 0xFF);
    TestSurface dest(Format8Bpp, 8, 1);
    RECTL destRect{8, 0, 0, 1};
    RECTL sourceRect{0, 0, 8, 1};
    BltParams record = MakeRecord(dest.get(), &destRect, 0xC0C0);  // S AND P
    record.source = source.get();
    record.sourceRect = &sourceRect;
    record.brush = brush.get();
    record.flags = BltStretch;
    ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(dest.Get(x, 0), static_cast<uint32_t>(7 - x)) << x;
}

}  // namespace
