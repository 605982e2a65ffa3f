// The specialised 16-bit stretched copy against the generic per-pixel walk:
// the same random stretch records (fixed seeds) drawn by GenericBlit, which
// hands plain 16-bit copies to the specialised loop, and by the per-pixel
// walk alone must leave identical surfaces. Records cover widths 0 to 40,
// odd row addresses, bottom-up surfaces, mirrored destinations, clip
// rectangles cutting any side, extreme ratios, both walking directions and
// copies within one surface, overlapping or not. The loop itself is also
// driven directly, to show that it draws (rather than leaving every record to
// the generic walk) and what it declines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "fast_blit_fixtures.h"
#include "raster/fast_stretch.h"
#include "raster/generic_blit.h"

namespace {

// How large the scenes are: surfaces and the widths of the rectangles.
struct StretchSize {
    int32_t surfaceWidth;
    int32_t surfaceHeight;
    int32_t maxWidth;  // ordinary widths of either rectangle
};
constexpr StretchSize narrowStretches{60, 30, 40};
// Rows of several hundred pixels.
constexpr StretchSize wideStretches{420, 30, 400};

class StretchScene {
public:
    StretchScene(uint32_t seed, const StretchSize& size = narrowStretches)
        : random_(seed), surfaceWidth(size.surfaceWidth), surfaceHeight(size.surfaceHeight) {
        const int32_t maxWidth = size.maxWidth;
        dest_ = std::make_unique<TestBitmap>(surfaceWidth, surfaceHeight, Format16Bpp, Pick(0, 5), Pick(0, 3) == 0);
        dest_->FillRandom(seed ^ 0x5EED);
        const bool sameSurface = Pick(0, 4) == 0;
        if (!sameSurface) {
            source_ = std::make_unique<TestBitmap>(surfaceWidth, surfaceHeight, Format16Bpp, Pick(0, 5), Pick(0, 1) == 0);
            source_->FillRandom(Next());
        }

        // Sizes: ordinary, or extreme in either direction.
        int32_t sw = Pick(1, maxWidth), sh = Pick(1, 12), dw = Pick(0, maxWidth), dh = Pick(0, 12);
        switch (Pick(0, 5)) {
            case 0: sw = Pick(30, surfaceWidth - 2), dw = Pick(1, 3); break;   // strong reduction across
            case 1: sw = Pick(1, 2), dw = Pick(30, surfaceWidth - 2); break;   // strong expansion across
            case 2: sh = Pick(20, 29), dh = Pick(1, 2); break;   // strong reduction down
            case 3: sh = 1, dh = Pick(15, 29); break;            // one row repeated
            default: break;
        }
        const int32_t sx = Pick(0, surfaceWidth - sw), sy = Pick(0, surfaceHeight - sh);
        sourceRect_ = {sx, sy, sx + sw, sy + sh};
        const int32_t dx = Pick(0, surfaceWidth - dw), dy = Pick(0, surfaceHeight - dh);
        destRect_ = {dx, dy, dx + dw, dy + dh};
        if (Pick(0, 2) == 0) std::swap(destRect_.left, destRect_.right);  // mirrored across
        if (Pick(0, 2) == 0) std::swap(destRect_.top, destRect_.bottom);  // mirrored down

        params_ = EmptyRecord();
        params_.dest = dest_->surface();
        params_.source = sameSurface ? dest_->surface() : source_->surface();
        params_.destRect = &destRect_;
        params_.sourceRect = &sourceRect_;
        params_.rop4 = 0xCCCC;
        params_.flags = BltStretch;
        params_.leftToRight = Pick(0, 3) != 0;
        params_.topToBottom = Pick(0, 3) != 0;
        if (Pick(0, 1) == 0) {
            const int32_t left = Pick(-5, surfaceWidth), top = Pick(-5, surfaceHeight);
            clipRect_ = {left, top, left + Pick(0, maxWidth), top + Pick(0, 20)};
            params_.clipRect = &clipRect_;
        }
    }

    BltParams& params() { return params_; }
    const TestBitmap& dest() const { return *dest_; }

private:
    int32_t Pick(int32_t low, int32_t high) {
        return low + static_cast<int32_t>(random_() % static_cast<uint32_t>(high - low + 1));
    }
    ULONG Next() { return static_cast<ULONG>(random_()); }

    std::mt19937 random_;
    int32_t surfaceWidth;
    int32_t surfaceHeight;
    std::unique_ptr<TestBitmap> dest_, source_;
    RECTL destRect_{}, sourceRect_{}, clipRect_{};
    BltParams params_;
};

TEST(StretchCopyMatchesGeneric, OnRandomRecords) {
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        StretchScene fast(seed), generic(seed);
        ASSERT_EQ(GenericBlit(nullptr, &fast.params()), S_OK) << "seed " << seed;
        ASSERT_EQ(GenericBlitPixelByPixel(nullptr, &generic.params()), S_OK) << "seed " << seed;
        const RECTL& d = *fast.params().destRect;
        const RECTL& s = *fast.params().sourceRect;
        ASSERT_TRUE(SameBitmaps(generic.dest(), fast.dest()))
            << "seed " << seed << ": (" << s.left << ", " << s.top << ", " << s.right << ", " << s.bottom
            << ") onto (" << d.left << ", " << d.top << ", " << d.right << ", " << d.bottom << ")";
    }
}

