// The Display keeps the graphics subsystem's promise that the driver draws
// only inside the target surface: blits, paints, strokes and fills that reach
// beyond it are handed a clip region that keeps them inside (the caller's
// clip intersected with the surface), drawing inside reaches the driver with
// the caller's own clip, and source and mask areas outside their surfaces
// are refused without calling the driver.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "host/host.h"
#include "tests/support/image_compare.h"

using namespace kdxhost;

namespace {

// Draws through a Display on a small bitmap filled with one background colour and compares the
// whole result with a predicate that says which pixels should be painted. The predicates are built
// from the rectangles of the case and not from anything the host computed, and they are asked only
// about pixels of the bitmap, so the cut at the surface edge is implied. Clip cases go through
// MakeClip for the call and InClip for the expectation, which must agree on what each kind means.
// Refusals are read from the Display straight after the call, because the next drawing call clears
// them. The last test uses a Display of its own, with other options.
constexpr int32_t width = 40;
constexpr int32_t height = 30;
constexpr uint32_t background = 0x1234;
constexpr uint32_t paint = 0xF800;
// A ROP4 holds one raster operation for mask bits of 1 in its low byte and one for mask bits of 0
// in its high byte. Here and in srcCopy both are equal, so no mask is needed.
constexpr ROP4 patCopy = 0xF0F0;
constexpr ROP4 srcCopy = 0xCCCC;
// The low byte is the foreground mix and the high byte the background mix; both are 13,
// R2_COPYPEN, which writes the brush colour as it is.
constexpr MIX copyPen = 0x0D0D;

// Right and bottom are exclusive: {10, 10, 12, 12} holds columns and rows 10 and 11, four pixels
// in all.
bool InRect(const RECTL& r, int32_t x, int32_t y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The bitmap's pixels against the background with `painted` pixels in the
// paint colour, compared whole; its guard bands and row padding intact.
::testing::AssertionResult Painted(const Bitmap& bitmap, const std::function<bool(int32_t, int32_t)>& painted,
                                   const std::string& name) {
    // Both lists are filled row by row, the order in which the comparison is told to read them as
    // an image of Width() by Height().
    std::vector<uint32_t> expected, actual;
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) {
            expected.push_back(painted(x, y) ? paint : background);
            actual.push_back(bitmap.Get(x, y));
        }
    ::testing::AssertionResult same =
        PixelValuesEqual(expected, actual, bitmap.Width(), bitmap.Height(), ExpandRgb565, "clipping." + name);
    // Pixels come first, so a visible difference is reported as such; writes outside the visible
    // pixels show up only in the two checks that follow.
    if (!same) return same;
    if (!bitmap.GuardsIntact()) return ::testing::AssertionFailure() << name << ": the guard bands changed";
    if (!bitmap.PaddingIntact()) return ::testing::AssertionFailure() << name << ": the row padding changed";
    return ::testing::AssertionSuccess();
}

class SurfaceClipping : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test draws on a display
        // that did not open.
        ASSERT_TRUE(display.Open()) << display.Error();
        target.Fill(background);
    }

    Display display;
    Bitmap target{width, height, BMF_16BPP};
    Brush brush{paint};
};

// The caller's clip: none, or rectangles of one of the three complexities.
struct ClipCase {
    const char* name;
    // None passes no clip object at all, while Trivial passes one that restricts nothing. Only
    // Rect and Complex read `rects`.
    enum { None, Trivial, Rect, Complex } kind;
    std::vector<RECTL> rects;
};

// The caller owns the region and must keep it alive for the drawing call; null stands for no clip.
std::unique_ptr<ClipRegion> MakeClip(const ClipCase& c) {
    switch (c.kind) {
        case ClipCase::None: return nullptr;
        case ClipCase::Trivial: return std::make_unique<ClipRegion>();
        // Uses the first rectangle only, so a Rect case must list at least one.
        case ClipCase::Rect: return std::make_unique<ClipRegion>(c.rects.front());
        case ClipCase::Complex: return std::make_unique<ClipRegion>(c.rects);
    }
    // Reached only by a value that is none of the enumerators; the switch returns for each of the
    // four.
    return nullptr;
}

// A pixel counts as inside when at least one rectangle holds it, so overlapping rectangles or
// their order would make no difference. An empty list with Rect or Complex admits nothing.
bool InClip(const ClipCase& c, int32_t x, int32_t y) {
    if (c.kind == ClipCase::None || c.kind == ClipCase::Trivial) return true;
    for (const RECTL& r : c.rects)
        if (InRect(r, x, y)) return true;
    return false;
}

