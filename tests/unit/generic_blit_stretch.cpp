// Nearest-neighbour stretching: the sampling of the integer error terms,
// mirroring, both walking directions, and clipped stretches that draw
// exactly the clipped part of the unclipped stretch.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "generic_blit_reference.h"
#include "raster/generic_blit.h"

using namespace blit_test;

namespace {

// Stretches one 8-bpp row whose pixels are their own column numbers and
// returns the columns that the destination shows, left to right.
std::vector<uint32_t> StretchRow(int32_t from, RECTL destRect, BOOL leftToRight = 1) {
    // Pixels are 8 bits wide, so a column number survives as a pixel value only while `from` is at
    // most 256.
    TestSurface source(Format8Bpp, from, 1);
    for (int32_t x = 0; x < from; ++x) source.Set(x, 0, static_cast<uint32_t>(x));
    // The rectangle, inverted or not, has to lie within these 16 columns. The buffer starts out as
    // 0x5C (92), so a pixel the blit misses shows up as 92 rather than as one of the small column
    // numbers.
    TestSurface dest(Format8Bpp, 16, 1);
    RECTL sourceRect{0, 0, from, 1};
    BltParams record = MakeRecord(dest.get(), &destRect, 0xCCCC);
    record.source = source.get();
    record.sourceRect = &sourceRect;
    record.flags = BltStretch;
    record.leftToRight = leftToRight;
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a function
    // returning void.
    EXPECT_EQ(GenericBlit(nullptr, &record), S_OK);
    std::vector<uint32_t> shown;
    // An inverted rectangle has left > right, so the bounds are ordered first: {4, 0, 0, 1} is
    // read back as columns 0 to 3.
    for (int32_t x = std::min(destRect.left, destRect.right); x < std::max(destRect.left, destRect.right); ++x) {
        shown.push_back(dest.Get(x, 0));
    }
    return shown;
}

// The same for one column, top to bottom.
std::vector<uint32_t> StretchColumn(int32_t from, RECTL destRect, BOOL topToBottom = 1) {
    TestSurface source(Format8Bpp, 1, from);
    for (int32_t y = 0; y < from; ++y) source.Set(0, y, static_cast<uint32_t>(y));
    TestSurface dest(Format8Bpp, 1, 16);
    RECTL sourceRect{0, 0, 1, from};
    BltParams record = MakeRecord(dest.get(), &destRect, 0xCCCC);
    record.source = source.get();
    record.sourceRect = &sourceRect;
    record.flags = BltStretch;
    // Only the vertical direction varies here; leftToRight keeps the 1 that MakeRecord sets.
    record.topToBottom = topToBottom;
    EXPECT_EQ(GenericBlit(nullptr, &record), S_OK);
    std::vector<uint32_t> shown;
    for (int32_t y = std::min(destRect.top, destRect.bottom); y < std::max(destRect.top, destRect.bottom); ++y) {
        shown.push_back(dest.Get(0, y));
    }
    return shown;
}

using Pixels = std::vector<uint32_t>;

TEST(GenericBlitStretch, NearestNeighbourSamplingOfTheWorkedExamples) {
    // The centres lie at 1/3, 1 and 5/3. The middle one falls exactly on the boundary between
    // source pixels 0 and 1, and an expansion takes the later pixel.
    EXPECT_EQ(StretchRow(2, {0, 0, 3, 1}), (Pixels{0, 1, 1}));
    // The centres 1 and 3 are both on boundaries, and a reduction takes the earlier pixel: (1 * 4
    // - 1) / 4 = 0 and (3 * 4 - 1) / 4 = 2.
    EXPECT_EQ(StretchRow(4, {0, 0, 2, 1}), (Pixels{0, 2}));
    EXPECT_EQ(StretchRow(2, {0, 0, 4, 1}), (Pixels{0, 0, 1, 1}));
    // No ties here: the centres 1.25 and 3.75 fall inside source pixels 1 and 3.
    EXPECT_EQ(StretchRow(5, {0, 0, 2, 1}), (Pixels{1, 3}));
    EXPECT_EQ(StretchRow(3, {0, 0, 7, 1}), (Pixels{0, 0, 1, 1, 1, 2, 2}));

    // The vertical error terms must follow the same rule as the horizontal ones, so the columns
    // repeat the ratios and results of the rows.
    EXPECT_EQ(StretchColumn(2, {0, 0, 1, 3}), (Pixels{0, 1, 1}));
    EXPECT_EQ(StretchColumn(4, {0, 0, 1, 2}), (Pixels{0, 2}));
    EXPECT_EQ(StretchColumn(2, {0, 0, 1, 4}), (Pixels{0, 0, 1, 1}));
    EXPECT_EQ(StretchColumn(5, {0, 0, 1, 2}), (Pixels{1, 3}));
    EXPECT_EQ(StretchColumn(3, {0, 0, 1, 7}), (Pixels{0, 0, 1, 1, 1, 2, 2}));
}

// The error terms run from the walk's starting edge, so walking right to
// left (or bottom up) samples from the other end.
TEST(GenericBlitStretch, WalkingBackwardsSamplesFromTheOtherEnd) {
    // The walk starts at destination column 2 with source column 1. Its second step is the tie and
    // already moves on to source column 0, so the doubled pixel is now 0, where the forward walk
    // doubles 1.
    EXPECT_EQ(StretchRow(2, {0, 0, 3, 1}, 0), (Pixels{0, 0, 1}));
    EXPECT_EQ(StretchRow(4, {0, 0, 2, 1}, 0), (Pixels{1, 3}));
    EXPECT_EQ(StretchColumn(2, {0, 0, 1, 3}, 0), (Pixels{0, 0, 1}));
    EXPECT_EQ(StretchColumn(4, {0, 0, 1, 2}, 0), (Pixels{1, 3}));
}

// Mirroring differs from walking backwards: only the destination's walk is reversed, while the
// source is still read from the side the record's direction names. An expansion of 2 to 3
// therefore gives 1, 1, 0 here but 0, 0, 1 in the backward walk.
TEST(GenericBlitStretch, InvertedDestinationRectanglesMirror) {
    EXPECT_EQ(StretchRow(4, {4, 0, 0, 1}), (Pixels{3, 2, 1, 0}));
    EXPECT_EQ(StretchRow(2, {6, 0, 2, 1}), (Pixels{1, 1, 0, 0}));
    EXPECT_EQ(StretchRow(2, {3, 0, 0, 1}), (Pixels{1, 1, 0}));
    EXPECT_EQ(StretchColumn(4, {0, 4, 1, 0}), (Pixels{3, 2, 1, 0}));
    EXPECT_EQ(StretchColumn(2, {0, 3, 1, 0}), (Pixels{1, 1, 0}));
}

// One random blit with everything it refers to. The record and the operands hold pointers to the
// surfaces, rectangles and origin of this same object, so it must stay at one address and outlive
// the blit; a copy's record would still point into the original. That is why it is handed around
// by unique_ptr.
struct StretchCase {
    TestSurface dest;
    TestSurface source;
    TestSurface mask;
    TestSurface brush;
    RECTL destRect;
    RECTL sourceRect;
    RECTL maskRect;
    POINTL origin;
    BltParams record;
    Operands operands;
};

// Both ends are included, and high must not be below low, since high = low - 1 would make the
// divisor zero. Equal ends return that value but still draw a number from the generator.
int32_t Pick(std::mt19937& random, int32_t low, int32_t high) {
    return low + static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1));
}

