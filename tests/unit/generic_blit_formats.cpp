// Copies, fills and raster operations between every pair of pixel formats, at
// sub-byte and unaligned positions, in both walking directions, on top-down
// and bottom-up surfaces; every byte outside the rectangle stays as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "generic_blit_reference.h"
#include "raster/generic_blit.h"

using namespace blit_test;

namespace {

// RandomBlitMatches picks from this array with random() % 8, so a format added here is drawn there
// only when that literal grows too.
constexpr PixelFormat kFormats[] = {Format1Bpp,  Format2Bpp,  Format4Bpp,  Format8Bpp,
                                    Format16Bpp, Format24Bpp, Format32Bpp, Format16BppAlt};

// The result depends on both arguments, so a blit that hands over the wrong state or an already
// altered value gives a different pixel. The state is a number carried in the pointer and is never
// dereferenced. The multiplier is odd, so two different 32-bit values never scramble to the same
// result under one state.
ULONG Scramble(void* state, ULONG value) {
    return (value * 2654435761u) ^ static_cast<ULONG>(reinterpret_cast<uintptr_t>(state));
}

// The span is high - low + 1, so Pick(random, -30, 30) has 61 outcomes and a draw of 75 gives -30
// + 14 = -16. The caller must keep high at or above low: with high one below low the modulus would
// be zero. A draw is consumed even when both bounds are equal.
int32_t Pick(std::mt19937& random, int32_t low, int32_t high) {  // inclusive
    return low + static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1));
}

