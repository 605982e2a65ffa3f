// Copies within one surface whose source and destination overlap, in all
// eight directions, on the screen and on bitmaps, through complex clips of
// many rectangles: the image must arrive as if it had been copied from a
// snapshot, and the driver must ask for the clip rectangles in the order that
// makes this possible.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ddi/blit_reference.h"
#include "tests/ddi/blit_surfaces.h"

namespace {

using namespace blittest;

// One displacement of the image, destination minus source, so positive dx moves it right and
// positive dy moves it down. The name becomes part of the test name.
struct Move {
    const char* name;
    LONG dx;
    LONG dy;
    ULONG direction;  // the enumeration order the move needs
};

// Rectangles on the side the image moves towards go first, since their source pixels would
// otherwise be overwritten by a neighbour. A zero component still has a fixed expectation: dx = 0
// counts as a move right (LEFT) and dy = 0 as a move down (UP), so Right expects CD_LEFTUP
// although either vertical order would draw it correctly.
constexpr Move moves[] = {
    {"Right", 3, 0, CD_LEFTUP},      {"Left", -3, 0, CD_RIGHTUP},      {"Down", 0, 2, CD_LEFTUP},
    {"Up", 0, -2, CD_LEFTDOWN},      {"DownRight", 3, 2, CD_LEFTUP},   {"DownLeft", -3, 2, CD_RIGHTUP},
    {"UpRight", 3, -2, CD_LEFTDOWN}, {"UpLeft", -3, -2, CD_RIGHTDOWN},
};

// A banded region over and around r: bands 1 to 3 rows high, each split into
// runs 1 to 4 pixels wide, with some bands and runs left out.
std::vector<RECTL> BandedRegion(const RECTL& r, std::mt19937& random) {
    std::vector<RECTL> rects;
    // Starts outside r and may run past it, so some rectangles are cut by the blit's edges or miss
    // it entirely.
    for (LONG top = r.top - 2; top < r.bottom + 2;) {
        const LONG bottom = top + 1 + static_cast<LONG>(random() % 3);
        if (random() % 6 != 0) {
            for (LONG left = r.left - 3; left < r.right + 3;) {
                const LONG right = left + 1 + static_cast<LONG>(random() % 4);
                // Runs within a band and the bands themselves never overlap, which blitref::Apply
                // requires of its clip.
                if (random() % 5 != 0) rects.push_back(RECTL{left, top, right, bottom});
                left = right;
            }
        }
        // Advances even when the band was left out, which leaves a gap in the region.
        top = bottom;
    }
    // Store order scrambled: the driver's requested direction must sort them.
    std::shuffle(rects.begin(), rects.end(), random);
    return rects;
}

struct OverlapCase {
    Kind kind;
    bool bottomUp;
    Move move;
    ROP4 rop4;
};
// Names must be unique within the suite: bottomUp separates the two bpp8 layouts. Any rop4 other
// than copy and or is labelled Xor.
std::string CaseName(const OverlapCase& c) {
    return std::string(c.kind.name) + (c.bottomUp ? "BottomUp" : "") + c.move.name +
           (c.rop4 == 0xCCCC   ? "Copy"
            : c.rop4 == 0xEEEE ? "Or"
                               : "Xor");
}
// Lets the test framework print the case by name when it fails.
std::ostream& operator<<(std::ostream& out, const OverlapCase& c) { return out << CaseName(c); }

std::vector<OverlapCase> AllCases() {
    struct Layout {
        Kind kind;
        bool bottomUp;
    };
    // 6 layouts, 8 moves and 3 raster operations give 144 cases. Or and Xor also read the
    // destination, so a pixel drawn twice under Xor shows up, which a plain copy could hide.
    std::vector<OverlapCase> cases;
    for (const Layout& l : {Layout{screen, false}, Layout{bpp8, false}, Layout{bpp8, true}, Layout{bpp4, false},
                            Layout{mono, true}, Layout{bpp24, false}})
        for (const Move& move : moves)
            for (ROP4 rop : {ROP4{0xCCCC}, ROP4{0xEEEE}, ROP4{0x6666}})
                cases.push_back(OverlapCase{l.kind, l.bottomUp, move, rop});
    return cases;
}

class OverlappingCopy : public BlitTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlappingCopy, ArrivesAsFromASnapshot) {
    const OverlapCase& c = GetParam();
    // Seeded from the case alone, so a failure repeats with the same pixels and clip.
    std::mt19937 random(static_cast<uint32_t>(c.move.dx * 31 + c.move.dy * 7 + c.kind.code + c.rop4));
    Surface surface(display, c.kind, 53, 37, c.bottomUp);
    surface.Randomize(random);
    // Both are 27 x 21. The bitmap one keeps at least 3 columns and 2 rows free on each side, so
    // the shifted source stays inside 53 x 37; the model reads source pixels without a bounds
    // check.
    const RECTL dest = c.kind.screen ? RECTL{150, 100, 177, 121} : RECTL{11, 9, 38, 30};
    // For Right, 11 - 3 = 8: columns 8 to 34 land on 11 to 37.
    POINTL sourcePoint{dest.left - c.move.dx, dest.top - c.move.dy};
    const std::vector<RECTL> rects = BandedRegion(dest, random);
    ASSERT_GT(rects.size(), 50u);  // more than one batch
    kdxhost::ClipRegion clip(rects);