// A random stretch: formats, sizes, mirroring, directions, mask, brush.
std::unique_ptr<StretchCase> RandomStretch(std::mt19937& random) {
    static const PixelFormat formats[] = {Format1Bpp, Format2Bpp, Format4Bpp, Format8Bpp,
                                          Format16Bpp, Format24Bpp, Format32Bpp};
    const PixelFormat destFormat = formats[random() % 7];
    const PixelFormat sourceFormat = formats[random() % 7];
    const int32_t dw = Pick(random, 1, 40), dh = Pick(random, 1, 12);
    // At least about a third of the cases keep an axis at its own size, so unscaled axes also get
    // combined with stretched ones.
    const int32_t sw = random() % 3 == 0 ? dw : Pick(random, 1, 40);
    const int32_t sh = random() % 3 == 0 ? dh : Pick(random, 1, 12);
    // The low byte applies where the mask is 1, the high byte where it is 0. 0xAACC copies the
    // source under ones and leaves the destination under zeros; 0xCC55 inverts the destination
    // under ones and copies under zeros. Each code here reads the source in at least one of its
    // bytes, so the source is set below without a check.
    static const uint32_t rops[] = {0xCCCC, 0x6666, 0xC0C0, 0xB8B8, 0xAACC, 0xCC55, 0x8888, 0x1B1B};
    const uint32_t rop4 = rops[random() % 8];
    const PixelFormat brushFormat = destFormat == Format24Bpp ? Format32Bpp : destFormat;
    // The surfaces are built in place because TestSurface has neither a default constructor nor
    // assignment. The rectangles, origin, record and operands start out zeroed and are filled in
    // below, once the surfaces have their final addresses.
    auto test = std::unique_ptr<StretchCase>(new StretchCase{
        TestSurface(destFormat, dw + 9, dh + 3, Pick(random, 0, 3), random() % 2 == 0),
        TestSurface(sourceFormat, sw + 5, sh + 2, Pick(random, 0, 3), random() % 2 == 0),
        TestSurface(Format1Bpp, sw + 3, sh + 1, Pick(random, 0, 3), random() % 2 == 0),
        TestSurface(brushFormat, Pick(random, 1, 9), Pick(random, 1, 9)),
        {}, {}, {}, {}, {}, {}});
    // Randomize also fills row slack and guards, so the later whole-buffer comparison covers
    // arbitrary bytes around the pixels.
    test->dest.Randomize(random);
    test->source.Randomize(random);
    test->mask.Randomize(random);
    test->brush.Randomize(random);
    // The largest offsets equal the spare columns and rows given to each surface above, so
    // rectangles may touch the edge but not cross it: x = 9 with width dw + 9 ends exactly at the
    // right edge.
    const int32_t x = Pick(random, 0, 9), y = Pick(random, 0, 3);
    test->destRect = RECTL{x, y, x + dw, y + dh};
    if (random() % 3 == 0) std::swap(test->destRect.left, test->destRect.right);
    if (random() % 3 == 0) std::swap(test->destRect.top, test->destRect.bottom);
    const int32_t sx = Pick(random, 0, 5), sy = Pick(random, 0, 2);
    test->sourceRect = RECTL{sx, sy, sx + sw, sy + sh};
    const int32_t mx = Pick(random, 0, 3), my = Pick(random, 0, 1);
    // The mask rectangle has the source's size, not the destination's, because the mask is
    // stretched along with the source and sampled at the same steps.
    test->maskRect = RECTL{mx, my, mx + sw, my + sh};
    // The origin may lie on either side of the rectangle, so the pattern has to wrap for negative
    // distances too: column 3 with origin 20 and a brush 9 wide is -17, which is brush column 1.
    test->origin = POINTL{Pick(random, -20, 20), Pick(random, -20, 20)};

    BltParams& record = test->record;
    record = MakeRecord(test->dest.get(), &test->destRect, rop4);
    record.flags = BltStretch;
    // The directions are drawn independently of the mirroring above, so each direction can meet
    // both upright and inverted rectangles.
    record.leftToRight = random() % 2;
    record.topToBottom = random() % 2;
    record.source = test->source.get();
    record.sourceRect = &test->sourceRect;
    test->operands.source = &test->source;
    if (RopUsesMask(rop4)) {
        record.mask = test->mask.get();
        record.maskRect = &test->maskRect;
        test->operands.mask = &test->mask;
    }
    if (RopUsesPattern(rop4)) {
        if (random() % 2) {
            record.brush = test->brush.get();
            record.brushOrigin = &test->origin;
            test->operands.brush = &test->brush;
        } else {
            // All 32 bits are random, even for shallow destinations; the reference keeps only
            // those that fit the destination's depth.
            record.fillColor = random();
        }
    }
    return test;
}