// One random record between two random formats; drawn by GenericBlit and by
// the reference model on the same random surfaces.
::testing::AssertionResult RandomBlitMatches(uint32_t seed) {
    // The seed fixes all choices below within one build, so the seed printed on failure is enough
    // to replay the record. Adding or removing a draw changes the records of all seeds.
    std::mt19937 random(seed);
    const PixelFormat destFormat = kFormats[random() % 8];
    const PixelFormat sourceFormat = kFormats[random() % 8];
    const PixelFormat brushFormat = destFormat == Format24Bpp ? Format32Bpp : destFormat;

    // Both sizes may come out as 0, which puts empty rectangles among the records.
    const int32_t width = Pick(random, 0, 40);
    const int32_t height = Pick(random, 0, 5);
    // Each operand surface but the brush is the rectangle's size plus a surplus that is never
    // negative. The place lambda below depends on that, because the surplus is its upper bound.
    TestSurface dest(destFormat, width + Pick(random, 0, 40), height + Pick(random, 0, 3), Pick(random, 0, 5),
                     random() % 2 == 0);
    TestSurface source(sourceFormat, width + Pick(random, 0, 40), height + Pick(random, 0, 3), Pick(random, 0, 5),
                       random() % 2 == 0);
    // About one mask in four is 4 bpp, so the rule that only the lowest bit of a wider mask pixel
    // counts is also met with random data.
    TestSurface mask(random() % 4 == 0 ? Format4Bpp : Format1Bpp, width + Pick(random, 0, 20),
                     height + Pick(random, 0, 2), Pick(random, 0, 3), random() % 2 == 0);
    TestSurface brush(brushFormat, Pick(random, 1, 9), Pick(random, 1, 9), Pick(random, 0, 3), random() % 2 == 0);
    dest.Randomize(random);
    source.Randomize(random);
    mask.Randomize(random);
    brush.Randomize(random);

    // Gives a rectangle of the common size somewhere inside the surface: 40 pixels on a
    // 55-pixel-wide surface may start at columns 0 to 15. The three rectangles share one size, so
    // no record here needs stretching.
    auto place = [&](const TestSurface& surface) {
        const int32_t x = Pick(random, 0, surface.width - width);
        const int32_t y = Pick(random, 0, surface.height - height);
        return RECTL{x, y, x + width, y + height};
    };
    RECTL destRect = place(dest);
    RECTL sourceRect = place(source);
    RECTL maskRect = place(mask);
    POINTL origin{Pick(random, -30, 30), Pick(random, -30, 30)};

    // The low byte of a rop4 applies where the mask is 1 and the high byte where it is 0; equal
    // bytes need no mask. 0xCCCC stands twice, which makes the plain copy twice as likely as any
    // other entry.
    static const uint32_t rops[] = {0xCCCC, 0xCCCC, 0xF0F0, 0x0000, 0xFFFF, 0x5555, 0x6666, 0x8888, 0xEEEE,
                                    0xB8B8, 0x5A5A, 0xAAAA, 0xAAF0, 0xCCAA, 0xAACC, 0xE2E2, 0x1234, 0x9999};
    uint32_t rop4 = rops[random() % (sizeof(rops) / sizeof(rops[0]))];
    // About a quarter of the records swap the listed value for an arbitrary 16-bit one, so
    // combinations outside the list are reached too.
    if (random() % 4 == 0) rop4 = random() & 0xFFFF;

    BltParams record = MakeRecord(dest.get(), &destRect, rop4);
    // Both directions can be drawn freely because source and destination are separate surfaces
    // here; for overlapping rectangles in one surface the direction would have to follow the move.
    record.leftToRight = random() % 2;
    record.topToBottom = random() % 2;
    Operands operands;
    // Declared outside the branch that fills it because the record keeps only a raw pointer to its
    // data, which must stay valid until both blits have run.
    std::vector<ULONG> table;
    // An operand is attached only when the rop reads it, and then to the record and to the model's
    // operand list together, so both work from the same inputs.
    if (RopUsesSource(rop4)) {
        record.source = source.get();
        record.sourceRect = &sourceRect;
        operands.source = &source;
        if (Depth(sourceFormat) <= 8 && random() % 2 == 0) {
            // One entry for each value a source pixel can have, 2 for 1 bpp and 256 for 8 bpp, so
            // a raw pixel can index the table without a range check. Sources deeper than 8 bits
            // get no table.
            table.resize(size_t{1} << Depth(sourceFormat));
            for (ULONG& entry : table) entry = random();
            record.lookupTable = table.data();
        }
        if (random() % 3 == 0) {
            record.convertFunction = Scramble;
            record.converterState = reinterpret_cast<void*>(uintptr_t{random() & 0xFFFF});
        }
        if (random() % 3 == 0) {
            // The flag makes fillColor the transparent key. An empty rectangle gets key 0, because
            // its corner may lie outside the surface and there would be no pixel to read.
            record.flags |= BltTransparent;
            // A key that some source pixels have, before translation.
            record.fillColor = width && height ? source.Get(sourceRect.left, sourceRect.top) : 0;
        }
    }
    if (RopUsesMask(rop4)) {
        record.mask = mask.get();
        record.maskRect = &maskRect;
        operands.mask = &mask;
    }
    if (RopUsesPattern(rop4)) {
        if (random() % 2 == 0) {
            record.brush = brush.get();
            // About one brush in four has no origin, which has to act like the origin (0, 0).
            record.brushOrigin = random() % 4 ? &origin : nullptr;
            operands.brush = &brush;
        } else if (!(record.flags & BltTransparent)) {
            // fillColor holds both the solid pattern colour and the transparent key. A colour is
            // drawn only when no key was set, since it would otherwise overwrite the key chosen
            // above.
            record.fillColor = random();
        }
    }

    // The model draws into a copy of the still untouched destination, so pixels outside the
    // rectangle keep their old values in both surfaces and any stray write shows up in the
    // comparison.
    TestSurface expected(dest);
    operands.dest = &expected;
    const HRESULT expectedStatus = ReferenceBlit(record, operands, expected);
    // The engine only has to be there for the call; its count of synchronisations is not checked
    // here.
    CountingEngine engine;
    const HRESULT status = GenericBlit(&engine, &record);
    std::ostringstream what;
    what << "seed " << seed << ": " << FormatName(sourceFormat) << " -> " << FormatName(destFormat) << " rop4 0x"
         << std::hex << rop4 << std::dec << " rect (" << destRect.left << "," << destRect.top << ") " << width << "x"
         << height << " dirs " << record.leftToRight << record.topToBottom << " flags " << record.flags;
    // The status is compared first, but equal failures do not end the check: the surfaces are
    // still compared, so a refused record must also leave the destination as the model does.
    if (status != expectedStatus) return ::testing::AssertionFailure() << what.str() << ": status " << status;
    ::testing::AssertionResult same = SameSurface(expected, dest);
    if (!same) return ::testing::AssertionFailure() << what.str() << ": " << same.message();
    return ::testing::AssertionSuccess();
}