    blitref::Image expected = surface.Snapshot();
    const blitref::Image before = expected;
    blitref::BlitModel model;
    model.dest = dest;
    model.rop4 = c.rop4;
    // Must be the untouched copy: reading from expected would pick up pixels Apply has already
    // written.
    model.source = &before;
    model.sourcePoint = sourcePoint;
    model.clip = rects;
    // Without this flag the model ignores the clip list.
    model.clipped = true;
    blitref::Apply(expected, model);

    RECTL rect = dest;
    // Clears earlier calls so the counts below belong to this blit alone.
    kdxhost::ResetCallLog();
    ASSERT_TRUE(display.DrvBitBlt(surface.Ref(), surface.Ref(), nullptr, &clip, nullptr, &rect, &sourcePoint, nullptr,
                                  nullptr, nullptr, c.rop4));
    EXPECT_EQ(kdxhost::CallCount(kdxhost::Callback::CLIPOBJ_cEnumStart), 1u);
    // Argument 3, counted from zero, is the direction.
    EXPECT_EQ(kdxhost::LastArgument(kdxhost::Callback::CLIPOBJ_cEnumStart, 3), c.move.direction);
    // Rounded up to batches of 50: 51 to 100 rectangles take 2 calls, 101 take 3. An extra call
    // after the last batch fails too.
    EXPECT_EQ(kdxhost::CallCount(kdxhost::Callback::CLIPOBJ_bEnum), (rects.size() + 49) / 50);
    EXPECT_TRUE(Matches(expected, surface, "copy"));
}

INSTANTIATE_TEST_SUITE_P(Moves, OverlappingCopy, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return CaseName(info.param); });

// The worked examples with 20 x 20 rectangles, and copies that need no
// particular order: apart on one surface, or between two surfaces.
struct DirectionCase {
    const char* name;
    POINTL source;
    POINTL dest;
    bool twoSurfaces;
    ULONG direction;
};
std::ostream& operator<<(std::ostream& out, const DirectionCase& c) { return out << c.name; }

class EnumerationDirection : public BlitTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(EnumerationDirection, FollowsTheFourWayRule) {
    const DirectionCase& c = GetParam();
    std::mt19937 random(99);
    Surface surface(display, bpp8, 64, 64);
    Surface other(display, bpp8, 64, 64);
    surface.Randomize(random);
    other.Randomize(random);
    const Surface& from = c.twoSurfaces ? other : surface;
    // Taken before the blit, because from may be the very surface being drawn on.
    const blitref::Image source = from.Snapshot();
    blitref::Image expected = surface.Snapshot();
    // The four rectangles tile the whole surface, so the clip hides nothing but still has to be
    // enumerated. RightByTwo draws columns 12 to 31 and rows 10 to 29, crossing the seams at x =
    // 30 and y = 15.
    const std::vector<RECTL> rects = {RECTL{0, 0, 64, 15}, RECTL{0, 15, 30, 40}, RECTL{30, 15, 64, 40},
                                      RECTL{0, 40, 64, 64}};
    kdxhost::ClipRegion clip(rects);
    blitref::BlitModel model;
    model.dest = RECTL{c.dest.x, c.dest.y, c.dest.x + 20, c.dest.y + 20};
    model.source = &source;
    model.sourcePoint = c.source;
    model.clip = rects;
    model.clipped = true;
    blitref::Apply(expected, model);

    RECTL rect = model.dest;
    POINTL point = c.source;
    ASSERT_TRUE(display.DrvBitBlt(surface.Ref(), from.Ref(), nullptr, &clip, nullptr, &rect, &point, nullptr, nullptr,
                                  nullptr, 0xCCCC));
    // TwoSurfaces uses the same points as RightByTwo yet expects CD_ANY: coordinates matter only
    // when source and destination are one surface.
    EXPECT_EQ(kdxhost::LastArgument(kdxhost::Callback::CLIPOBJ_cEnumStart, 3), c.direction);
    EXPECT_TRUE(Matches(expected, surface, "copy"));
}

INSTANTIATE_TEST_SUITE_P(Examples, EnumerationDirection,
                         ::testing::Values(DirectionCase{"RightByTwo", {10, 10}, {12, 10}, false, CD_LEFTUP},
                                           DirectionCase{"UpByTwo", {10, 12}, {10, 10}, false, CD_LEFTDOWN},
                                           DirectionCase{"DownLeft", {12, 10}, {10, 12}, false, CD_RIGHTUP},
                                           DirectionCase{"Apart", {0, 0}, {40, 40}, false, CD_ANY},
                                           DirectionCase{"TwoSurfaces", {10, 10}, {12, 10}, true, CD_ANY}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