TEST(GenericBlitStretch, RandomStretchesMatchTheReference) {
    std::mt19937 random(2024);
    for (int i = 0; i < 3000; ++i) {
        auto test = RandomStretch(random);
        // The copy has to be taken before GenericBlit draws, since codes such as 0x6666 combine
        // the source with the old destination pixels.
        TestSurface expected(test->dest);
        test->operands.dest = &expected;
        ASSERT_EQ(ReferenceBlit(test->record, test->operands, expected), S_OK);
        ASSERT_EQ(GenericBlit(nullptr, &test->record), S_OK);
        ASSERT_TRUE(SameSurface(expected, test->dest))
            << "case " << i << ": " << FormatName(test->source.format) << " -> " << FormatName(test->dest.format)
            << " rop4 0x" << std::hex << test->record.rop4 << std::dec << " dest (" << test->destRect.left << ","
            << test->destRect.top << ")-(" << test->destRect.right << "," << test->destRect.bottom << ") source "
            << test->sourceRect.right - test->sourceRect.left << "x" << test->sourceRect.bottom - test->sourceRect.top
            << " dirs " << test->record.leftToRight << test->record.topToBottom;
    }
}

// The clip cuts the stretch; inside the clip the pixels are those of the
// unclipped stretch (source, mask and pattern alike), outside nothing moves.
TEST(GenericBlitStretch, ClippedStretchEqualsTheUnclippedOneInsideTheClip) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        for (int i = 0; i < 1500; ++i) {
            auto test = RandomStretch(random);
            // Each copy owns its buffer, so this one keeps the original pixels while test->dest
            // becomes the unclipped picture.
            const TestSurface before(test->dest);
            ASSERT_EQ(GenericBlit(nullptr, &test->record), S_OK);
            const TestSurface unclipped(test->dest);

            // The clip is chosen relative to ordered edges; the record itself keeps the possibly
            // inverted rectangle.
            RECTL area = test->destRect;
            if (area.right < area.left) std::swap(area.left, area.right);
            if (area.bottom < area.top) std::swap(area.top, area.bottom);
            // The clip may begin up to two pixels before the area and end up to two beyond it,
            // even off the surface. It may also be empty or start at the area's far edge, and then
            // nothing may be drawn.
            const int32_t left = Pick(random, area.left - 2, area.right);
            const int32_t top = Pick(random, area.top - 2, area.bottom);
            RECTL clip{left, top, Pick(random, left, area.right + 2), Pick(random, top, area.bottom + 2)};

            TestSurface clipped(before);
            // The copied record shares source, mask, brush and rectangles with the unclipped blit.
            // Only the destination and the clip change, and the destination must again hold the
            // original pixels because the operation may read them.
            BltParams record = test->record;
            record.dest = clipped.get();
            record.clipRect = &clip;
            ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);

            TestSurface expected(before);
            // Only the overlap of clip and area comes from the unclipped picture; all other
            // pixels, the slack and the guards stay as they were before.
            for (int32_t y = std::max(clip.top, area.top); y < std::min(clip.bottom, area.bottom); ++y) {
                for (int32_t x = std::max(clip.left, area.left); x < std::min(clip.right, area.right); ++x) {
                    expected.Set(x, y, unclipped.Get(x, y));
                }
            }
            ASSERT_TRUE(SameSurface(expected, clipped))
                << "seed " << seed << " case " << i << " clip (" << clip.left << "," << clip.top << ")-("
                << clip.right << "," << clip.bottom << ") dest (" << test->destRect.left << "," << test->destRect.top
                << ")-(" << test->destRect.right << "," << test->destRect.bottom << ") source "
                << test->sourceRect.right - test->sourceRect.left << "x"
                << test->sourceRect.bottom - test->sourceRect.top << " dirs " << record.leftToRight
                << record.topToBottom;
        }
    }
}