TEST(GenericBlitFormats, RandomRecordsBetweenAllFormatsMatchTheReference) {
    // The assertion ends the run at the first seed that differs, and the message names that seed
    // and its record.
    for (uint32_t seed = 1; seed <= 6000; ++seed) ASSERT_TRUE(RandomBlitMatches(seed));
}

// Every source format into every destination format, copied at positions
// that start and end inside bytes and words.
TEST(GenericBlitFormats, CopiesBetweenEveryPairTouchOnlyTheRectangle) {
    // Each combination gets its own random contents: 8 x 8 format pairs at 7 positions take the
    // seeds 100 to 547.
    uint32_t seed = 100;
    for (PixelFormat from : kFormats) {
        for (PixelFormat to : kFormats) {
            for (int32_t left : {0, 1, 3, 5, 7, 13, 31}) {
                std::mt19937 random(seed++);
                TestSurface dest(to, 80, 4, 2);
                TestSurface source(from, 80, 4, 1, true);
                dest.Randomize(random);
                source.Randomize(random);
                RECTL destRect{left, 1, left + 35, 3};
                // The source start moves at half the pace of the destination, so the two usually
                // sit at different offsets within their bytes: left 13 reads from column 7 and
                // left 31 from column 16, while left 1 reads from column 1 and keeps both in step.
                RECTL sourceRect{left / 2 + 1, 0, left / 2 + 1 + 35, 2};
                BltParams record = MakeRecord(dest.get(), &destRect, 0xCCCC);
                record.source = source.get();
                record.sourceRect = &sourceRect;
                TestSurface expected(dest);
                for (int32_t y = 0; y < 2; ++y) {
                    for (int32_t x = 0; x < 35; ++x) {
                        // The raw pixel value is expected to carry over, cut to the destination's
                        // depth, because the record has neither a lookup table nor a convert
                        // function.
                        expected.Set(left + x, 1 + y, source.Get(sourceRect.left + x, y));
                    }
                }
                ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
                ASSERT_TRUE(SameSurface(expected, dest)) << FormatName(from) << " -> " << FormatName(to) << " at "
                                                          << left;
            }
        }
    }
}

TEST(GenericBlitFormats, OneBitCopyFromPixelFiveKeepsTheFirstFivePixels) {
    TestSurface dest(Format1Bpp, 32, 1);
    TestSurface source(Format1Bpp, 32, 1);
    std::memset(dest.buffer.data() + dest.guard, 0xFF, 4);
    std::memset(source.buffer.data() + source.guard, 0x00, 4);
    // Nine pixels, three in byte 0 and six in byte 1. Clearing their bits, 0x07 and 0xFC, from
    // 0xFF leaves 0xF8 and 0x03.
    RECTL destRect{5, 0, 14, 1};
    RECTL sourceRect{5, 0, 14, 1};
    BltParams record = MakeRecord(dest.get(), &destRect, 0xCCCC);
    record.source = source.get();
    record.sourceRect = &sourceRect;
    ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
    const uint8_t* bytes = dest.buffer.data() + dest.guard;
    EXPECT_EQ(bytes[0], 0xF8);  // pixels 0 to 4 kept, 5 to 7 copied
    EXPECT_EQ(bytes[1], 0x03);  // pixels 8 to 13 copied, 14 and 15 kept
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[3], 0xFF);
}