TEST(StretchCopyMatchesGeneric, OnWideRandomRecords) {
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
        StretchScene fast(seed, wideStretches), generic(seed, wideStretches);
        ASSERT_EQ(GenericBlit(nullptr, &fast.params()), S_OK) << "seed " << seed;
        ASSERT_EQ(GenericBlitPixelByPixel(nullptr, &generic.params()), S_OK) << "seed " << seed;
        const RECTL& d = *fast.params().destRect;
        const RECTL& s = *fast.params().sourceRect;
        ASSERT_TRUE(SameBitmaps(generic.dest(), fast.dest()))
            << "seed " << seed << ": (" << s.left << ", " << s.top << ", " << s.right << ", " << s.bottom
            << ") onto (" << d.left << ", " << d.top << ", " << d.right << ", " << d.bottom << ")";
    }
}

// The walk of an unclipped stretch, set up as the generic blit sets it up.
StretchWalk WalkOf(const BltParams& record, const RECTL& drawn, bool mirrorX, bool mirrorY) {
    const RECTL& from = *record.sourceRect;
    StretchWalk walk{record.dest, record.source, drawn, from, !mirrorX, !mirrorY, true, true, 0, 0, {}, {}};
    walk.horizontal = StretchAxis(drawn.right - drawn.left, from.right - from.left);
    walk.vertical = StretchAxis(drawn.bottom - drawn.top, from.bottom - from.top);
    walk.firstColumn = from.left + walk.horizontal.PrepareReduction();
    walk.firstRow = from.top;
    return walk;
}

// Driven directly, the loop draws what the per-pixel walk draws.
TEST(StretchCopyMatchesGeneric, TheLoopDrawsWhatTheWalkDraws) {
    struct Case {
        RECTL from;
        RECTL dest;  // may be inverted
    };
    const Case cases[] = {{{0, 0, 16, 12}, {0, 0, 32, 24}},  {{3, 1, 20, 9}, {5, 2, 40, 29}},
                          {{0, 0, 59, 29}, {10, 3, 13, 5}},  {{7, 4, 8, 5}, {0, 0, 60, 30}},
                          {{2, 2, 30, 20}, {50, 27, 1, 3}},  {{1, 0, 40, 30}, {0, 29, 59, 0}}};
    for (const Case& c : cases) {
        for (int32_t padding : {0, 1}) {
            TestBitmap source(60, 30, Format16Bpp, padding, padding == 1);
            source.FillRandom(11);
            TestBitmap fast(60, 30, Format16Bpp, padding), generic(60, 30, Format16Bpp, padding);
            fast.FillRandom(12);
            generic.FillRandom(12);
            RECTL from = c.from, dest = c.dest;
            BltParams record = EmptyRecord();
            record.source = source.surface();
            record.sourceRect = &from;
            record.destRect = &dest;
            record.rop4 = 0xCCCC;
            record.flags = BltStretch;
            record.dest = generic.surface();
            ASSERT_EQ(GenericBlitPixelByPixel(nullptr, &record), S_OK);
            record.dest = fast.surface();
            const RECTL drawn{std::min(dest.left, dest.right), std::min(dest.top, dest.bottom),
                              std::max(dest.left, dest.right), std::max(dest.top, dest.bottom)};
            ASSERT_TRUE(CopyStretched16(WalkOf(record, drawn, dest.right < dest.left, dest.bottom < dest.top)));
            EXPECT_TRUE(SameBitmaps(generic, fast));
        }
    }
}

// What the loop leaves to the generic walk, untouched: other depths, a
// source rectangle outside its surface, rows wider than its column map, and
// a source and destination whose memory meets.
TEST(StretchCopyMatchesGeneric, TheLoopDeclinesWhatItCannotDraw) {
    TestBitmap wide(1100, 4, Format16Bpp);
    TestBitmap eight(60, 30, Format8Bpp);
    TestBitmap source(60, 30, Format16Bpp), dest(60, 30, Format16Bpp);
    source.FillRandom(1);
    dest.FillRandom(2);
    wide.FillRandom(3);
    const std::vector<uint8_t> before = dest.memory(), wideBefore = wide.memory();
    struct Case {
        const char* name;
        TestBitmap* dest;
        TestBitmap* source;
        RECTL from;
        RECTL drawn;
    };
    const Case cases[] = {
        {"EightBitSource", &dest, &eight, {0, 0, 10, 10}, {0, 0, 20, 20}},
        {"SourceBeyondItsRows", &dest, &source, {50, 0, 61, 10}, {0, 0, 20, 20}},
        {"SourceAboveItsFirstRow", &dest, &source, {0, -1, 10, 10}, {0, 0, 20, 20}},
        {"DestBeyondItsRows", &dest, &source, {0, 0, 10, 10}, {45, 0, 61, 20}},
        {"WiderThanTheMap", &wide, &source, {0, 0, 10, 2}, {0, 0, 1025, 4}},
        {"SameMemory", &dest, &dest, {0, 0, 10, 10}, {12, 0, 32, 20}},
    };
    for (const Case& c : cases) {
        BltParams record = EmptyRecord();
        RECTL from = c.from;
        record.dest = c.dest->surface();
        record.source = c.source->surface();
        record.sourceRect = &from;
        EXPECT_FALSE(CopyStretched16(WalkOf(record, c.drawn, false, false))) << c.name;
    }
    EXPECT_EQ(dest.memory(), before);
    EXPECT_EQ(wide.memory(), wideBefore);
}

}  // namespace
