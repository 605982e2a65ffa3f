// A long path filled or stroked under a clip of tens of thousands of
// rectangles: the rectangles of a band share the spans their rows hold, and
// each rectangle visits only the segments of a long path that reach it, so
// the time grows with the path and with the rectangles, not with their
// product. Each case took minutes (far beyond the test's time limit) while
// every rectangle walked every edge or segment again, and takes a fraction
// of a second now. The rectangles tile the bitmap, so the result is the path
// drawn without a clip.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/image_compare.h"

namespace {

using namespace kdxhost;

constexpr MIX copyPen = R2_COPYPEN | (R2_COPYPEN << 8);
constexpr int32_t width = 30000, height = 4;
constexpr int64_t points = 400000;

// A zig-zag from the left edge to the right, its points alternately above the
// top row and below the bottom one: every segment crosses every row.
void AddZigzag(Path& path) {
    for (int64_t i = 0; i < points; ++i) {
        const FIX x = static_cast<FIX>(16 * int64_t{width} * i / points);
        const FIX y = i % 2 ? 16 * height + 5 : -7;
        if (i == 0)
            path.MoveTo(x, y);
        else
            path.LineTo(x, y);
    }
}

// Two bands of rectangles two pixels wide, one band above the other.
std::vector<RECTL> Tiles() {
    std::vector<RECTL> tiles;
    for (int32_t top = 0; top < height; top += height / 2)
        for (int32_t left = 0; left < width; left += 2) tiles.push_back(RECTL{left, top, left + 2, top + height / 2});
    return tiles;
}

struct Case {
    const char* name;
    bool fill;
};

class ManyClipRectangles : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { ASSERT_TRUE(display.Open()) << display.Error(); }

    BOOL Draw(Bitmap& target, Path& path, ClipRegion* clip) {
        Brush pen(0xA5);
        return GetParam().fill ? display.DrvFillPath(&target, &path, clip, &pen, nullptr, copyPen, 0)
                               : display.DrvStrokePath(&target, &path, clip, nullptr, &pen, nullptr, nullptr, copyPen);
    }

    Display display;
};

TEST_P(ManyClipRectangles, DrawTheUnclippedPathQuickly) {
    Path path;
    AddZigzag(path);
    if (GetParam().fill) path.Close();
    Bitmap unclipped(width, height, BMF_8BPP);
    Bitmap clipped(width, height, BMF_8BPP);
    unclipped.Fill(0x11);
    clipped.Fill(0x11);
    ASSERT_EQ(Draw(unclipped, path, nullptr), TRUE);
    ClipRegion tiles(Tiles());
    ASSERT_EQ(Draw(clipped, path, &tiles), TRUE);
    EXPECT_TRUE(PixelValuesEqual(ValuesOf(unclipped.Pixels()), ValuesOf(clipped.Pixels()), width, height,
                                 DefaultPixelToRgb(8), std::string("many-clip-rectangles.") + GetParam().name));
    EXPECT_TRUE(clipped.GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Cases, ManyClipRectangles, ::testing::Values(Case{"Fill", true}, Case{"Stroke", false}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