// Packed pixels sit most significant first within their byte: pixel k of a
// byte at shift 8 - bpp * (k + 1). Written here byte by byte, independently
// of the test surfaces' own accessors.
TEST(GenericBlitFormats, SubBytePixelsLandAtTheirPackedBits) {
    struct Case {
        PixelFormat format;
        int32_t x;
        uint32_t value;
        int32_t byte;
        uint8_t bits;
    };
    // Take 2 bpp at x = 6 with value 3: the pixel is k = 2 of byte 1, its shift is 8 - 2 * 3 = 2,
    // and 3 << 2 gives 0x0C.
    const Case cases[] = {
        {Format1Bpp, 0, 1, 0, 0x80},  {Format1Bpp, 7, 1, 0, 0x01},  {Format1Bpp, 9, 1, 1, 0x40},
        {Format1Bpp, 30, 1, 3, 0x02}, {Format1Bpp, 33, 1, 4, 0x40}, {Format2Bpp, 0, 3, 0, 0xC0},
        {Format2Bpp, 1, 2, 0, 0x20},  {Format2Bpp, 3, 1, 0, 0x01},  {Format2Bpp, 6, 3, 1, 0x0C},
        {Format2Bpp, 15, 3, 3, 0x03}, {Format4Bpp, 0, 0xA, 0, 0xA0}, {Format4Bpp, 1, 0xA, 0, 0x0A},
        {Format4Bpp, 2, 0x5, 1, 0x50}, {Format4Bpp, 7, 0xF, 3, 0x0F}, {Format4Bpp, 9, 0x3, 4, 0x03},
    };
    for (const Case& test : cases) {
        for (BOOL leftToRight : {1, 0}) {
            TestSurface dest(test.format, 40, 1);
            // The row starts as zeros, so the table's bits are the whole value of the touched byte
            // and the other bytes must stay zero.
            std::memset(dest.buffer.data() + dest.guard, 0, dest.rowBytes);
            const TestSurface before(dest);
            RECTL rect{test.x, 0, test.x + 1, 1};
            BltParams record = MakeRecord(dest.get(), &rect, 0xF0F0);
            record.fillColor = test.value;
            record.leftToRight = leftToRight;
            ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
            TestSurface expected(before);
            // Stored straight into the buffer and not through Set, which could otherwise share a
            // wrong bit order with the blit and hide it.
            expected.buffer[expected.guard + test.byte] = test.bits;
            EXPECT_TRUE(SameSurface(expected, dest)) << FormatName(test.format) << " x " << test.x;
        }
    }
    // And read back: a 2-bpp row 0x1B = pixels 0, 1, 2, 3.
    TestSurface source(Format2Bpp, 8, 1);
    source.buffer[source.guard] = 0x1B;
    source.buffer[source.guard + 1] = 0xE4;  // pixels 3, 2, 1, 0
    // An 8-bpp destination gives every unpacked pixel a byte of its own, so the row can be
    // compared with memcmp.
    TestSurface dest(Format8Bpp, 8, 1);
    RECTL rect{0, 0, 8, 1};
    BltParams record = MakeRecord(dest.get(), &rect, 0xCCCC);
    record.source = source.get();
    record.sourceRect = &rect;
    ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
    const uint8_t expectedRow[] = {0, 1, 2, 3, 3, 2, 1, 0};
    EXPECT_EQ(0, std::memcmp(dest.buffer.data() + dest.guard, expectedRow, 8));
}

TEST(GenericBlitFormats, ThirtyTwoBitPixelsKeepAllTheirBits) {
    TestSurface dest(Format32Bpp, 4, 1);
    TestSurface source(Format32Bpp, 4, 1);
    // Values with the top bit set and clear, so that a lost high byte or a signed shift would
    // change the outcome.
    const uint32_t values[] = {0xFFFFFFFF, 0x80000001, 0x7FFFFFFE, 0x12345678};
    for (int32_t x = 0; x < 4; ++x) source.Set(x, 0, values[x]);
    RECTL rect{0, 0, 4, 1};
    for (uint32_t rop4 : {0xCCCCu, 0x3333u, 0x6666u}) {
        // The destination is refilled for each rop because 0x6666 combines it with the source:
        // 0x12345678 xor 0xA5A5A5A5 is 0xB791F3DD.
        for (int32_t x = 0; x < 4; ++x) dest.Set(x, 0, 0xA5A5A5A5);
        BltParams record = MakeRecord(dest.get(), &rect, rop4);
        record.source = source.get();
        record.sourceRect = &rect;
        ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
        for (int32_t x = 0; x < 4; ++x) {
            const uint32_t s = values[x];
            const uint32_t expected = rop4 == 0xCCCC ? s : rop4 == 0x3333 ? ~s : (s ^ 0xA5A5A5A5);
            EXPECT_EQ(dest.Get(x, 0), expected) << std::hex << rop4 << " pixel " << x;
        }
    }
    // 0xFFFF sets all bits without reading source or pattern. The same record is then reused as a
    // solid fill, which must replace the ones it left behind.
    BltParams fill = MakeRecord(dest.get(), &rect, 0xFFFF);
    ASSERT_EQ(GenericBlit(nullptr, &fill), S_OK);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(dest.Get(x, 0), 0xFFFFFFFFu);
    fill.rop4 = 0xF0F0;
    fill.fillColor = 0x80000001;
    ASSERT_EQ(GenericBlit(nullptr, &fill), S_OK);
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(dest.Get(x, 0), 0x80000001u);
}