struct BlitCase {
    const char* name;
    RECTL dest;
    ClipCase clip;
};

// The bitmap is 40 x 30. RectClipPartlyOutside keeps columns 30 to 39 and rows 20 to 29, 100
// pixels. ComplexClipPartlyOutside keeps 5 x 5 pixels at the top left, 5 x 5 at the bottom right
// and 2 x 2 at (10, 10), 54 in all, while its third rectangle lies wholly outside and adds none.
// The cases without a remaining pixel must still succeed.
const BlitCase blitCases[] = {
    {"FarAbove", {0, -100000, width, height}, {"none", ClipCase::None, {}}},
    {"BeyondEveryEdge", {-5, -7, width + 3, height + 9}, {"trivial", ClipCase::Trivial, {}}},
    {"ToTheEndOfTheCoordinates", {10, 10, 0x7FFFFFF0, 20}, {"none", ClipCase::None, {}}},
    {"WhollyOutside", {-100, -100, -50, -50}, {"none", ClipCase::None, {}}},
    {"RectClipPartlyOutside", {-10, -10, 60, 60}, {"rect", ClipCase::Rect, {{30, 20, 100, 100}}}},
    {"RectClipWhollyOutside", {-10, -10, 60, 60}, {"rect", ClipCase::Rect, {{50, 0, 100, 100}}}},
    {"ComplexClipPartlyOutside",
     {-10, -10, 60, 60},
     {"complex", ClipCase::Complex, {{-10, 0, 5, 5}, {35, 25, 50, 50}, {100, 100, 200, 200}, {10, 10, 12, 12}}}},
};

// GoogleTest finds this by argument type and prints the case's name in a failure instead of its
// raw bytes.
void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.name; }

class BlitBeyondTheSurface : public SurfaceClipping, public testing::WithParamInterface<BlitCase> {};

TEST_P(BlitBeyondTheSurface, PaintsOnlyThePartInsideAndTheCallersClip) {
    const BlitCase& c = GetParam();
    std::unique_ptr<ClipRegion> clip = MakeClip(c.clip);
    // The call takes a pointer to a modifiable rectangle, so it gets a copy; the expectation below
    // reads the untouched original.
    RECTL dest = c.dest;
    // Makes the enumeration count below cover this blit alone.
    ResetCallLog();
    ASSERT_EQ(display.DrvBitBlt(&target, nullptr, nullptr, clip.get(), nullptr, &dest, nullptr, nullptr, &brush,
                                nullptr, patCopy),
              TRUE)
        << display.Error();
    // Being clipped, even to nothing, is not a refusal.
    EXPECT_EQ(display.Refused().reason, CallRefusal::Reason::None);
    EXPECT_TRUE(Painted(target, [&](int32_t x, int32_t y) { return InRect(c.dest, x, y) && InClip(c.clip, x, y); },
                        c.name));
    // A complex clip stays complex: the driver enumerates what is left of it.
    if (c.clip.kind == ClipCase::Complex) {
        EXPECT_GT(CallCount(Callback::CLIPOBJ_bEnum), 0u);
    }
}

// GoogleTest requires test names to be unique and made of letters, digits and underscores, so the
// names in blitCases must be too.
INSTANTIATE_TEST_SUITE_P(Cases, BlitBeyondTheSurface, testing::ValuesIn(blitCases),
                         [](const testing::TestParamInfo<BlitCase>& info) { return std::string(info.param.name); });

