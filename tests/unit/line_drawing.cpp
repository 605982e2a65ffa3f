// DrawLine: pixel walking, packing at every depth, styles and the binary
// raster operations, checked against a reference that steps by coordinates
// and writes pixels byte by byte.
#include <gtest/gtest.h>

#include <random>

#include "line_test_support.h"
#include "raster/draw_line.h"

using namespace linetest;

namespace {

constexpr uint16_t Mix(uint32_t foreground, uint32_t background) {
    return static_cast<uint16_t>(foreground | (background << 8));
}

TEST(DrawLine, ZeroPixelsDrawNothing) {
    GuardedSurface s(16, 4, Format8Bpp);
    GuardedSurface before(16, 4, Format8Bpp);
    LineParams p = MakeLine(s.surface(), 3, 1, 0, 0);
    EXPECT_EQ(DrawLine(nullptr, &p), S_OK);
    EXPECT_TRUE(SameMemory(before, s));
}

TEST(DrawLine, NoMinorDeltaNeverLeavesTheRowOrColumn) {
    for (int32_t octant : {0, 1, 4, 6}) {
        GuardedSurface s(16, 16, Format8Bpp);
        s.Fill(0);
        // A non-negative error term would step at once if it were consulted.
        LineParams p = MakeLine(s.surface(), 8, 8, 5, octant, 10, 0, 7);
        p.solidColor = 0x5A;
        ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
        GuardedSurface expected(16, 16, Format8Bpp);
        expected.Fill(0);
        const bool xMajor = octant == 0 || octant == 4;
        const int32_t direction = (octant == 0 || octant == 1) ? 1 : -1;
        for (int32_t k = 0; k < 5; ++k) {
            expected.Write(xMajor ? 8 + direction * k : 8, xMajor ? 8 : 8 + direction * k, 0x5A);
        }
        EXPECT_TRUE(SameMemory(expected, s)) << "octant " << octant;
    }
}

// Style bit k (from stylePosition) set: background operation (R2_NOP here).
struct StyleCase {
    uint32_t mask;
    uint32_t position;
    int32_t count;
    std::vector<int32_t> lit;
};

TEST(DrawLine, StyleBitChoosesTheOperationPerPixel) {
    const StyleCase cases[] = {
        {0xAAAAAAAAu, 0, 8, {0, 2, 4, 6}},
        {0xAAAAAAAAu, 1, 8, {1, 3, 5, 7}},
        {0xAAAAAAAAu, 33, 8, {1, 3, 5, 7}},  // only the low five bits of the position count
        {0xFFFFFFFEu, 0, 70, {0, 32, 64}},   // the pattern restarts every 32 pixels
        {0xFFFFFFFEu, 30, 70, {2, 34, 66}},
        {0x7FFFFFFFu, 0, 40, {31}},
    };
    for (const StyleCase& c : cases) {
        GuardedSurface s(80, 1, Format8Bpp);
        s.Fill(0);
        LineParams p = MakeLine(s.surface(), 0, 0, c.count, 0);
        p.styleMask = c.mask;
        p.stylePosition = c.position;
        p.mix = Mix(R2_COPYPEN, R2_NOP);
        p.solidColor = 1;
        ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
        std::vector<int32_t> lit;
        for (int32_t x = 0; x < 80; ++x) {
            if (s.Read(x, 0)) lit.push_back(x);
        }
        EXPECT_EQ(lit, c.lit) << "mask " << std::hex << c.mask << std::dec << " position " << c.position;
    }
}

// Expected bytes after drawing one pixel (COPYPEN, all-ones pen) on a cleared
// surface.
struct PackingCase {
    PixelFormat format;
    int32_t x;
    size_t byte;
    uint8_t value;
};

TEST(DrawLine, SubBytePixelsSitAtTheirPackedBits) {
    const PackingCase cases[] = {
        {Format1Bpp, 0, 0, 0x80}, {Format1Bpp, 9, 1, 0x40}, {Format1Bpp, 31, 3, 0x01}, {Format1Bpp, 32, 4, 0x80},
        {Format2Bpp, 0, 0, 0xC0}, {Format2Bpp, 3, 0, 0x03}, {Format2Bpp, 5, 1, 0x30}, {Format4Bpp, 0, 0, 0xF0},
        {Format4Bpp, 1, 0, 0x0F}, {Format4Bpp, 8, 4, 0xF0}, {Format8Bpp, 5, 5, 0xFF},
    };
    for (const PackingCase& c : cases) {
        GuardedSurface s(40, 1, c.format);
        s.Fill(0);
        LineParams p = MakeLine(s.surface(), c.x, 0, 1, 0);
        ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
        for (size_t i = 0; i < static_cast<size_t>(s.stride()); ++i) {
            EXPECT_EQ(s.bits()[i], i == c.byte ? c.value : 0) << FormatName(c.format) << " x " << c.x << " byte " << i;
        }
    }
}

TEST(DrawLine, SixteenBitHalvesOfOneWordAreIndependent) {
    GuardedSurface s(8, 1, Format16Bpp);
    s.Fill(0);
    // x = 1 then x = 0, leftwards within one word.
    LineParams p = MakeLine(s.surface(), 1, 0, 2, 3);
    p.solidColor = 0x1234;
    ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
    const uint8_t afterOne[] = {0x34, 0x12, 0x34, 0x12, 0, 0};
    EXPECT_EQ(0, std::memcmp(s.bits(), afterOne, sizeof afterOne));

    // XOR x = 0 only: x = 1 keeps its value.
    LineParams one = MakeLine(s.surface(), 0, 0, 1, 3);
    one.solidColor = 0xFFFF;
    one.mix = Mix(R2_XORPEN, R2_XORPEN);
    ASSERT_EQ(DrawLine(nullptr, &one), S_OK);
    const uint8_t afterTwo[] = {0xCB, 0xED, 0x34, 0x12, 0, 0};
    EXPECT_EQ(0, std::memcmp(s.bits(), afterTwo, sizeof afterTwo));
}

TEST(DrawLine, LeftwardsLineContinuesInThePreviousWord) {
    GuardedSurface s(8, 1, Format16Bpp);
    s.Fill(0);
    // x = 3, 2 (word 1), 1, 0 (word 0).
    LineParams p = MakeLine(s.surface(), 3, 0, 4, 3);
    p.solidColor = 0xBEEF;
    ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(s.Read(x, 0), x < 4 ? 0xBEEFu : 0u) << x;
}

TEST(DrawLine, ThirtyTwoBitPixelsUseEveryBit) {
    GuardedSurface s(4, 1, Format32Bpp);
    s.Fill(0);
    LineParams p = MakeLine(s.surface(), 1, 0, 2, 0);
    p.solidColor = 0x80000001u;
    p.mix = Mix(R2_XORPEN, R2_XORPEN);
    ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
    EXPECT_EQ(s.Read(0, 0), 0u);
    EXPECT_EQ(s.Read(1, 0), 0x80000001u);
    EXPECT_EQ(s.Read(2, 0), 0x80000001u);
    EXPECT_EQ(s.Read(3, 0), 0u);
}

TEST(DrawLine, TwentyFourBitPenBytesLowestFirstFourthIgnored) {
    GuardedSurface s(4, 1, Format24Bpp);
    s.Fill(0x77);
    LineParams p = MakeLine(s.surface(), 1, 0, 1, 0);
    p.solidColor = 0xAA332211u;
    ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
    const uint8_t expected[] = {0x77, 0x77, 0x77, 0x11, 0x22, 0x33, 0x77, 0x77, 0x77};
    EXPECT_EQ(0, std::memcmp(s.bits(), expected, sizeof expected));
}

// With pen 1100b and destination 1010b in every nibble, each operation's
// result nibble is its code minus one (the platform's numbering).
TEST(DrawLine, EveryRop2CodeMatchesItsTruthTable) {
    for (uint32_t code = 1; code <= 16; ++code) {
        GuardedSurface s(4, 1, Format8Bpp);
        s.Fill(0xAA);
        LineParams p = MakeLine(s.surface(), 1, 0, 2, 0);
        p.solidColor = 0xCC;
        p.mix = Mix(code, code);
        ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
        const uint8_t result = static_cast<uint8_t>((code - 1) * 0x11);
        const uint8_t expected[] = {0xAA, result, result, 0xAA};
        EXPECT_EQ(0, std::memcmp(s.bits(), expected, sizeof expected)) << "code " << code;
    }
}

TEST(DrawLine, XorTwiceRestoresAtEveryDepth) {
    for (PixelFormat format : drawableFormats) {
        GuardedSurface s(37, 23, format, 0, 7);
        GuardedSurface before(37, 23, format, 0, 7);
        LineParams p = MakeLine(s.surface(), 3, 2, 30, 0, 30, 19, -16);
        p.solidColor = 0xA5C3E1F7u;
        p.mix = Mix(R2_XORPEN, R2_NOTXORPEN);
        p.styleMask = 0x0F0F0F0Fu;
        ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
        EXPECT_FALSE(before.memory() == s.memory()) << FormatName(format);
        ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
        EXPECT_TRUE(SameMemory(before, s)) << FormatName(format);
    }
}

TEST(DrawLine, OctantOutsideTheTableDrawsNothing) {
    for (int32_t octant : {8, -1, 100}) {
        GuardedSurface s(16, 16, Format16Bpp);
        GuardedSurface before(16, 16, Format16Bpp);
        LineParams p = MakeLine(s.surface(), 5, 5, 4, octant);
        EXPECT_EQ(DrawLine(nullptr, &p), E_INVALIDARG) << octant;
        EXPECT_TRUE(SameMemory(before, s)) << octant;
    }
}

TEST(DrawLine, DestinationWithoutDepthIsRefused) {
    for (PixelFormat format : {FormatNone, FormatRunLength}) {
        uint8_t memory[64] = {};
        EngineSurface surface(8, 2, memory, 32, format);
        LineParams p = MakeLine(&surface, 0, 0, 4, 0);
        EXPECT_EQ(DrawLine(nullptr, &p), E_INVALIDARG);
        for (uint8_t byte : memory) EXPECT_EQ(byte, 0);
    }
}

// An invalid operation stops the line at the first pixel that selects it. On
// the word path the pixels combined into the cached word since its last store
// are lost; at 24 bits each pixel is stored at once.
TEST(DrawLine, InvalidOperationStopsAtThePixelThatSelectsIt) {
    struct Case {
        PixelFormat format;
        uint16_t mix;
        uint32_t styleMask;
        int32_t stored;  // pixels that reach the surface
    };
    const Case cases[] = {
        // pixel 6 selects background code 0; pixels 0..3 were stored when the
        // walk left word 0, pixels 4 and 5 are lost.
        {Format8Bpp, Mix(R2_COPYPEN, 0), 1u << 6, 4},
        {Format8Bpp, Mix(R2_COPYPEN, 17), 1u << 6, 4},
        {Format16Bpp, Mix(R2_COPYPEN, 0), 1u << 5, 4},
        {Format24Bpp, Mix(R2_COPYPEN, 0), 1u << 6, 6},
        {Format8Bpp, Mix(0, R2_COPYPEN), 0, 0},
        {Format8Bpp, Mix(R2_COPYPEN, 200), 1u << 3, 0},
    };
    for (const Case& c : cases) {
        GuardedSurface s(16, 1, c.format);
        s.Fill(0);
        LineParams p = MakeLine(s.surface(), 0, 0, 10, 0);
        p.solidColor = 0x010101;
        p.mix = c.mix;
        p.styleMask = c.styleMask;
        EXPECT_EQ(DrawLine(nullptr, &p), E_INVALIDARG);
        for (int32_t x = 0; x < 16; ++x) {
            EXPECT_EQ(s.Read(x, 0), x < c.stored ? (0x010101u & s.PixelMask()) : 0u)
                << FormatName(c.format) << " mix " << std::hex << c.mix << std::dec << " x " << x;
        }
    }
}

TEST(DrawLine, InvalidOperationNeverSelectedIsHarmless) {
    GuardedSurface s(16, 1, Format8Bpp);
    s.Fill(0);
    LineParams p = MakeLine(s.surface(), 0, 0, 10, 0);
    p.solidColor = 3;
    p.mix = Mix(R2_COPYPEN, 0);
    EXPECT_EQ(DrawLine(nullptr, &p), S_OK);
    for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(s.Read(x, 0), x < 10 ? 3u : 0u);
}

TEST(DrawLine, SynchronisesOnlyWhenTheDestinationAsks) {
    TestEngine engine;
    GuardedSurface s(8, 1, Format8Bpp);
    LineParams p = MakeLine(s.surface(), 0, 0, 3, 0);
    ASSERT_EQ(DrawLine(&engine, &p), S_OK);
    EXPECT_EQ(engine.syncCalls, 0);
    s.surface()->needsSync = 1;
    ASSERT_EQ(DrawLine(&engine, &p), S_OK);
    EXPECT_EQ(engine.syncCalls, 1);
}

// Random records in every octant and depth, with random operations, styles
// and style positions, against the reference: whole buffers, guard bytes and
// row padding included.
TEST(DrawLine, EveryOctantAndDepthMatchesTheReference) {
    constexpr int32_t width = 53;
    constexpr int32_t height = 41;
    std::mt19937 random(20240611);
    for (PixelFormat format : drawableFormats) {
        for (int32_t octant = 0; octant < 8; ++octant) {
            for (int trial = 0; trial < 60; ++trial) {
                const int32_t padding = (trial % 3) * 4;
                const uint32_t seed = random();
                GuardedSurface actual(width, height, format, padding, seed);
                GuardedSurface expected(width, height, format, padding, seed);

                LineParams p{};
                p.octant = octant;
                p.majorDelta = 1 + static_cast<int32_t>(random() % 200);
                p.minorDelta = (trial % 5 == 0) ? 0 : static_cast<int32_t>(random() % (p.majorDelta + 1));
                p.errorTerm = -1 - static_cast<int32_t>(random() % p.majorDelta);
                p.pixelCount = 1 + static_cast<int32_t>(random() % 40);
                p.xStart = static_cast<int32_t>(random() % width);
                p.yStart = static_cast<int32_t>(random() % height);
                p.styleMask = (trial % 4 == 0) ? 0 : static_cast<uint32_t>(random());
                p.stylePosition = static_cast<uint32_t>(random());
                p.solidColor = static_cast<uint32_t>(random());
                p.mix = Mix(1 + random() % 16, 1 + random() % 16);
                p.dest = actual.surface();

                bool inside = true;
                for (const Point& q : ReferencePixels(p)) {
                    inside = inside && q.x >= 0 && q.x < width && q.y >= 0 && q.y < height;
                }
                if (!inside) continue;

                ASSERT_TRUE(ReferenceDraw(p, expected));
                ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
                ASSERT_TRUE(SameMemory(expected, actual))
                    << FormatName(format) << " octant " << octant << " trial " << trial << " start (" << p.xStart
                    << ", " << p.yStart << ") count " << p.pixelCount << " dM " << p.majorDelta << " dN "
                    << p.minorDelta << " e " << p.errorTerm;
            }
        }
    }
}

// Lines whose every pixel takes the same operation (no style, a style of all
// background pixels, or equal mix bytes), with all sixteen operations, in
// every octant and depth, against the reference; also records outside the
// usual relation of error term and deltas (error term not negative or below
// -majorDelta, minorDelta above majorDelta), which must be drawn just the
// same, and records that reach the last pixel of the surface.
TEST(DrawLine, LinesOfOneOperationMatchTheReference) {
    constexpr int32_t width = 37;
    constexpr int32_t height = 29;
    const struct {
        const char* name;
        uint32_t styleMask;
        bool equalBytes;  // the background code equals the foreground one
    } styles[] = {
        {"no style", 0, false},
        {"every pixel background", 0xFFFFFFFFu, false},
        {"equal mix bytes under a style", 0x0F0F3355u, true},
    };
    const struct {
        const char* name;
        int32_t errorOffset;  // added to a usual error term, in majorDeltas
        bool steepMinor;      // minorDelta up to twice majorDelta
    } records[] = {
        {"usual", 0, false},
        {"error term not negative", 1, false},
        {"error term below -majorDelta", -2, false},
        {"minorDelta above majorDelta", 0, true},
    };
    std::mt19937 random(7411);
    for (PixelFormat format : drawableFormats) {
        for (const auto& style : styles) {
            for (const auto& record : records) {
                for (uint32_t code = 1; code <= 16; ++code) {
                    const int32_t octant = static_cast<int32_t>(random() % 8);
                    const uint32_t seed = random();
                    GuardedSurface actual(width, height, format, static_cast<int32_t>(code % 2) * 4, seed);
                    GuardedSurface expected(width, height, format, static_cast<int32_t>(code % 2) * 4, seed);
                    LineParams p{};
                    p.octant = octant;
                    p.majorDelta = 1 + static_cast<int32_t>(random() % 100);
                    p.minorDelta = code % 5 == 0 ? 0
                                                 : static_cast<int32_t>(random() % ((record.steepMinor ? 2 : 1) *
                                                                                        p.majorDelta + 1));
                    p.errorTerm = -1 - static_cast<int32_t>(random() % p.majorDelta) +
                                  record.errorOffset * p.majorDelta;
                    // Some lines long enough for several turns of the loops
                    // that draw eight pixels a turn.
                    p.pixelCount = 1 + static_cast<int32_t>(random() % (code % 3 == 0 ? 28 : 12));
                    p.styleMask = style.styleMask;
                    p.stylePosition = random();
                    p.solidColor = random();
                    p.mix = Mix(code, style.equalBytes ? code : 1 + (code + 4) % 16);
                    // Start where every pixel of the line stays on the surface:
                    // pixel (0, 0) or the last one, or a random place.
                    p.dest = expected.surface();
                    bool placed = false;
                    for (int attempt = 0; attempt < 50 && !placed; ++attempt) {
                        p.xStart = attempt == 0 ? 0 : attempt == 1 ? width - 1 : static_cast<int32_t>(random() % width);
                        p.yStart = attempt == 0 ? 0 : attempt == 1 ? height - 1 : static_cast<int32_t>(random() % height);
                        placed = true;
                        for (const Point& q : ReferencePixels(p)) {
                            placed = placed && q.x >= 0 && q.x < width && q.y >= 0 && q.y < height;
                        }
                    }
                    if (!placed) continue;
                    ASSERT_TRUE(ReferenceDraw(p, expected));
                    p.dest = actual.surface();
                    ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
                    ASSERT_TRUE(SameMemory(expected, actual))
                        << FormatName(format) << ", " << style.name << ", " << record.name << ", code " << code
                        << ", octant " << octant << " start (" << p.xStart << ", " << p.yStart << ") count "
                        << p.pixelCount << " dM " << p.majorDelta << " dN " << p.minorDelta << " e " << p.errorTerm;
                }
            }
        }
    }
}

// Lines of one operation with every pixel count from 1 to 33: the eight-pixel
// turns of the solid loop and every number of steps left after them (0 to
// 7), with and without minor steps, reading the destination and not, at the
// depths that loop draws, against the reference.
TEST(DrawLine, EveryCountAfterTheEightPixelTurnsMatchesTheReference) {
    // Room for the longest line from the middle in every direction.
    constexpr int32_t width = 72;
    constexpr int32_t height = 72;
    std::mt19937 random(90517);
    for (PixelFormat format : {Format8Bpp, Format16Bpp, Format32Bpp}) {
        for (const uint32_t code : {13u, 7u}) {  // copy pen, which stores only; XOR pen, which reads
            for (const bool minorSteps : {false, true}) {
                for (int32_t count = 1; count <= 33; ++count) {
                    const uint32_t seed = random();
                    GuardedSurface actual(width, height, format, 4, seed);
                    GuardedSurface expected(width, height, format, 4, seed);
                    LineParams p{};
                    p.octant = static_cast<int32_t>(random() % 8);
                    p.majorDelta = 16 + static_cast<int32_t>(random() % 200);
                    p.minorDelta = minorSteps ? 1 + static_cast<int32_t>(random() % p.majorDelta) : 0;
                    p.errorTerm = -1 - static_cast<int32_t>(random() % p.majorDelta);
                    p.pixelCount = count;
                    p.xStart = width / 2 - 1 + static_cast<int32_t>(random() % 3);
                    p.yStart = height / 2 - 1 + static_cast<int32_t>(random() % 3);
                    p.solidColor = random();
                    p.mix = Mix(code, code);
                    p.dest = expected.surface();
                    ASSERT_TRUE(ReferenceDraw(p, expected));
                    p.dest = actual.surface();
                    ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
                    ASSERT_TRUE(SameMemory(expected, actual))
                        << FormatName(format) << ", code " << code << ", octant " << p.octant << " count " << count
                        << " dM " << p.majorDelta << " dN " << p.minorDelta << " e " << p.errorTerm;
                }
            }
        }
    }
}

// A surface whose pixels do not sit at addresses that are multiples of their
// size (an odd start address) is drawn just the same.
TEST(DrawLine, UnalignedPixelsMatchTheReference) {
    for (PixelFormat format : {Format16Bpp, Format32Bpp}) {
        const int32_t stride = EngineSurface::AllocationStride(16, format) + 1;
        std::vector<uint8_t> actualMemory(static_cast<size_t>(stride) * 10 + 1, 0x5A);
        GuardedSurface expected(16, 10, format, 1, 9);
        for (int32_t y = 0; y < 10; ++y) {
            std::memcpy(actualMemory.data() + 1 + y * stride, expected.bits() + y * stride, stride);
        }
        EngineSurface odd(16, 10, actualMemory.data() + 1, stride, format);
        for (const uint32_t code : {13u, 7u}) {
            LineParams p = MakeLine(&odd, 1, 2, 12, 0, 12, 5, -7);
            p.solidColor = 0x12345678;
            p.mix = Mix(code, code);
            ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
            p.dest = expected.surface();
            ASSERT_TRUE(ReferenceDraw(p, expected));
        }
        for (int32_t y = 0; y < 10; ++y) {
            EXPECT_EQ(0, std::memcmp(expected.bits() + y * stride, actualMemory.data() + 1 + y * stride, stride))
                << FormatName(format) << " row " << y;
        }
    }
}

// Lines in bottom-up surfaces (negative stride) walk the same pixels.
TEST(DrawLine, NegativeStrideMatchesTheReference) {
    for (PixelFormat format : drawableFormats) {
        const int32_t stride = EngineSurface::AllocationStride(20, format);
        GuardedSurface expected(20, 12, format, 0, 3);
        std::vector<uint8_t> memory = expected.memory();
        // Row 0 is the last row of the block.
        uint8_t* bits = memory.data() + GuardedSurface::guardBytes;
        std::vector<uint8_t> flipped(memory);
        for (int32_t y = 0; y < 12; ++y) {
            std::memcpy(flipped.data() + GuardedSurface::guardBytes + (11 - y) * stride, bits + y * stride,
                        stride);
        }
        EngineSurface bottomUp(20, 12, flipped.data() + GuardedSurface::guardBytes + 11 * stride, -stride,
                               format);
        LineParams p = MakeLine(&bottomUp, 2, 1, 9, 1, 9, 7, -5);
        p.solidColor = 0x9F3C5A;
        p.mix = Mix(R2_NOTXORPEN, R2_NOTXORPEN);
        ASSERT_EQ(DrawLine(nullptr, &p), S_OK);
        p.dest = expected.surface();
        ASSERT_TRUE(ReferenceDraw(p, expected));
        for (int32_t y = 0; y < 12; ++y) {
            EXPECT_EQ(0, std::memcmp(expected.bits() + y * stride,
                                     flipped.data() + GuardedSurface::guardBytes + (11 - y) * stride, stride))
                << FormatName(format) << " row " << y;
        }
    }
}

}  // namespace