TEST(GenericBlitFormats, BottomUpSurfacesAreAddressedByRow) {
    for (PixelFormat format : {Format1Bpp, Format4Bpp, Format16Bpp, Format24Bpp}) {
        TestSurface dest(format, 20, 4, 0, true);
        TestSurface source(format, 20, 4, 3, true);
        std::mt19937 random(9);
        dest.Randomize(random);
        source.Randomize(random);
        RECTL destRect{2, 1, 17, 4};
        RECTL sourceRect{3, 0, 18, 3};
        BltParams record = MakeRecord(dest.get(), &destRect, 0xCCCC);
        record.source = source.get();
        record.sourceRect = &sourceRect;
        TestSurface expected(dest);
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 15; ++x) expected.Set(2 + x, 1 + y, source.Get(3 + x, y));
        }
        ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
        ASSERT_TRUE(SameSurface(expected, dest)) << FormatName(format);
        // Row 1 of a bottom-up surface is the second row from the end of memory.
        const uint8_t* row1 = dest.buffer.data() + dest.guard + static_cast<size_t>(dest.Pitch()) * 2;
        // With four rows, row r starts (3 - r) pitches into the pixel memory, so row 1 starts at
        // two. bits points at row 0 and the stride is negative, so adding it once must reach the
        // same address.
        EXPECT_EQ(row1, dest->bits + dest->stride);
    }
}

// Copies within one surface, with the directions the blit driver chooses for
// overlapping rectangles, read every source pixel before it is overwritten.
TEST(GenericBlitFormats, OverlappingCopiesWithinOneSurface) {
    // The source is 40 pixels wide, so even the move by 33 columns still overlaps it. All moved
    // rectangles stay inside the 100 x 8 surface.
    const POINTL moves[] = {{1, 0}, {-1, 0}, {5, 0}, {-9, 0}, {0, 1}, {0, -1}, {3, 2}, {-3, -2}, {33, 0}, {-2, 1}};
    uint32_t seed = 300;
    for (PixelFormat format : kFormats) {
        for (const POINTL& move : moves) {
            std::mt19937 random(seed++);
            TestSurface surface(format, 100, 8, 1);
            surface.Randomize(random);
            // The model reads its source from this snapshot, so its result cannot depend on the
            // walking direction.
            const TestSurface before(surface);
            RECTL sourceRect{20, 3, 60, 6};
            RECTL destRect{20 + move.x, 3 + move.y, 60 + move.x, 6 + move.y};
            // An exclusive or mixes the source with the old destination, so a pixel read too late
            // or drawn twice gives a wrong value.
            BltParams record = MakeRecord(surface.get(), &destRect, 0x6666);
            record.source = surface.get();
            record.sourceRect = &sourceRect;
            // Only a move straight to the right has to walk from the right. For a move by 5,
            // walking from the left would write column 25 before it is read as the source of
            // column 30. When the rows change, the row order alone protects the source, so a
            // downward move walks from the bottom.
            record.leftToRight = !(move.y == 0 && move.x > 0);
            record.topToBottom = move.y <= 0;
            TestSurface expected(before);
            Operands operands{&expected, &before, nullptr, nullptr};
            ASSERT_EQ(ReferenceBlit(record, operands, expected), S_OK);
            ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
            ASSERT_TRUE(SameSurface(expected, surface)) << FormatName(format) << " by " << move.x << "," << move.y;
        }
    }
}