// Drawing that stays inside the surface reaches the driver with the caller's
// own clip record, even where the clip itself reaches beyond the surface.
TEST_F(SurfaceClipping, DrawingInsideKeepsTheCallersClip) {
    // The second rectangle runs to 500, far past the bitmap, yet the destination (2, 2) to (30,
    // 25) lies inside it, and it is the destination that decides.
    ClipRegion clip(std::vector<RECTL>{{0, 0, 10, 10}, {20, 20, 500, 500}});
    RECTL dest{2, 2, 30, 25};
    ResetCallLog();
    ASSERT_EQ(display.DrvBitBlt(&target, nullptr, nullptr, &clip, nullptr, &dest, nullptr, nullptr, &brush, nullptr,
                                patCopy),
              TRUE);
    // The first argument is the address of the clip record the driver enumerated. Comparing
    // addresses tells the caller's record from a cut copy that would paint the same pixels.
    EXPECT_EQ(LastArgument(Callback::CLIPOBJ_bEnum, 0), reinterpret_cast<uintptr_t>(clip.Record()));

    Path path;
    // The corner (39, 29) is the last pixel of the bitmap, so the path touches the edges without
    // crossing them.
    path.MoveToPixel(0, 3).LineToPixel(width - 1, 3).LineToPixel(width - 1, height - 1);
    // Without this reset the record left by the blit would satisfy the check below even if the
    // stroke enumerated nothing.
    ResetCallLog();
    ASSERT_EQ(display.DrvStrokePath(&target, &path, &clip, nullptr, &brush, nullptr, nullptr, copyPen), TRUE);
    EXPECT_EQ(LastArgument(Callback::CLIPOBJ_bEnum, 0), reinterpret_cast<uintptr_t>(clip.Record()));
}

// A path beyond the surface is drawn clipped to it: a line far longer than
// the bitmap lights its row across the bitmap and nothing around it.
TEST_F(SurfaceClipping, StrokeBeyondTheSurfaceIsClippedToIt) {
    // Each line starts and ends outside the bitmap, so whether an end pixel is lit cannot affect
    // the result. `lit` tests only the coordinates that matter: the column case accepts every row
    // at x = 39, since the line runs from -70000 to 65536.
    const struct {
        const char* name;
        POINTL from, to;
        ClipCase clip;
        std::function<bool(int32_t, int32_t)> lit;
    } cases[] = {
        {"row", {-1000, 5}, {100000, 5}, {"none", ClipCase::None, {}}, [](int32_t, int32_t y) { return y == 5; }},
        {"column", {width - 1, -70000}, {width - 1, 65536}, {"trivial", ClipCase::Trivial, {}},
         [](int32_t x, int32_t) { return x == width - 1; }},
        {"row in a clip partly outside", {-1000, 7}, {100000, 7}, {"rect", ClipCase::Rect, {{30, 0, 300, 300}}},
         [](int32_t x, int32_t y) { return y == 7 && x >= 30; }},
    };
    for (const auto& c : cases) {
        // All cases draw on the same bitmap, so the line of the one before has to be wiped first.
        target.Fill(background);
        Path path;
        path.MoveToPixel(c.from.x, c.from.y).LineToPixel(c.to.x, c.to.y);
        std::unique_ptr<ClipRegion> clip = MakeClip(c.clip);
        ASSERT_EQ(display.DrvStrokePath(&target, &path, clip.get(), nullptr, &brush, nullptr, nullptr, copyPen), TRUE)
            << c.name;
        EXPECT_TRUE(Painted(target, c.lit, std::string("stroke.") + c.name));
    }
}

TEST_F(SurfaceClipping, FillBeyondTheSurfaceIsClippedToIt) {
    // The complex clip leaves 4 x 4 pixels in the top left corner and 4 x 4 at the bottom right,
    // columns 36 to 39 and rows 26 to 29.
    const ClipCase clips[] = {
        {"none", ClipCase::None, {}},
        {"trivial", ClipCase::Trivial, {}},
        {"complex", ClipCase::Complex, {{-50, -50, 4, 4}, {36, 26, 4000, 4000}}},
    };
    for (const ClipCase& c : clips) {
        target.Fill(background);
        Path path;
        // The rectangle surrounds the whole bitmap, so the path itself excludes no pixel and the
        // expected picture is the clip alone.
        path.MoveToPixel(-100, -100).LineToPixel(100000, -100).LineToPixel(100000, 100000).LineToPixel(-100, 100000);
        path.Close();
        std::unique_ptr<ClipRegion> clip = MakeClip(c);
        ASSERT_EQ(display.DrvFillPath(&target, &path, clip.get(), &brush, nullptr, copyPen, 0), TRUE) << c.name;
        EXPECT_TRUE(Painted(target, [&](int32_t x, int32_t y) { return InClip(c, x, y); },
                            std::string("fill.") + c.name));
    }
}

