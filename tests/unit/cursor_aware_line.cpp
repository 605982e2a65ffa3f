// The line gate: a line on the screen takes the cursor off only when its
// bounding box meets the cursor, and puts it back after drawing.
//
// The box is observed with a probe: a cursor of one row whose only visible
// cell (all ones) is shown at a pixel, and the pixel is then changed behind
// the cursor's back. A gate that erases and redraws the cursor puts the
// cursor's own byte back over the change; a gate that leaves it alone keeps
// the change. A visible cell needs a cursor 8 pixels wide (a narrower one is
// transparent throughout), so the probe's other seven cells, transparent,
// reach away from the box: left of a probe at or left of the box's left
// edge, right of any other.
#include <gtest/gtest.h>

#include "raster/line_params.h"
#include "tests/unit/cursor_panel.h"

using namespace cursortest;

namespace {

constexpr uint16_t mixNop = 0x0B0B;      // R2_NOP for both style bits
constexpr uint16_t mixCopyPen = 0x0D0D;  // R2_COPYPEN
constexpr uint16_t mixInvalid = 0x0000;  // no raster operation: the line stops at its first pixel

class LineGate : public Panel {
protected:
    LineParams Line(int32_t x, int32_t y, int32_t count, int32_t majorDelta, int32_t minorDelta, int32_t octant,
                    uint16_t mix) const {
        LineParams line{};
        line.xStart = x;
        line.yStart = y;
        line.pixelCount = count;
        line.majorDelta = majorDelta;
        line.minorDelta = minorDelta;
        line.errorTerm = -majorDelta;
        line.octant = octant;
        line.dest = engine->primarySurface;
        line.mix = mix;
        line.solidColor = 0x1234;
        return line;
    }

    // The original frame with columns left to right - 1 of row y in the
    // lines' colour, 0x1234, its low byte first.
    std::vector<uint8_t> WithRow(int32_t left, int32_t right, int32_t y) const {
        std::vector<uint8_t> frame = original;
        for (int32_t x = left; x < right; ++x) {
            frame[y * frameStride + x * 2] = 0x34;
            frame[y * frameStride + x * 2 + 1] = 0x12;
        }
        return frame;
    }