TEST(GenericBlitFormats, TransparencyComparesTheSourceValueBeforeTranslation) {
    TestSurface source(Format8Bpp, 8, 1);
    TestSurface dest(Format16Bpp, 8, 1);
    const uint8_t pixels[] = {5, 6, 5, 7, 0, 5, 9, 4};
    for (int32_t x = 0; x < 8; ++x) source.Set(x, 0, pixels[x]);
    std::vector<ULONG> table(256);
    for (size_t i = 0; i < table.size(); ++i) table[i] = 0x1000 + static_cast<ULONG>(i);
    table[5] = 0x2222;  // the key's translation differs from the key
    table[7] = 5;       // a translation equal to the key is drawn
    RECTL rect{0, 0, 8, 1};
    // With key 5 the pixels at 0, 2 and 5 keep 0xBEEF, and the 7 is drawn as 5 although that
    // equals the key. With key 0x105 all eight are drawn, the fives as 0x2222.
    for (ULONG key : {5u, 0x105u}) {
        for (int32_t x = 0; x < 8; ++x) dest.Set(x, 0, 0xBEEF);
        BltParams record = MakeRecord(dest.get(), &rect, 0xCCCC);
        record.source = source.get();
        record.sourceRect = &rect;
        record.lookupTable = table.data();
        record.flags = BltTransparent;
        record.fillColor = key;
        ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
        for (int32_t x = 0; x < 8; ++x) {
            // 0x105 matches no 8-bit value: the key is compared over 32 bits.
            const bool keyed = key == 5 && pixels[x] == 5;
            EXPECT_EQ(dest.Get(x, 0), keyed ? 0xBEEFu : (table[pixels[x]] & 0xFFFF)) << "key " << key << " x " << x;
        }
    }
}

TEST(GenericBlitFormats, OfAWiderMaskPixelOnlyTheLowestBitCounts) {
    for (PixelFormat maskFormat : {Format4Bpp, Format8Bpp}) {
        TestSurface mask(maskFormat, 6, 1);
        const uint32_t bits[] = {0x1, 0xE, 0x3, 0x2, 0xF, 0x0};
        // 0xE and 0x2 are not zero but have a clear lowest bit, so they must count as 0. At 8 bpp
        // the added 0xA0 sets higher bits in every pixel, which must make no difference: both
        // depths paint pixels 0, 2 and 4.
        for (int32_t x = 0; x < 6; ++x) mask.Set(x, 0, bits[x] | (maskFormat == Format8Bpp ? 0xA0 : 0));
        TestSurface dest(Format8Bpp, 6, 1);
        for (int32_t x = 0; x < 6; ++x) dest.Set(x, 0, 0x11);
        RECTL rect{0, 0, 6, 1};
        BltParams record = MakeRecord(dest.get(), &rect, 0xAAF0);  // P where 1, kept where 0
        record.mask = mask.get();
        record.maskRect = &rect;
        record.fillColor = 0x77;
        ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
        for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(dest.Get(x, 0), (bits[x] & 1) ? 0x77u : 0x11u) << x;
    }
}

// rop4 0xAAF0 paints the colour where the mask is 1; 0xCCAA (low byte 0xAA)
// keeps the destination where it is 1 and copies the source where it is 0.
TEST(GenericBlitFormats, MaskChoosesBetweenTheTwoHalves) {
    TestSurface mask(Format1Bpp, 8, 1);
    mask.buffer[mask.guard] = 0xB4;  // 1 0 1 1 0 1 0 0
    const bool set[] = {1, 0, 1, 1, 0, 1, 0, 0};
    TestSurface source(Format16Bpp, 8, 1);
    for (int32_t x = 0; x < 8; ++x) source.Set(x, 0, 0x100 + x);
    RECTL rect{0, 0, 8, 1};
    // For 0xAAF0 the colour lands on pixels 0, 2, 3 and 5. For 0xCCAA those same pixels are kept,
    // and 1, 4, 6 and 7 receive 0x101, 0x104, 0x106 and 0x107.
    for (uint32_t rop4 : {0xAAF0u, 0xCCAAu}) {
        TestSurface dest(Format16Bpp, 8, 1);
        for (int32_t x = 0; x < 8; ++x) dest.Set(x, 0, 0x5555);
        BltParams record = MakeRecord(dest.get(), &rect, rop4);
        record.mask = mask.get();
        record.maskRect = &rect;
        record.fillColor = 0xF81F;
        if (rop4 == 0xCCAA) {
            record.source = source.get();
            record.sourceRect = &rect;
            record.fillColor = NoSolidColor;
        }
        ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
        for (int32_t x = 0; x < 8; ++x) {
            const uint32_t expected = rop4 == 0xAAF0 ? (set[x] ? 0xF81Fu : 0x5555u) : (set[x] ? 0x5555u : 0x100u + x);
            EXPECT_EQ(dest.Get(x, 0), expected) << std::hex << rop4 << " x " << x;
        }
    }
}