// DrvPaint paints the clip's bounding rectangle: bounds beyond the surface
// are cut to it.
TEST_F(SurfaceClipping, PaintOfBoundsBeyondTheSurface) {
    // A trivial clip with bounds: cut to the bitmap, they leave rows 12 to 29 across the full
    // width, 18 x 40 pixels.
    ClipRegion trivial = ClipRegion::Trivial(RECTL{-10, 12, 1000, 1000});
    ASSERT_EQ(display.DrvPaint(&target, &trivial, &brush, nullptr, copyPen), TRUE);
    EXPECT_TRUE(Painted(target, [](int32_t, int32_t y) { return y >= 12; }, "paint.trivial"));

    target.Fill(background);
    // The bounds of both rectangles together run from (-10, -10) to (45, 3), but the gap between
    // them must stay unpainted: what remains is 3 x 3 pixels at the left and 2 x 2 at the right.
    ClipRegion complex(std::vector<RECTL>{{-10, -10, 3, 3}, {38, 0, 45, 2}});
    ASSERT_EQ(display.DrvPaint(&target, &complex, &brush, nullptr, copyPen), TRUE);
    EXPECT_TRUE(Painted(target, [](int32_t x, int32_t y) { return (x < 3 && y < 3) || (x >= 38 && y < 2); },
                        "paint.complex"));
}

// The screen is a surface like any other: text far off its top edge (a
// masked blit) draws nothing and succeeds.
TEST_F(SurfaceClipping, MaskedBlitFarOffTheScreenDrawsNothing) {
    // The screen's contents are not set here, so the test compares it with its own earlier picture
    // instead of a known colour.
    const RgbImage before = display.ScreenImage();
    Bitmap mask(8, 8, BMF_1BPP);
    mask.Fill(1);
    // The rectangle is 8 x 8 like the mask, so the mask area fits its surface and the blit is
    // clipped away and not refused.
    RECTL dest{4, -100000, 12, -99992};
    POINTL maskPoint{0, 0};
    // The operation's low byte, 0xF0, paints the brush where the mask is 1, and its high byte,
    // 0xAA, leaves the destination where it is 0. With a mask full of ones, a blit that landed on
    // the screen would show as a solid square.
    ASSERT_EQ(display.DrvBitBlt(display.Screen(), nullptr, &mask, nullptr, nullptr, &dest, nullptr, &maskPoint,
                                &brush, nullptr, 0xAAF0),
              TRUE);
    EXPECT_TRUE(ImagesEqual(before, display.ScreenImage(), "clipping.screen-text"));
}

// Source and mask areas are not clipped: one that is not inside its surface
// is refused, the driver is not called, and Refused() says why.
struct RefusedCase {
    const char* name;
    CallRefusal::Reason reason;
    // The area the refusal should report, in coordinates wide enough for a right edge beyond the
    // 32-bit range.
    Area area;
    std::string message;
    std::function<BOOL(Display&, Bitmap& target, Bitmap& source, Bitmap& mask, Brush& brush)> call;
};