    // True when drawing the line took the probe cursor at (px, py) off.
    bool LineErasesCursorAt(const LineParams& line, int32_t px, int32_t py, HRESULT expected = S_OK,
                            bool reachesLeft = false) {
        CursorImage probe = CursorImage::Uniform(8, 1, 1, 0);
        const int32_t visible = reachesLeft ? 7 : 0;
        probe.andBits[visible] = 0;
        probe.xorBits[visible] = 1;
        EXPECT_EQ(Shape(probe, visible, 0), S_OK);
        EXPECT_EQ(engine->MoveCursor(px, py), S_OK);
        uint8_t* const pixel = screen + py * frameStride + px * 2;
        const uint8_t drawn = pixel[0];
        EXPECT_EQ(drawn, 0xFF);
        pixel[0] = uint8_t(drawn ^ 0x5A);
        EXPECT_EQ(CursorAwareLine(engine, &line), expected);
        EXPECT_EQ(engine->cursorRemoved, 0u);
        EXPECT_EQ(engine->cursorShown, 1u);
        const bool erased = pixel[0] == drawn;
        EXPECT_EQ(engine->MoveCursor(-1, -1), S_OK);
        return erased;
    }
};

struct BoxCase {
    int32_t x, y, count, majorDelta, minorDelta, octant;
    RECTL box;
};
std::ostream& operator<<(std::ostream& out, const BoxCase& c) {
    return out << "octant " << c.octant << " from (" << c.x << ", " << c.y << "), N " << c.count << ", box (" << c.box.left
               << ", " << c.box.top << ")-(" << c.box.right << ", " << c.box.bottom << ")";
}

class LineBox : public LineGate, public ::testing::WithParamInterface<BoxCase> {};

// Each edge of the box is pinned by a probe just inside and one just outside.
TEST_P(LineBox, ErasesExactlyInsideTheBoundingBox) {
    const BoxCase& c = GetParam();
    const LineParams line = Line(c.x, c.y, c.count, c.majorDelta, c.minorDelta, c.octant, mixNop);
    const RECTL& b = c.box;
    struct Probe {
        int32_t x, y;
        bool inside;
    };
    const Probe probes[] = {
        {b.left, b.top, true},           {b.right - 1, b.bottom - 1, true}, {b.left, b.bottom - 1, true},
        {b.right - 1, b.top, true},      {b.left - 1, b.top, false},        {b.right, b.bottom - 1, false},
        {b.left, b.top - 1, false},      {b.right - 1, b.bottom, false},
    };
    for (const Probe& p : probes) {
        EXPECT_EQ(LineErasesCursorAt(line, p.x, p.y, S_OK, p.x <= b.left), p.inside)
            << "probe at (" << p.x << "," << p.y << ")";
    }
    EXPECT_TRUE(SameFrame(screen, original));
}

// X = 100, Y = 100, N = 5, m = 5 x 2 / 5 + 2 = 4.
INSTANTIATE_TEST_SUITE_P(
    Octants, LineBox,
    ::testing::Values(BoxCase{100, 100, 5, 5, 2, 0, RECTL{100, 100, 106, 104}},
                      BoxCase{100, 100, 5, 5, 2, 1, RECTL{100, 100, 104, 106}},
                      BoxCase{100, 100, 5, 5, 2, 2, RECTL{97, 100, 101, 106}},
                      BoxCase{100, 100, 5, 5, 2, 3, RECTL{95, 100, 101, 104}},
                      BoxCase{100, 100, 5, 5, 2, 4, RECTL{95, 97, 101, 101}},
                      BoxCase{100, 100, 5, 5, 2, 5, RECTL{97, 95, 101, 101}},
                      BoxCase{100, 100, 5, 5, 2, 6, RECTL{100, 95, 104, 101}},
                      BoxCase{100, 100, 5, 5, 2, 7, RECTL{100, 97, 106, 101}},
                      // A horizontal line of 5 pixels: one row, m = 1.
                      BoxCase{100, 50, 5, 5, 0, 0, RECTL{100, 50, 106, 51}},
                      // A vertical one going up.
                      BoxCase{40, 60, 7, 7, 0, 5, RECTL{40, 53, 41, 61}}),
    [](const ::testing::TestParamInfo<BoxCase>& info) {
        return "Octant" + std::to_string(info.param.octant) + (info.param.minorDelta == 0 ? "Straight" : "Sloped") +
               "_" + std::to_string(info.index);
    });

// A long line whose N x minorDelta does not fit in 32 bits: its box still
// reaches as far across as the line does.
TEST_F(LineGate, LongLineMinorExtentComputedWide) {
    // N = 65536, minorDelta = majorDelta = 65536: m = 65538, box right =
    // 100 + 65538. In 32 bits the product would wrap to 0 and m to 2.
    const LineParams line = Line(100, 0, 65536, 65536, 65536, 1, mixInvalid);
    EXPECT_TRUE(LineErasesCursorAt(line, 200, 10, E_INVALIDARG));
    EXPECT_FALSE(LineErasesCursorAt(line, 99, 10, E_INVALIDARG, true));
    // N = 60000, minorDelta = 40000, majorDelta = 60000: m = 40002. In 32
    // bits the product would turn negative, and so would m.
    const LineParams slope = Line(10, 5, 60000, 60000, 40000, 0, mixInvalid);
    EXPECT_TRUE(LineErasesCursorAt(slope, 300, 230, E_INVALIDARG));
    EXPECT_TRUE(SameFrame(screen, original));
}

// Octants outside 0..7 are refused without drawing or touching the cursor.
TEST_F(LineGate, InvalidOctantRefused) {
    for (const int32_t octant : {8, -1, 100}) {
        SCOPED_TRACE(octant);
        const LineParams line = Line(100, 100, 5, 5, 0, octant, mixCopyPen);
        EXPECT_FALSE(LineErasesCursorAt(line, 100, 100, E_INVALIDARG));
        EXPECT_TRUE(SameFrame(screen, original));
    }
}

// A line drawn across the shown cursor: the cursor stays on top, and its
// fresh save-under holds the line, which shows once the cursor is hidden.
TEST_F(LineGate, LineAcrossTheCursorKeepsItIntact) {
    const CursorImage c = CursorImage::Mixed(16, 16);
    ASSERT_EQ(Shape(c, 0, 0), S_OK);
    ASSERT_EQ(engine->MoveCursor(100, 100), S_OK);
    const LineParams line = Line(95, 105, 30, 30, 0, 0, mixCopyPen);
    ASSERT_EQ(CursorAwareLine(engine, &line), S_OK);

    const std::vector<uint8_t> drawn = WithRow(95, 125, 105);
    EXPECT_EQ(engine->cursorShown, 1u);
    EXPECT_EQ(engine->cursorRemoved, 0u);
    EXPECT_TRUE(SameFrame(screen, WithCursor(drawn, c, 100, 100)));
    ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
    EXPECT_TRUE(SameFrame(screen, drawn));
}

// A line far from the cursor leaves it on the screen throughout.
TEST_F(LineGate, LineAwayFromTheCursorLeavesIt) {
    const CursorImage c = CursorImage::Mixed(16, 16);
    ASSERT_EQ(Shape(c, 0, 0), S_OK);
    ASSERT_EQ(engine->MoveCursor(100, 100), S_OK);
    const LineParams line = Line(10, 10, 30, 30, 0, 0, mixCopyPen);
    ASSERT_EQ(CursorAwareLine(engine, &line), S_OK);
    const std::vector<uint8_t> drawn = WithRow(10, 40, 10);
    EXPECT_TRUE(SameFrame(screen, WithCursor(drawn, c, 100, 100)));
}

}  // namespace