TEST(GenericBlitFormats, DestinationOnlyOperationsNeedNoSource) {
    TestSurface dest(Format4Bpp, 9, 2);
    std::mt19937 random(4);
    dest.Randomize(random);
    const TestSurface before(dest);
    // Pixel 0 shares its byte with pixel 1, so inverting from column 1 has to preserve the high
    // half of the first byte.
    RECTL rect{1, 0, 8, 2};
    BltParams nop = MakeRecord(dest.get(), &rect, 0xAAAA);
    ASSERT_EQ(GenericBlit(nullptr, &nop), S_OK);
    EXPECT_TRUE(SameSurface(before, dest));
    BltParams invert = MakeRecord(dest.get(), &rect, 0x5555);
    ASSERT_EQ(GenericBlit(nullptr, &invert), S_OK);
    TestSurface expected(before);
    for (int32_t y = 0; y < 2; ++y) {
        // The complement is taken over 32 bits and has to be cut to four when stored, so that a
        // pixel of 0x3 becomes 0xC.
        for (int32_t x = 1; x < 8; ++x) expected.Set(x, y, ~before.Get(x, y));
    }
    EXPECT_TRUE(SameSurface(expected, dest));
}

TEST(GenericBlitFormats, DifferentHalvesWithoutAMaskAreRefused) {
    TestSurface dest(Format8Bpp, 8, 2);
    std::mt19937 random(5);
    dest.Randomize(random);
    const TestSurface before(dest);
    RECTL rect{0, 0, 8, 2};
    BltParams record = MakeRecord(dest.get(), &rect, 0xAAF0);
    record.fillColor = 3;
    // 0xAA and 0xF0 differ and there is no mask to choose between them. The copy, taken just
    // before the call, shows that a refusal leaves the record's fields alone as well as the
    // destination.
    BltParams copy = record;
    EXPECT_EQ(GenericBlit(nullptr, &record), E_INVALIDARG);
    EXPECT_TRUE(SameSurface(before, dest));
    EXPECT_EQ(0, std::memcmp(&copy, &record, sizeof(record)));
}

// A surface without a pixel depth cannot be walked: rather than divide by a
// zero depth the blit refuses the record.
TEST(GenericBlitFormats, SurfacesWithoutADepthAreRefused) {
    // Backs the surface without a depth. It must still be all zeros at the end of each round, even
    // after that surface was the destination.
    uint8_t memory[64] = {};
    for (PixelFormat bad : {FormatNone, FormatRunLength}) {
        EngineSurface odd(8, 2, memory, 8, bad);
        TestSurface good(Format8Bpp, 8, 2);
        std::mt19937 random(6);
        good.Randomize(random);
        const TestSurface before(good);
        TestSurface brush(Format8Bpp, 8, 8);
        RECTL rect{0, 0, 8, 2};

        // The odd surface takes each role in turn, destination, source, mask and brush, while the
        // other operands are valid, so each refusal can only come from the role being tried.
        BltParams asDest = MakeRecord(&odd, &rect, 0xF0F0);
        asDest.fillColor = 1;
        EXPECT_EQ(GenericBlit(nullptr, &asDest), E_INVALIDARG);

        BltParams asSource = MakeRecord(good.get(), &rect, 0xCCCC);
        asSource.source = &odd;
        asSource.sourceRect = &rect;
        EXPECT_EQ(GenericBlit(nullptr, &asSource), E_INVALIDARG);

        BltParams asMask = MakeRecord(good.get(), &rect, 0xAAF0);
        asMask.mask = &odd;
        asMask.maskRect = &rect;
        asMask.fillColor = 1;
        EXPECT_EQ(GenericBlit(nullptr, &asMask), E_INVALIDARG);

        BltParams asBrush = MakeRecord(good.get(), &rect, 0xF0F0);
        asBrush.brush = &odd;
        EXPECT_EQ(GenericBlit(nullptr, &asBrush), E_INVALIDARG);

        EXPECT_TRUE(SameSurface(before, good));
        for (uint8_t byte : memory) EXPECT_EQ(byte, 0);
    }
    // An empty brush would leave no pattern phase to take.
    TestSurface dest(Format8Bpp, 8, 2);
    uint8_t brushMemory[8] = {};
    // The depth is valid and only the width is 0, so the refusal has to come from the brush's
    // size.
    EngineSurface emptyBrush(0, 8, brushMemory, 4, Format8Bpp);
    RECTL rect{0, 0, 8, 2};
    BltParams record = MakeRecord(dest.get(), &rect, 0xF0F0);
    record.brush = &emptyBrush;
    EXPECT_EQ(GenericBlit(nullptr, &record), E_INVALIDARG);
}

