// The rules of the drawing entries that are not about pixel formats: DrvPaint's
// raster operation from its mix and its area from the clip, the operation
// that keeps the destination, clips that miss, DrvCopyBits, the calls the
// driver refuses (a missing source or mask position, surfaces without a
// drawable depth), and a subsystem whose clip batches claim more rectangles
// than they hold.
#include <gtest/gtest.h>

#include "tests/ddi/blit_reference.h"
#include "tests/ddi/blit_surfaces.h"

namespace {

using namespace blittest;
using kdxhost::Callback;

class PaintMix : public BlitTest, public ::testing::WithParamInterface<Kind> {};

// Every mix whose two codes agree paints ROP2 code c over pattern and
// destination, within the clip's bounds and the clip itself.
TEST_P(PaintMix, EveryRop2PaintsItsTruthTable) {
    const Kind& kind = GetParam();
    std::mt19937 random(kind.code * 5 + kind.screen);
    Surface dest(display, kind, 40, 30);
    kdxhost::Bitmap pattern(8, 8, kind.screen ? BMF_16BPP : kind.code);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) pattern.Set(x, y, static_cast<uint32_t>(random()));
    kdxhost::Brush brush(pattern, nullptr);
    const LONG o = kind.screen ? 100 : 0;
    const std::vector<RECTL> rects = {RECTL{3 + o, 2 + o, 20 + o, 9 + o}, RECTL{5 + o, 9 + o, 11 + o, 25 + o},
                                      RECTL{14 + o, 12 + o, 37 + o, 27 + o}};
    POINTL origin{-2, 3};
    const blitref::Image patternImage = blitref::Snapshot(pattern.Pixels());