// The table is a local static, built on first use, because the test registration further down
// already asks for its size while the program's globals are being initialised.
const std::vector<RefusedCase>& RefusedCases() {
    static const std::vector<RefusedCase> cases = {
        {"SourceFarBelow", CallRefusal::Reason::Source, Area{0, 134217728, 8, 134217736},
         "DrvBitBlt: the source area (0, 134217728) to (8, 134217736) is not inside the source surface (8 x 8)",
         [](Display& d, Bitmap& t, Bitmap& s, Bitmap&, Brush&) {
             RECTL dest{0, 0, 8, 8};
             // DrvBitBlt gets only a source point; the area takes its size from the destination,
             // so the bottom is 134217728 + 8 = 134217736.
             POINTL at{0, 134217728};
             return d.DrvBitBlt(&t, &s, nullptr, nullptr, nullptr, &dest, &at, nullptr, nullptr, nullptr, srcCopy);
         }},
        {"SourceOnePixelBeyond", CallRefusal::Reason::Source, Area{1, 0, 9, 8},
         "DrvBitBlt: the source area (1, 0) to (9, 8) is not inside the source surface (8 x 8)",
         [](Display& d, Bitmap& t, Bitmap& s, Bitmap&, Brush&) {
             RECTL dest{0, 0, 8, 8};
             // The smallest overrun: 1 + 8 = 9 against a width of 8.
             POINTL at{1, 0};
             return d.DrvBitBlt(&t, &s, nullptr, nullptr, nullptr, &dest, &at, nullptr, nullptr, nullptr, srcCopy);
         }},
        {"SourceAtTheEndOfTheCoordinates", CallRefusal::Reason::Source, Area{0x7FFFFFFF, 0, 0x7FFFFFFFLL + 8, 8},
         "DrvBitBlt: the source area (2147483647, 0) to (2147483655, 8) is not inside the source surface (8 x 8)",
         [](Display& d, Bitmap& t, Bitmap& s, Bitmap&, Brush&) {
             RECTL dest{0, 0, 8, 8};
             // The right edge is 2147483647 + 8 = 2147483655, which no longer fits 32 bits; a sum
             // made in 32 bits could turn negative and seem to lie inside.
             POINTL at{0x7FFFFFFF, 0};
             return d.DrvBitBlt(&t, &s, nullptr, nullptr, nullptr, &dest, &at, nullptr, nullptr, nullptr, srcCopy);
         }},
        {"MaskBeyond", CallRefusal::Reason::Mask, Area{0, -1, 8, 7},
         "DrvBitBlt: the mask area (0, -1) to (8, 7) is not inside the mask surface (8 x 8)",
         [](Display& d, Bitmap& t, Bitmap&, Bitmap& m, Brush& b) {
             RECTL dest{0, 0, 8, 8};
             // Only the top edge is outside here: -1 + 8 = 7 is a valid bottom, so checking the
             // far edges alone would miss it.
             POINTL maskAt{0, -1};
             return d.DrvBitBlt(&t, nullptr, &m, nullptr, nullptr, &dest, nullptr, &maskAt, &b, nullptr, 0xAAF0);
         }},
        {"StretchSourceBeyond", CallRefusal::Reason::Source, Area{4, 4, 12, 12},
         "DrvAnyBlt: the source area (4, 4) to (12, 12) is not inside the source surface (8 x 8)",
         [](Display& d, Bitmap& t, Bitmap& s, Bitmap&, Brush&) {
             RECTL dest{0, 0, 16, 16};
             // DrvAnyBlt is given the source rectangle itself, so the area is 8 x 8 whatever the
             // size of the destination.
             RECTL from{4, 4, 12, 12};
             return d.DrvAnyBlt(&t, &s, nullptr, nullptr, nullptr, nullptr, &dest, &from, nullptr, nullptr, nullptr,
                                srcCopy, 0, 0);
         }},
        {"MirroredSourceBeyond", CallRefusal::Reason::Source, Area{0, 0, 9, 8},
         "DrvAnyBlt: the source area (0, 0) to (9, 8) is not inside the source surface (8 x 8)",
         [](Display& d, Bitmap& t, Bitmap& s, Bitmap&, Brush&) {
             RECTL dest{0, 0, 16, 16};
             // Left is greater than right, which mirrors the blit; the area is put in order before
             // it is checked and reported, hence 0 to 9.
             RECTL from{9, 0, 0, 8};
             return d.DrvAnyBlt(&t, &s, nullptr, nullptr, nullptr, nullptr, &dest, &from, nullptr, nullptr, nullptr,
                                srcCopy, 0, 0);
         }},
        {"KeyedSourceBeyond", CallRefusal::Reason::Source, Area{0, 0, 8, 20},
         "DrvTransparentBlt: the source area (0, 0) to (8, 20) is not inside the source surface (8 x 8)",
         [](Display& d, Bitmap& t, Bitmap& s, Bitmap&, Brush&) {
             RECTL dest{0, 0, 8, 20};
             RECTL from{0, 0, 8, 20};
             return d.DrvTransparentBlt(&t, &s, nullptr, nullptr, &dest, &from, 0);
         }},
        {"DestinationWiderThan32Bits", CallRefusal::Reason::Destination, Area{INT32_MIN, 0, INT32_MAX, 1},
         "DrvBitBlt: the destination rectangle (-2147483648, 0) to (2147483647, 1) is too large for 32-bit "
         "coordinates",
         [](Display& d, Bitmap& t, Bitmap&, Bitmap&, Brush& b) {
             // Both edges fit 32 bits but the width, 4294967295, does not. The rectangle overlaps
             // the bitmap and is refused all the same, not clipped.
             RECTL dest{INT32_MIN, 0, INT32_MAX, 1};
             return d.DrvBitBlt(&t, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, &b, nullptr, patCopy);
         }},
    };
    return cases;
}

// The parameter is an index into RefusedCases(), and each index gets a fixture with a newly opened
// display and a clean target.
class RefusedArea : public SurfaceClipping, public testing::WithParamInterface<size_t> {};