TEST(GenericBlitStretch, ClipOutsideTheDestinationDrawsNothing) {
    TestSurface source(Format16Bpp, 4, 4);
    TestSurface dest(Format16Bpp, 20, 20);
    std::mt19937 random(8);
    source.Randomize(random);
    dest.Randomize(random);
    const TestSurface before(dest);
    RECTL destRect{2, 2, 10, 10};
    RECTL sourceRect{0, 0, 4, 4};
    // The clip starts at column 12 and the destination ends at 10, so their intersection has left
    // > right: a width of -2, which must count as empty.
    RECTL clip{12, 0, 20, 20};
    BltParams record = MakeRecord(dest.get(), &destRect, 0xCCCC);
    record.source = source.get();
    record.sourceRect = &sourceRect;
    record.flags = BltStretch;
    record.clipRect = &clip;
    EXPECT_EQ(GenericBlit(nullptr, &record), S_OK);
    EXPECT_TRUE(SameSurface(before, dest));
}

// Other blits arrive clipped already: their clip rectangle is not looked at.
TEST(GenericBlitStretch, ClipIsIgnoredWithoutStretch) {
    TestSurface dest(Format8Bpp, 8, 2);
    RECTL destRect{0, 0, 8, 2};
    // The clip lies wholly outside the 8 by 2 surface, so honouring it would leave the initial
    // 0x5C in place of the fill colour 0x42.
    RECTL clip{100, 100, 101, 101};
    BltParams record = MakeRecord(dest.get(), &destRect, 0xF0F0);
    record.fillColor = 0x42;
    record.clipRect = &clip;
    ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(dest.Get(x, y), 0x42u);
    }
}