    for (uint32_t code = 1; code <= 16; ++code) {
        for (bool complex : {false, true}) {
            SCOPED_TRACE("ROP2 " + std::to_string(code) + (complex ? " complex clip" : " one rectangle"));
            dest.Randomize(random);
            blitref::Image expected = dest.Snapshot();
            const blitref::Image before = expected;
            const std::vector<RECTL> area = complex ? rects : std::vector<RECTL>{rects[2]};
            const uint32_t mask = blitref::DepthMask(expected.bpp);
            for (int32_t y = 0; y < expected.height; ++y) {
                for (int32_t x = 0; x < expected.width; ++x) {
                    for (const RECTL& r : area) {
                        if (!blitref::Inside(r, x, y)) continue;
                        const uint32_t p = patternImage.Get(((x - origin.x) % 8 + 8) % 8, ((y - origin.y) % 8 + 8) % 8);
                        expected.Set(x, y, blitref::Rop2(code, p, before.Get(x, y)) & mask);
                    }
                }
            }
            std::unique_ptr<kdxhost::ClipRegion> clip = complex ? std::make_unique<kdxhost::ClipRegion>(rects)
                                                                : std::make_unique<kdxhost::ClipRegion>(rects[2]);
            POINTL at = origin;
            ASSERT_TRUE(display.DrvPaint(dest.Ref(), clip.get(), &brush, &at, code | code << 8));
            ASSERT_TRUE(Matches(expected, dest, "rop2_" + std::to_string(code)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PaintMix, ::testing::Values(screen, bpp8, mono, bpp4, bpp24),
                         [](const auto& info) { return std::string(info.param.name); });

// Foreground ROP2 13 over background 13 is a plain pattern copy; a solid
// brush then fills the clip's bounds, a trivial clip included.
TEST_F(BlitTest, PaintCopyPenFillsTheBounds) {
    std::mt19937 random(4);
    Surface dest(display, screen, 0, 0);
    dest.Randomize(random);
    blitref::Image expected = dest.Snapshot();
    const RECTL bounds{30, 40, 95, 77};
    for (int32_t y = bounds.top; y < bounds.bottom; ++y)
        for (int32_t x = bounds.left; x < bounds.right; ++x) expected.Set(x, y, 0x1234);
    kdxhost::Brush brush(0x1234);
    kdxhost::ClipRegion clip = kdxhost::ClipRegion::Trivial(bounds);
    EXPECT_TRUE(display.DrvPaint(dest.Ref(), &clip, &brush, nullptr, 13 | 13 << 8));
    EXPECT_TRUE(Matches(expected, dest, "paint"));
}

// Foreground 16 (ones) over background 6 (invert) is an operation with two
// different halves and no mask: refused, nothing drawn. A missing clip is
// refused too.
TEST_F(BlitTest, PaintRefusals) {
    std::mt19937 random(5);
    Surface dest(display, screen, 0, 0);
    dest.Randomize(random);
    const blitref::Image before = dest.Snapshot();
    kdxhost::Brush brush(0x1234);
    kdxhost::ClipRegion clip(RECTL{10, 10, 50, 50});
    EXPECT_FALSE(display.DrvPaint(dest.Ref(), &clip, &brush, nullptr, 16 | 6 << 8));
    EXPECT_FALSE(display.DrvPaint(dest.Ref(), nullptr, &brush, nullptr, 13 | 13 << 8));
    EXPECT_TRUE(Matches(before, dest, "unchanged"));
}

// 0xAAAA changes nothing, yet the clip is enumerated in full; clips that
// miss the destination draw nothing and succeed.
struct KeepCase {
    const char* name;
    ROP4 rop4;
    enum { Many, MissingRect, MissingComplex } clip;
    uint64_t batches;
};
std::ostream& operator<<(std::ostream& out, const KeepCase& c) { return out << c.name; }

class NothingDrawn : public BlitTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(NothingDrawn, SucceedsAndLeavesTheSurface) {
    const KeepCase& c = GetParam();
    std::mt19937 random(6);
    Surface dest(display, screen, 0, 0);
    Surface source(display, bpp8, 40, 40);
    dest.Randomize(random);
    source.Randomize(random);
    const blitref::Image before = dest.Snapshot();
    RECTL rect{50, 60, 90, 100};
    std::vector<RECTL> rects;
    if (c.clip == KeepCase::Many) {
        for (LONG i = 0; i < 120; ++i)
            rects.push_back(RECTL{50 + i % 10 * 4, 60 + i / 10 * 3, 54 + i % 10 * 4, 63 + i / 10 * 3});
    } else {
        rects = {RECTL{0, 0, 50, 240}, RECTL{90, 0, 320, 240}, RECTL{50, 100, 90, 240}};
    }
    std::unique_ptr<kdxhost::ClipRegion> clip = c.clip == KeepCase::MissingRect
                                                    ? std::make_unique<kdxhost::ClipRegion>(RECTL{90, 60, 100, 100})
                                                    : std::make_unique<kdxhost::ClipRegion>(rects);
    kdxhost::Brush brush(0x5555);
    POINTL from{0, 0};
    kdxhost::ResetCallLog();
    EXPECT_TRUE(display.DrvBitBlt(dest.Ref(), source.Ref(), nullptr, clip.get(), nullptr, &rect, &from, nullptr, &brush,
                                  nullptr, c.rop4));
    EXPECT_EQ(kdxhost::CallCount(Callback::CLIPOBJ_bEnum), c.batches);
    EXPECT_TRUE(Matches(before, dest, "unchanged"));
}

INSTANTIATE_TEST_SUITE_P(Cases, NothingDrawn,
                         ::testing::Values(KeepCase{"KeepThroughManyRectangles", 0xAAAA, KeepCase::Many, 3},
                                           KeepCase{"CopyMissingOneRectangle", 0xCCCC, KeepCase::MissingRect, 0},
                                           KeepCase{"FillMissingComplex", 0xF0F0, KeepCase::MissingComplex, 1},
                                           KeepCase{"InvertMissingComplex", 0x5555, KeepCase::MissingComplex, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BlitTest, CopyBitsRefusesAndDrawsNothing) {
    std::mt19937 random(7);
    Surface dest(display, screen, 0, 0);
    Surface source(display, bpp16, 40, 40);
    dest.Randomize(random);
    source.Randomize(random);
    const blitref::Image before = dest.Snapshot();
    RECTL rect{10, 10, 30, 30};
    POINTL from{0, 0};
    EXPECT_EQ(display.DrvCopyBits(dest.Ref(), source.Ref(), nullptr, nullptr, &rect, &from), FALSE);
    EXPECT_TRUE(Matches(before, dest, "unchanged"));
}

// Calls the driver cannot carry out are refused and change nothing: an
// operation that reads a source without a source record or rectangle, one
// that uses the mask with neither a mask point nor a source rectangle, and
// sources or masks without a drawable depth.
struct Refusal {
    const char* name;
    bool withSource;
    ULONG sourceCode;
    bool withMask;
    ULONG maskCode;
    bool withPositions;  // source rectangle and mask point
    ROP4 rop4;
};
std::ostream& operator<<(std::ostream& out, const Refusal& c) { return out << c.name; }

class RefusedBlit : public BlitTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedBlit, ChangesNothing) {
    const Refusal& c = GetParam();
    std::mt19937 random(8);
    kdxhost::Bitmap source(30, 20, c.sourceCode);
    kdxhost::Bitmap mask(30, 20, c.maskCode);
    for (kdxhost::Bitmap* b : {&source, &mask})
        for (size_t i = 0; i < b->ByteCount(); ++i) b->Bytes()[i] = static_cast<uint8_t>(random());
    Surface dest(display, screen, 0, 0);
    dest.Randomize(random);
    const blitref::Image before = dest.Snapshot();

    kdxhost::Brush brush(0x77);
    RECTL rect{2, 3, 19, 15};
    RECTL sourceRect{1, 1, 18, 13};
    POINTL maskPoint{4, 2};
    EXPECT_FALSE(display.DrvAnyBlt(dest.Ref(), c.withSource ? kdxhost::SurfaceRef(&source) : nullptr,
                                   c.withMask ? kdxhost::SurfaceRef(&mask) : nullptr, nullptr, nullptr, nullptr, &rect,
                                   c.withPositions ? &sourceRect : nullptr, c.withPositions ? &maskPoint : nullptr,
                                   &brush, nullptr, c.rop4, 0, 0));
    EXPECT_TRUE(Matches(before, dest, "unchanged"));
    EXPECT_TRUE(source.GuardsIntact() && mask.GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedBlit,
    ::testing::Values(Refusal{"CopyWithoutSource", false, BMF_16BPP, false, BMF_1BPP, true, 0xCCCC},
                      Refusal{"XorWithoutSource", false, BMF_16BPP, false, BMF_1BPP, true, 0x6666},
                      Refusal{"CopyWithoutSourceRectangle", true, BMF_16BPP, false, BMF_1BPP, false, 0xCCCC},
                      Refusal{"MaskWithoutAnyPosition", false, BMF_16BPP, true, BMF_1BPP, false, 0xAAF0},
                      Refusal{"SourceFormatNone", true, 0, false, BMF_1BPP, true, 0xCCCC},
                      Refusal{"SourceRunLength4", true, BMF_4RLE, false, BMF_1BPP, true, 0xCCCC},
                      Refusal{"SourceRunLength8", true, BMF_8RLE, false, BMF_1BPP, true, 0x8888},
                      Refusal{"MaskFormatNone", true, BMF_16BPP, true, 0, true, 0xAAF0},
                      Refusal{"MaskRunLength4", true, BMF_16BPP, true, BMF_4RLE, true, 0xCCAA},
                      Refusal{"MaskRunLength8", true, BMF_16BPP, true, BMF_8RLE, true, 0xAACC}),
    [](const auto& info) { return std::string(info.param.name); });

// The same calls with what they lack supplied, or with the unusable operand
// not needed by the operation, succeed.
TEST_F(BlitTest, UnusedOperandsAreNotChecked) {
    kdxhost::Bitmap runLength(30, 20, BMF_8RLE);
    kdxhost::Bitmap none(30, 20, 0);
    kdxhost::Bitmap mask(30, 20, BMF_1BPP);
    Surface dest(display, screen, 0, 0);
    kdxhost::Brush brush(0x77);
    RECTL rect{2, 3, 19, 15};
    POINTL maskPoint{4, 2};
    EXPECT_TRUE(display.DrvAnyBlt(dest.Ref(), &runLength, &none, nullptr, nullptr, nullptr, &rect, nullptr, nullptr,
                                  &brush, nullptr, 0xF0F0, 0, 0));
    EXPECT_TRUE(display.DrvAnyBlt(dest.Ref(), nullptr, &mask, nullptr, nullptr, nullptr, &rect, nullptr, &maskPoint,
                                  &brush, nullptr, 0xAAF0, 0, 0));
}

// Destinations without a drawable depth: bitmaps of code 0 and of the two
// run-length codes.
class UndrawableDest : public BlitTest, public ::testing::WithParamInterface<ULONG> {};

TEST_P(UndrawableDest, IsRefusedUntouched) {
    std::mt19937 random(9);
    kdxhost::Bitmap dest(30, 20, GetParam());
    for (size_t i = 0; i < dest.ByteCount(); ++i) dest.Bytes()[i] = static_cast<uint8_t>(random());
    const std::vector<uint8_t> bytes(dest.Bytes(), dest.Bytes() + dest.ByteCount());
    kdxhost::Bitmap source(30, 20, BMF_8BPP);
    kdxhost::Brush brush(0x12);
    kdxhost::ClipRegion clip(RECTL{0, 0, 30, 20});
    RECTL rect{2, 3, 19, 15};
    POINTL from{0, 0};
    for (ROP4 rop : {ROP4{0xCCCC}, ROP4{0xF0F0}, ROP4{0x5555}, ROP4{0x0000}}) {
        RECTL r = rect;
        EXPECT_FALSE(
            display.DrvBitBlt(&dest, &source, nullptr, nullptr, nullptr, &r, &from, nullptr, &brush, nullptr, rop))
            << std::hex << rop;
    }
    EXPECT_FALSE(display.DrvPaint(&dest, &clip, &brush, nullptr, 13 | 13 << 8));
    EXPECT_EQ(std::vector<uint8_t>(dest.Bytes(), dest.Bytes() + dest.ByteCount()), bytes);
    EXPECT_TRUE(dest.GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Codes, UndrawableDest, ::testing::Values(ULONG{0}, BMF_4RLE, BMF_8RLE),
                         [](const auto& info) { return "Code" + std::to_string(info.param); });

// A subsystem whose batches claim more rectangles than they hold: the driver
// reads at most the 50 a batch has room for, and draws exactly the region.
struct LyingClip {
    const char* name;
    size_t rects;
    ULONG reported;
};
std::ostream& operator<<(std::ostream& out, const LyingClip& c) { return out << c.name; }

class LyingClipCount : public BlitTest, public ::testing::WithParamInterface<LyingClip> {};

TEST_P(LyingClipCount, DrawsOnlyTheRegion) {
    const LyingClip& c = GetParam();
    std::mt19937 random(10);
    Surface dest(display, screen, 0, 0);
    dest.Randomize(random);
    blitref::Image expected = dest.Snapshot();
    std::vector<RECTL> rects;
    for (size_t i = 0; i < c.rects; ++i) {
        const LONG x = 20 + static_cast<LONG>(i % 20) * 6;
        const LONG y = 30 + static_cast<LONG>(i / 20) * 5;
        rects.push_back(RECTL{x, y, x + 4, y + 3});
    }
    for (const RECTL& r : rects)
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) expected.Set(x, y, 0x0F0F);
    kdxhost::ClipRegion clip(rects);
    clip.SetReportedCount(c.reported);
    kdxhost::Brush brush(0x0F0F);
    RECTL rect{0, 0, 320, 240};
    EXPECT_TRUE(display.DrvBitBlt(dest.Ref(), nullptr, nullptr, &clip, nullptr, &rect, nullptr, nullptr, &brush,
                                  nullptr, 0xF0F0));
    EXPECT_TRUE(Matches(expected, dest, "fill"));
}

INSTANTIATE_TEST_SUITE_P(Counts, LyingClipCount,
                         ::testing::Values(LyingClip{"OneFullBatchClaimsAll", 50, 0xFFFFFFFF},
                                           LyingClip{"OneFullBatchClaimsFiftyOne", 50, 51},
                                           LyingClip{"ShortBatchClaimsMore", 13, 200},
                                           LyingClip{"ThreeBatchesClaimAll", 130, 0xFFFFFFFF}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