TEST_P(RefusedArea, IsNotPassedToTheDriver) {
    const RefusedCase& c = RefusedCases()[GetParam()];
    Bitmap source(8, 8, BMF_16BPP);
    // The source carries the paint colour so that any pixel copied in spite of the refusal would
    // stand out against the background.
    source.Fill(paint);
    Bitmap mask(8, 8, BMF_1BPP);
    mask.Fill(1);
    ResetCallLog();
    EXPECT_EQ(c.call(display, target, source, mask, brush), FALSE);
    // These checks have to come before the next drawing call, which resets the refusal.
    const CallRefusal& refused = display.Refused();
    EXPECT_EQ(refused.reason, c.reason);
    EXPECT_EQ(refused.area.left, c.area.left);
    EXPECT_EQ(refused.area.top, c.area.top);
    EXPECT_EQ(refused.area.right, c.area.right);
    EXPECT_EQ(refused.area.bottom, c.area.bottom);
    EXPECT_EQ(refused.message, c.message);
    EXPECT_EQ(display.Error(), c.message + " (not called)");
    EXPECT_TRUE(Painted(target, [](int32_t, int32_t) { return false; }, std::string("refused.") + c.name));
    // The next call that is made clears the refusal.
    RECTL dest{0, 0, 1, 1};
    EXPECT_EQ(display.DrvBitBlt(&target, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, &brush, nullptr,
                                patCopy),
              TRUE);
    EXPECT_EQ(display.Refused().reason, CallRefusal::Reason::None);
}

// The range excludes its end, so the indices run from 0 to one less than the number of cases, and
// a case added to the table is picked up here by itself.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedArea, testing::Range<size_t>(0, RefusedCases().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return std::string(RefusedCases()[info.param].name);
                         });

// Operands the raster operation does not use are not checked, and areas that
// fill their surface exactly are inside.
TEST_F(SurfaceClipping, UnusedOrExactlyFittingAreasAreDrawn) {
    Bitmap source(8, 8, BMF_16BPP);
    source.Fill(paint);
    RECTL dest{0, 0, 8, 8};
    // The point that SourceFarBelow has refused is accepted here, because patCopy does not read
    // the source although one is passed.
    POINTL far{0, 134217728};
    EXPECT_EQ(display.DrvBitBlt(&target, &source, nullptr, nullptr, nullptr, &dest, &far, nullptr, &brush, nullptr,
                                patCopy),
              TRUE);
    // Lies directly beside the first square, so together they should give one painted block of 16
    // x 8; a missing or shifted blit leaves a hole in it.
    RECTL second{8, 0, 16, 8};
    POINTL origin{0, 0};
    EXPECT_EQ(display.DrvBitBlt(&target, &source, nullptr, nullptr, nullptr, &second, &origin, nullptr, nullptr,
                                nullptr, srcCopy),
              TRUE);
    EXPECT_TRUE(Painted(target, [](int32_t x, int32_t y) { return x < 16 && y < 8; }, "unused-or-exact"));
}

// With clipToSurfaces off the Display passes every argument as given: the
// driver then draws wherever it is told (here one row past the bitmap, into
// its guard band), as tests that probe the driver need.
TEST(SurfaceClippingOff, PassesArgumentsAsGiven) {
    // Not a fixture test, since the fixture's display is opened with the default options.
    Display display(RawCallOptions());
    ASSERT_TRUE(display.Open()) << display.Error();
    Bitmap target(width, height, BMF_16BPP);
    Bitmap source(8, 8, BMF_16BPP);
    Brush brush(paint);
    // Covers rows 29 and 30; row 29 is the last of the bitmap, so row 30 falls into the memory
    // behind it.
    RECTL dest{0, height - 1, width, height + 1};
    ASSERT_EQ(display.DrvBitBlt(&target, nullptr, nullptr, nullptr, nullptr, &dest, nullptr, nullptr, &brush, nullptr,
                                patCopy),
              TRUE);
    EXPECT_FALSE(target.GuardsIntact());
    // With the source point (0, 1) the area reaches row 9 of an 8-row source, which the default
    // options would refuse.
    RECTL inside{0, 0, 8, 8};
    POINTL at{0, 1};  // the last source row lies in the source's guard band
    EXPECT_EQ(display.DrvBitBlt(&target, &source, nullptr, nullptr, nullptr, &inside, &at, nullptr, nullptr, nullptr,
                                srcCopy),
              TRUE);
    EXPECT_EQ(display.Refused().reason, CallRefusal::Reason::None);
}

}  // namespace