// Checks the sampling without the reference model: the centre of each destination pixel must lie
// within the source pixel shown. Both bounds are inclusive, so either neighbour passes on a tie.
// For 100 to 3, pixel 1 has its centre at 50, and source pixel 49 reaches exactly that far.
TEST(GenericBlitStretch, LargeRatiosSampleThePixelCentres) {
    for (auto [from, to] : {std::pair{100, 3}, std::pair{1, 13}, std::pair{7, 16}, std::pair{16, 7}, std::pair{3, 3}}) {
        TestSurface source(Format16Bpp, from, 1);
        for (int32_t x = 0; x < from; ++x) source.Set(x, 0, static_cast<uint32_t>(x));
        TestSurface dest(Format16Bpp, to, 1);
        RECTL destRect{0, 0, to, 1};
        RECTL sourceRect{0, 0, from, 1};
        BltParams record = MakeRecord(dest.get(), &destRect, 0xCCCC);
        record.source = source.get();
        record.sourceRect = &sourceRect;
        record.flags = BltStretch;
        ASSERT_EQ(GenericBlit(nullptr, &record), S_OK);
        for (int32_t k = 0; k < to; ++k) {
            // The centre of destination pixel k lies at (k + 1/2) * from / to.
            const double centre = (k + 0.5) * from / to;
            const double nearest = dest.Get(k, 0);
            EXPECT_LE(nearest, centre) << from << " -> " << to << " pixel " << k;
            EXPECT_GE(nearest + 1, centre) << from << " -> " << to << " pixel " << k;
        }
    }
}

}  // namespace

namespace {

// A reduction settles its source start while its error term is negative; with
// an empty destination the increment is zero, so the blit must not start.
TEST(GenericBlitStretch, EmptyDestinationOfAStretchDrawsNothingAndReturns) {
    TestSurface source(Format8Bpp, 8, 8);
    TestSurface dest(Format8Bpp, 8, 8);
    std::mt19937 random(12);
    source.Randomize(random);
    dest.Randomize(random);
    const TestSurface before(dest);
    RECTL sourceRect{0, 0, 8, 8};
    // No width, no height, and neither, each with and without a clip that covers the whole
    // surface. The snapshot is taken once, so the destination must stay unchanged through all six
    // blits.
    for (RECTL destRect : {RECTL{3, 0, 3, 8}, RECTL{0, 4, 8, 4}, RECTL{2, 2, 2, 2}}) {
        for (bool clipped : {false, true}) {
            RECTL clip{0, 0, 8, 8};
            BltParams record = MakeRecord(dest.get(), &destRect, 0xCCCC);
            record.source = source.get();
            record.sourceRect = &sourceRect;
            record.flags = BltStretch;
            record.clipRect = clipped ? &clip : nullptr;
            EXPECT_EQ(GenericBlit(nullptr, &record), S_OK);
            EXPECT_TRUE(SameSurface(before, dest));
        }
    }
}

}  // namespace