// Masks (and sources) whose rows are not whole words: the words are made of
// the bytes that the row has, so nothing past the last row is read. The
// surfaces here have no guard bytes; the sanitizer build reports any read
// beyond them.
TEST(GenericBlitFormats, RowsThatAreNotWholeWordsAreNotOverread) {
    // At width 17 a row needs 3 bytes in the mask, 9 in the source and 5 in the destination, none
    // of them a multiple of four. Width 24 fills its 3 mask bytes exactly, with no spare bits at
    // the end.
    for (int32_t width : {1, 5, 9, 13, 17, 24, 25, 33}) {
        for (BOOL leftToRight : {1, 0}) {
            std::mt19937 random(static_cast<uint32_t>(width));
            TestSurface mask(Format1Bpp, width, 3, 0, false, 0);
            // The source is bottom-up, so its row 0 is the last in memory and an overlong read
            // would leave the buffer there, whereas in the mask it would happen on row 2.
            TestSurface source(Format4Bpp, width, 3, 0, true, 0);
            TestSurface dest(Format2Bpp, width, 3, 0, false, 0);
            mask.Randomize(random);
            source.Randomize(random);
            dest.Randomize(random);
            RECTL rect{0, 0, width, 3};
            // 0xAACC copies the source where the mask is 1 and keeps the destination where it is
            // 0, so all three surfaces take part.
            BltParams record = MakeRecord(dest.get(), &rect, 0xAACC);
            record.leftToRight = leftToRight;
            record.source = source.get();
            record.sourceRect = &rect;
            record.mask = mask.get();
            record.maskRect = &rect;
            TestSurface expected(dest);
            Operands operands{&expected, &source, &mask, nullptr};
            ASSERT_EQ(ReferenceBlit(record, operands, expected), S_OK);
            ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
            ASSERT_TRUE(SameSurface(expected, dest)) << "width " << width << " ltr " << leftToRight;
        }
    }
}

TEST(GenericBlitFormats, SynchronisesOnceWhenAnOperandAsksForIt) {
    TestSurface dest(Format8Bpp, 4, 1);
    TestSurface source(Format8Bpp, 4, 1);
    TestSurface mask(Format1Bpp, 4, 1);
    RECTL rect{0, 0, 4, 1};
    enum Flagged { None, Dest, Source, Mask, All };
    for (Flagged flagged : {None, Dest, Source, Mask, All}) {
        // The flags are assigned afresh in each round, so none carries over from the round before.
        dest->needsSync = flagged == Dest || flagged == All;
        source->needsSync = flagged == Source || flagged == All;
        mask->needsSync = flagged == Mask || flagged == All;
        // The rop needs source, mask and destination, so each flagged surface is an operand the
        // blit really uses.
        BltParams record = MakeRecord(dest.get(), &rect, 0xAACC);
        record.source = source.get();
        record.sourceRect = &rect;
        record.mask = mask.get();
        record.maskRect = &rect;
        // A new engine each round starts its count at zero. With all three operands flagged the
        // count must still be 1, not 3.
        CountingEngine engine;
        ASSERT_EQ(GenericBlit(&engine, &record), S_OK);
        EXPECT_EQ(engine.syncs, flagged == None ? 0 : 1) << flagged;
    }
}

}  // namespace
