// Stretches through DrvAnyBlt: expansion, reduction, one direction only,
// mirrored destinations, and clipped stretches that must equal the unclipped
// ones inside the clip; a stretch whose source overlaps its destination on
// one surface reads a temporary copy, which is freed afterwards and whose
// failure to be made fails the call cleanly.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform_control.h"
#include "tests/ddi/blit_reference.h"
#include "tests/ddi/blit_surfaces.h"

namespace {

using namespace blittest;

// The closed form of the reference against the worked examples of the
// error-term stepping.
TEST(StretchReference, WorkedExamples) {
    // `sources[i]` is the source index that destination index i must read, so its length has to
    // equal `dw`.
    struct Case {
        int32_t sw, dw;
        std::vector<int32_t> sources;
    };
    // Going from 2 to 3 reads 0, 1, 1 and so repeats the last source pixel, while going from 4 to
    // 2 reads 0 and 2 and skips 1 and 3.
    const Case cases[] = {{2, 3, {0, 1, 1}}, {4, 2, {0, 2}}, {2, 4, {0, 0, 1, 1}}, {3, 3, {0, 1, 2}}};
    for (const Case& c : cases) {
        std::vector<int32_t> got;
        for (int32_t i = 0; i < c.dw; ++i) got.push_back(blitref::StretchSource(i, c.sw, c.dw));
        EXPECT_EQ(got, c.sources) << c.sw << " to " << c.dw;
    }
}

// The source edges are in ascending order in each entry below; a destination with left > right or
// top > bottom asks for mirroring on that axis.
struct Geometry {
    const char* name;
    RECTL source;
    RECTL dest;  // on a bitmap; moved by (100, 80) on the screen
};

// The first three entries repeat the worked examples as stretches of a single row. A new entry
// must fit the 29 x 23 source and the 61 x 43 bitmap destination of the test. `MirrorSameSize`
// maps 19 x 13 onto 19 x 13, so it mirrors in x without scaling.
constexpr Geometry geometries[] = {
    {"TwoToThree", {3, 2, 5, 3}, {5, 4, 8, 5}},
    {"FourToTwo", {3, 2, 7, 3}, {5, 4, 7, 5}},
    {"TwoToFour", {3, 2, 5, 3}, {5, 4, 9, 5}},
    {"Expand", {1, 1, 8, 6}, {3, 2, 22, 15}},
    {"Reduce", {0, 0, 27, 21}, {6, 5, 17, 13}},
    {"WiderOnly", {2, 3, 15, 12}, {4, 5, 30, 14}},
    {"TallerOnly", {2, 3, 15, 12}, {4, 5, 17, 25}},
    {"ExpandAcrossReduceDown", {2, 1, 9, 20}, {3, 4, 25, 11}},
    {"MirrorX", {1, 1, 8, 6}, {22, 2, 3, 15}},
    {"MirrorY", {1, 1, 8, 6}, {3, 15, 22, 2}},
    {"MirrorBothReduce", {0, 0, 27, 21}, {17, 13, 6, 5}},
    {"MirrorSameSize", {1, 1, 20, 14}, {40, 2, 21, 15}},
};

// Both edges of an axis move by the same amount, so a mirrored rectangle stays mirrored.
RECTL Moved(const RECTL& r, LONG dx, LONG dy) { return RECTL{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Sorts the edges of each axis: {22, 2, 3, 15} becomes {3, 2, 22, 15}. The clips are laid out from
// this form, because widths taken from a mirrored rectangle would be negative.
RECTL Normal(const RECTL& r) {
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

struct StretchPair {
    Kind dest;
    Kind source;
};
// Used as the suffix of the parameterized test's name, so it must be unique within the suite and
// hold only letters, digits and underscores.
std::string PairName(const StretchPair& p) { return std::string(p.dest.name) + "From" + p.source.name; }
std::ostream& operator<<(std::ostream& out, const StretchPair& p) { return out << PairName(p); }

class Stretch : public BlitTest, public ::testing::WithParamInterface<StretchPair> {};

// Each geometry unclipped, then through one clip rectangle and through a
// complex clip: inside the clip the result equals the unclipped stretch,
// outside nothing changes.
TEST_P(Stretch, MatchesTheModelAndClipsCleanly) {
    const StretchPair& pair = GetParam();
    // The seed depends only on the pair, so a failure repeats with the same pixels. Source,
    // translation table and destinations draw from this one generator in turn; an extra draw
    // changes all later data.
    std::mt19937 random(static_cast<uint32_t>(pair.dest.code * 11 + pair.source.code + pair.dest.screen * 5));
    Surface source(display, pair.source, 29, 23);
    source.Randomize(random);
    const blitref::Image sourceImage = source.Snapshot();
    Surface dest(display, pair.dest, 61, 43);
    // The last argument is a colour really present in the source, so that a translation to mono
    // has at least one pixel that matches its background.
    TranslationChoice translation = TranslationFor(source.Bpp(), dest.Bpp(), random, sourceImage.Get(3, 2));
    const LONG dx = pair.dest.screen ? 100 : 0;
    const LONG dy = pair.dest.screen ? 80 : 0;

    for (const Geometry& g : geometries) {
        // 0xCCCC copies the source and 0x6666 xors it into the destination. Xoring the same value
        // twice restores the old pixel, so the second operation exposes pixels drawn twice.
        for (ROP4 rop : {ROP4{0xCCCC}, ROP4{0x6666}}) {
            SCOPED_TRACE(std::string(g.name) + (rop == 0xCCCC ? " copy" : " xor"));
            dest.Randomize(random);
            const blitref::Image initial = dest.Snapshot();
            const RECTL destRect = Moved(g.dest, dx, dy);
            blitref::StretchModel model;
            model.dest = destRect;
            model.source = g.source;
            model.rop4 = rop;
            model.translate = translation.model;
            blitref::Image expected = initial;
            blitref::ApplyStretch(expected, sourceImage, model);

            // The rectangles are passed by address, so each call gets fresh copies and the
            // originals stay usable for the model and the clips.
            RECTL d = destRect;
            RECTL s = g.source;
            ASSERT_TRUE(display.DrvAnyBlt(dest.Ref(), source.Ref(), nullptr, nullptr, translation.record.get(), nullptr,
                                          &d, &s, nullptr, nullptr, nullptr, rop, 0, 0));
            // This has to stop the test on a mismatch, because the clipped runs below take their
            // expected pixels from this result.
            ASSERT_TRUE(Matches(expected, dest, std::string(g.name) + ".unclipped"));
            const blitref::Image unclipped = dest.Snapshot();

            // Clips that cut off the first columns and rows in the walking
            // direction, for mirrored rectangles too; the rectangles of the
            // complex clip do not overlap.
            const RECTL n = Normal(destRect);
            // For `Expand` on a bitmap, n is {3, 2, 22, 15}, w is 19 and h is 13. The single clip
            // is then {9, 5, 27, 13}, which cuts six columns at the left, three rows at the top
            // and two at the bottom, and reaches past the right edge.
            const LONG w = n.right - n.left;
            const LONG h = n.bottom - n.top;
            const std::vector<std::vector<RECTL>> clips = {
                {RECTL{n.left + w / 3, n.top + h / 4, n.right + 5, n.bottom - h / 5}},
                {RECTL{n.left - 2, n.top - 2, n.left + w / 2, n.top + 1 + h / 3},
                 RECTL{n.left + w / 2 + 1, n.top + h / 3, n.right - 1, n.bottom - 1},
                 RECTL{n.left + w / 2, n.bottom - 1, n.right, n.bottom + 3}},
            };
            for (const std::vector<RECTL>& rects : clips) {
                // Brings back the pixels from before the unclipped call: the xor depends on them,
                // and those outside the clip must still hold them at the end.
                dest.Load(initial);
                std::unique_ptr<kdxhost::ClipRegion> clip = rects.size() == 1
                                                                ? std::make_unique<kdxhost::ClipRegion>(rects[0])
                                                                : std::make_unique<kdxhost::ClipRegion>(rects);
                // Starts from the old pixels and takes over the unclipped result inside the clip.
                // Where a clip reaches beyond the destination rectangle, both images agree, so the
                // copy changes nothing there.
                blitref::Image clipped = initial;
                for (int32_t y = 0; y < clipped.height; ++y)
                    for (int32_t x = 0; x < clipped.width; ++x)
                        for (const RECTL& r : rects)
                            if (blitref::Inside(r, x, y)) clipped.Set(x, y, unclipped.Get(x, y));
                d = destRect;
                s = g.source;
                ASSERT_TRUE(display.DrvAnyBlt(dest.Ref(), source.Ref(), nullptr, clip.get(), translation.record.get(),
                                              nullptr, &d, &s, nullptr, nullptr, nullptr, rop, 0, 0));
                EXPECT_TRUE(Matches(clipped, dest, std::string(g.name) + ".clipped" + std::to_string(rects.size())));
            }
        }
    }
}

// Pairs of equal depth use the trivial translation. The others cover tables (`ScreenFromBpp4`,
// `Bpp8FromMono`, `Bpp24FromBpp8`), bit fields (`ScreenFromBpp32`) and the match against a
// background (`MonoFromBpp24`).
INSTANTIATE_TEST_SUITE_P(Kinds, Stretch,
                         ::testing::Values(StretchPair{screen, bpp16}, StretchPair{mono, mono}, StretchPair{bpp2, bpp2},
                                           StretchPair{bpp4, bpp4}, StretchPair{bpp8, bpp8}, StretchPair{bpp16, bpp16},
                                           StretchPair{bpp24, bpp24}, StretchPair{bpp32, bpp32},
                                           StretchPair{screen, bpp4}, StretchPair{screen, bpp32},
                                           StretchPair{bpp8, mono}, StretchPair{mono, bpp24}, StretchPair{bpp24, bpp8}),
                         [](const auto& info) { return PairName(info.param); });

// A stretch within one surface whose source overlaps its destination: the
// result is the stretch of the surface as it was, and the temporary copy it
// read from is gone afterwards.
struct OverlapStretch {
    const char* name;
    Kind kind;
    RECTL source;
    RECTL dest;
};
std::ostream& operator<<(std::ostream& out, const OverlapStretch& c) { return out << c.name; }

class OverlappingStretch : public BlitTest, public ::testing::WithParamInterface<OverlapStretch> {};

TEST_P(OverlappingStretch, ReadsFromACopyAndFreesIt) {
    const OverlapStretch& c = GetParam();
    std::mt19937 random(5);
    Surface surface(display, c.kind, 64, 48);
    surface.Randomize(random);
    blitref::Image expected = surface.Snapshot();
    // The model reads from this separate image while it writes `expected`, so the overlap cannot
    // feed already stretched pixels back into it.
    const blitref::Image before = expected;
    blitref::StretchModel model;
    model.dest = c.dest;
    model.source = c.source;
    blitref::ApplyStretch(expected, before, model);

    // Counted right before the call, when the surface already exists, so a difference afterwards
    // comes from what the call left behind.
    const size_t live = kdxplatform::LiveAllocations();
    RECTL d = c.dest;
    RECTL s = c.source;
    ASSERT_TRUE(display.DrvAnyBlt(surface.Ref(), surface.Ref(), nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr,
                                  nullptr, nullptr, 0xCCCC, 0, 0));
    EXPECT_TRUE(Matches(expected, surface, "stretch"));
    EXPECT_EQ(kdxplatform::LiveAllocations(), live);
}

// The temporary cannot be made (its record or its pixels): the call fails,
// draws nothing and leaves nothing allocated.
TEST_P(OverlappingStretch, FailsCleanlyWithoutItsCopy) {
    const OverlapStretch& c = GetParam();
    std::mt19937 random(6);
    Surface surface(display, c.kind, 64, 48);
    surface.Randomize(random);
    const blitref::Image before = surface.Snapshot();
    // With 2, the first allocation succeeds and the second fails, so the call must also release
    // what it already holds.
    for (int n : {1, 2}) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " fails");
        const size_t live = kdxplatform::LiveAllocations();
        kdxplatform::FailNthAllocation(n);
        RECTL d = c.dest;
        RECTL s = c.source;
        EXPECT_FALSE(display.DrvAnyBlt(surface.Ref(), surface.Ref(), nullptr, nullptr, nullptr, nullptr, &d, &s,
                                       nullptr, nullptr, nullptr, 0xCCCC, 0, 0));
        // Disarmed before the checks, so that a failure that was not used up cannot hit a later
        // allocation.
        kdxplatform::ClearFailures();
        EXPECT_EQ(kdxplatform::LiveAllocations(), live);
        // The surface is not refilled between the rounds; `before` serves both because a failed
        // call must not draw.
        EXPECT_TRUE(Matches(before, surface, "unchanged" + std::to_string(n)));
    }
}

// Source and destination must intersect in each case, since the failure test relies on the call
// needing its temporary copy. Bitmap cases must also fit 64 x 48.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlappingStretch,
    ::testing::Values(OverlapStretch{"ScreenExpand", screen, {100, 100, 130, 125}, {102, 103, 162, 153}},
                      OverlapStretch{"ScreenReduce", screen, {100, 100, 160, 150}, {110, 105, 140, 130}},
                      OverlapStretch{"ScreenMirrored", screen, {100, 100, 130, 125}, {150, 140, 105, 102}},
                      OverlapStretch{"Bpp8Expand", bpp8, {10, 10, 30, 25}, {12, 12, 52, 42}},
                      OverlapStretch{"Bpp8MirroredX", bpp8, {10, 10, 30, 25}, {40, 9, 11, 33}},
                      OverlapStretch{"MonoExpand", mono, {3, 5, 20, 19}, {5, 6, 50, 40}},
                      OverlapStretch{"Bpp24Reduce", bpp24, {4, 4, 60, 44}, {10, 8, 30, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
