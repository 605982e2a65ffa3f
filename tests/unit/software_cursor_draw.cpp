// Drawing, erasing and shaping the software cursor in the panel's frame buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/unit/cursor_panel.h"

using namespace cursortest;

namespace {

using CursorDraw = Panel;

TEST_F(CursorDraw, StartsDisabledAndHidden) {
    EXPECT_EQ(engine->cursorDisabled, 1u);
    EXPECT_EQ(engine->cursorShown, 0u);
    EXPECT_EQ(engine->cursorRemoved, 0u);
    EXPECT_EQ(engine->saveUnder, nullptr);
    EXPECT_EQ(engine->andMask, nullptr);
    EXPECT_EQ(engine->xorMask, nullptr);
}

// Only the 10 x 10 pixels of a 32 x 32 cursor that lie on the screen are
// saved and drawn; moving away restores exactly those bytes.
TEST_F(CursorDraw, BottomRightCornerDrawsOnlyVisiblePixels) {
    const CursorImage c = CursorImage::Uniform(32, 32, 0, 1);  // every covered pixel all ones
    ASSERT_EQ(Shape(c, 0, 0), S_OK);
    ASSERT_EQ(engine->MoveCursor(310, 230), S_OK);

    std::vector<uint8_t> expected = original;
    for (int32_t y = 230; y < 240; ++y) {
        for (int32_t x = 310; x < 320; ++x) {
            expected[y * frameStride + x * 2] = 0xFF;
            expected[y * frameStride + x * 2 + 1] = 0xFF;
        }
    }
    EXPECT_TRUE(SameFrame(screen, expected));
    EXPECT_TRUE(BeyondFrameUntouched());
    EXPECT_EQ(engine->cursorShown, 1u);
    // The save-under holds the original bytes of the visible cells.
    for (int32_t i = 0; i < 10; ++i) {
        for (int32_t j = 0; j < 10; ++j) {
            const size_t cell = size_t(i) * 32 + j;
            const size_t at = size_t(230 + i) * frameStride + size_t(310 + j) * 2;
            ASSERT_EQ(engine->saveUnder[cell * 2], original[at]) << i << "," << j;
            ASSERT_EQ(engine->saveUnder[cell * 2 + 1], original[at + 1]) << i << "," << j;
        }
    }

    ASSERT_EQ(engine->MoveCursor(100, 100), S_OK);
    EXPECT_TRUE(SameFrame(screen, WithCursor(original, c, 100, 100)));
    ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
    EXPECT_TRUE(SameFrame(screen, original));
    EXPECT_TRUE(BeyondFrameUntouched());
}

// Every combination of AND and XOR bits on every bit of the screen bytes:
// keep, clear, set and invert.
TEST_F(CursorDraw, AndXorCombinationsOnPixelBytes) {
    const CursorImage c = CursorImage::Mixed(24, 8);
    ASSERT_EQ(Shape(c, 0, 0), S_OK);
    ASSERT_EQ(engine->MoveCursor(40, 60), S_OK);
    EXPECT_TRUE(SameFrame(screen, WithCursor(original, c, 40, 60)));

    // Spot checks that do not rely on the model.
    auto pixel = [&](const std::vector<uint8_t>& f, int x, int y) { return f[y * frameStride + x * 2] | f[y * frameStride + x * 2 + 1] << 8; };
    const std::vector<uint8_t> now = Frame();
    EXPECT_EQ(pixel(now, 40, 60), 0x0000);                    // AND 0, XOR 0
    EXPECT_EQ(pixel(now, 41, 60), pixel(original, 41, 60));   // AND 1, XOR 0
    EXPECT_EQ(pixel(now, 42, 60), 0xFFFF);                    // AND 0, XOR 1
    EXPECT_EQ(pixel(now, 43, 60), pixel(original, 43, 60) ^ 0xFFFF);  // AND 1, XOR 1

    ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
    EXPECT_TRUE(SameFrame(screen, original));
}

struct Position {
    int32_t x, y;
};
std::ostream& operator<<(std::ostream& out, const Position& p) { return out << '(' << p.x << ", " << p.y << ')'; }

class CursorAtEdge : public Panel, public ::testing::WithParamInterface<Position> {};

// A 16 x 16 cursor with hot spot (3, 2) at and beyond every edge: only its
// on-screen pixels change, and hiding it gives back the frame byte for byte.
TEST_P(CursorAtEdge, SaveUnderRestoresEveryByte) {
    const Position p = GetParam();
    const CursorImage c = CursorImage::Mixed(16, 16);
    ASSERT_EQ(Shape(c, 3, 2), S_OK);
    ASSERT_EQ(engine->MoveCursor(p.x, p.y), S_OK);
    EXPECT_EQ(engine->cursorRect.left, p.x - 3);
    EXPECT_EQ(engine->cursorRect.top, p.y - 2);
    EXPECT_EQ(engine->cursorRect.right, p.x - 3 + 16);
    EXPECT_EQ(engine->cursorRect.bottom, p.y - 2 + 16);
    EXPECT_EQ(engine->cursorShown, 1u);
    EXPECT_TRUE(SameFrame(screen, WithCursor(original, c, p.x - 3, p.y - 2)));
    EXPECT_TRUE(BeyondFrameUntouched());

    ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
    EXPECT_EQ(engine->cursorShown, 0u);
    EXPECT_TRUE(SameFrame(screen, original));
    EXPECT_TRUE(BeyondFrameUntouched());
}

INSTANTIATE_TEST_SUITE_P(Positions, CursorAtEdge,
                         ::testing::Values(Position{0, 0}, Position{3, 2}, Position{-5, -5}, Position{-1, 5},
                                           Position{5, -1}, Position{-12, 100}, Position{-13, 100},
                                           Position{-20, -20}, Position{319, 239}, Position{316, 100},
                                           Position{322, 100}, Position{323, 100}, Position{100, 237},
                                           Position{100, 241}, Position{100, 242}, Position{100, -13},
                                           Position{100, -14}, Position{400, 300}, Position{-2, -2},
                                           Position{160, 120}),
                         [](const ::testing::TestParamInfo<Position>& info) {
                             auto part = [](int32_t v) { return (v < 0 ? "m" : "") + std::to_string(v < 0 ? -int64_t(v) : v); };
                             return "At_" + part(info.param.x) + "_" + part(info.param.y);
                         });

// (-1, -1) hides the cursor; (-1, 5) is a real position.
TEST_F(CursorDraw, MinusOneMinusOneHidesAndMinusOneFiveIsAPosition) {
    const CursorImage c = CursorImage::Uniform(16, 8, 0, 1);
    ASSERT_EQ(Shape(c, 0, 0), S_OK);
    ASSERT_EQ(engine->MoveCursor(50, 50), S_OK);
    ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
    EXPECT_TRUE(SameFrame(screen, original));
    EXPECT_EQ(engine->cursorShown, 0u);

    ASSERT_EQ(engine->MoveCursor(-1, 5), S_OK);
    EXPECT_EQ(engine->cursorShown, 1u);
    EXPECT_EQ(engine->cursorRect.left, -1);
    EXPECT_EQ(engine->cursorRect.top, 5);
    EXPECT_TRUE(SameFrame(screen, WithCursor(original, c, -1, 5)));
    EXPECT_NE(Frame(), original);
}

// Widths that are not a multiple of 8: columns past the last whole mask byte
// are transparent, whatever the mask's spare bits hold.
TEST_F(CursorDraw, ColumnsPastTheLastWholeMaskByteAreTransparent) {
    for (const int32_t width : {1, 7, 12, 15}) {
        SCOPED_TRACE(width);
        const CursorImage c = CursorImage::Uniform(width, 3, 0, 1);  // spare bits say "all ones"
        ASSERT_EQ(Shape(c, 0, 0), S_OK);
        for (int32_t k = 0; k < width * 3; ++k) {
            const bool masked = k % width < width / 8 * 8;
            ASSERT_EQ(engine->andMask[k], masked ? 0x00 : 0xFF) << k;
            ASSERT_EQ(engine->xorMask[k], masked ? 0xFF : 0x00) << k;
        }
        ASSERT_EQ(engine->MoveCursor(30, 30), S_OK);
        std::vector<uint8_t> expected = original;
        for (int32_t i = 0; i < 3; ++i) {
            for (int32_t j = 0; j < width / 8 * 8; ++j) {
                expected[(30 + i) * frameStride + (30 + j) * 2] = 0xFF;
                expected[(30 + i) * frameStride + (30 + j) * 2 + 1] = 0xFF;
            }
        }
        EXPECT_TRUE(SameFrame(screen, expected));
        ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
        EXPECT_TRUE(SameFrame(screen, original));
    }
}

// A null shape disables the cursor: it comes off the screen, its buffers go,
// and later moves draw nothing.
TEST_F(CursorDraw, NullShapeDisables) {
    const CursorImage c = CursorImage::Uniform(16, 16, 0, 1);
    ASSERT_EQ(Shape(c, 0, 0), S_OK);
    ASSERT_EQ(engine->MoveCursor(20, 20), S_OK);
    ASSERT_NE(Frame(), original);

    EXPECT_EQ(engine->SetCursorShape(nullptr, nullptr, 0, 0, 0, 0), S_OK);
    EXPECT_EQ(engine->cursorDisabled, 1u);
    EXPECT_EQ(engine->cursorShown, 0u);
    EXPECT_EQ(engine->saveUnder, nullptr);
    EXPECT_EQ(engine->andMask, nullptr);
    EXPECT_EQ(engine->xorMask, nullptr);
    EXPECT_TRUE(SameFrame(screen, original));

    EXPECT_EQ(engine->MoveCursor(40, 40), S_OK);
    EXPECT_EQ(engine->cursorShown, 0u);
    EXPECT_TRUE(SameFrame(screen, original));
}

// A new shape takes the old image off and is not drawn until the next move;
// the rectangle keeps its old value until then.
TEST_F(CursorDraw, NewShapeWaitsForMoveCursor) {
    const CursorImage first = CursorImage::Uniform(16, 16, 0, 1);
    ASSERT_EQ(Shape(first, 0, 0), S_OK);
    ASSERT_EQ(engine->MoveCursor(20, 20), S_OK);

    const CursorImage second = CursorImage::Mixed(8, 24);
    ASSERT_EQ(Shape(second, 1, 1), S_OK);
    EXPECT_EQ(engine->cursorShown, 0u);
    EXPECT_EQ(engine->cursorDisabled, 0u);
    EXPECT_EQ(engine->cursorRect.left, 20);
    EXPECT_EQ(engine->cursorRect.right, 36);
    EXPECT_TRUE(SameFrame(screen, original));

    ASSERT_EQ(engine->MoveCursor(60, 70), S_OK);
    EXPECT_TRUE(SameFrame(screen, WithCursor(original, second, 59, 69)));
}

struct BadSize {
    int32_t width, height;
};
std::ostream& operator<<(std::ostream& out, const BadSize& b) { return out << b.width << " x " << b.height; }

class CursorBadSize : public Panel, public ::testing::WithParamInterface<BadSize> {};

// Sizes that are negative or whose byte counts overflow: the old shape comes
// off, no buffer is left, the cursor is disabled and nothing is drawn later.
TEST_P(CursorBadSize, RefusedWithOutOfMemoryAndDisabled) {
    const CursorImage c = CursorImage::Uniform(16, 16, 0, 1);
    ASSERT_EQ(Shape(c, 0, 0), S_OK);
    ASSERT_EQ(engine->MoveCursor(20, 20), S_OK);

    // The mask surface is a small one: nothing may be read from it.
    const auto mask = MaskSurface(CursorImage::Uniform(8, 1, 0, 1));
    EXPECT_EQ(engine->SetCursorShape(mask.get(), nullptr, 0, 0, GetParam().width, GetParam().height),
              E_OUTOFMEMORY);
    EXPECT_EQ(engine->cursorDisabled, 1u);
    EXPECT_EQ(engine->cursorShown, 0u);
    EXPECT_EQ(engine->saveUnder, nullptr);
    EXPECT_EQ(engine->andMask, nullptr);
    EXPECT_EQ(engine->xorMask, nullptr);
    EXPECT_TRUE(SameFrame(screen, original));

    EXPECT_EQ(engine->MoveCursor(40, 40), S_OK);
    EXPECT_EQ(engine->cursorShown, 0u);
    EXPECT_TRUE(SameFrame(screen, original));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CursorBadSize,
                         ::testing::Values(BadSize{-1, 16}, BadSize{16, -1}, BadSize{INT32_MIN, INT32_MIN},
                                           BadSize{65536, 65536},   // width x height is 2^32
                                           BadSize{46341, 46341},   // width x height just above 2^31
                                           BadSize{40000, 40000},   // width x height fits, x 2 bytes does not
                                           BadSize{INT32_MAX, 2}),
                         [](const ::testing::TestParamInfo<BadSize>& info) {
                             auto part = [](int32_t v) { return (v < 0 ? "m" : "") + std::to_string(v < 0 ? -int64_t(v) : v); };
                             return part(info.param.width) + "x" + part(info.param.height);
                         });

// Screens of other depths: byte 0 below 9 bits per pixel, bytes 0 and 1 up
// to 16, bytes 0 to 2 above; a fourth byte is never touched. The engine's
// screen is swapped for a surface of that depth for the duration.
class CursorOnDepth : public Panel, public ::testing::WithParamInterface<std::pair<PixelFormat, int32_t>> {
protected:
    void TearDown() override {
        if (engine && panelSurface) {
            engine->SetCursorShape(nullptr, nullptr, 0, 0, 0, 0);
            engine->primarySurface = panelSurface;
            engine->frameBitsPerPixel = 16;
            engine->screenWidth = screenW;
            engine->screenHeight = screenH;
        }
        Panel::TearDown();
    }
    EngineSurface* panelSurface = nullptr;
    std::unique_ptr<EngineSurface> depthSurface;
};

TEST_P(CursorOnDepth, TouchesAtMostThreeBytesPerPixel) {
    const auto [format, bits] = GetParam();
    depthSurface = std::make_unique<EngineSurface>(40, 20, format);
    EngineSurface& surface = *depthSurface;
    ASSERT_NE(surface.Bits(), nullptr);
    const size_t size = size_t(surface.Stride()) * 20;
    for (size_t k = 0; k < size; ++k) surface.Bits()[k] = uint8_t(k * 7 + 3);
    const std::vector<uint8_t> before(surface.Bits(), surface.Bits() + size);
    panelSurface = engine->primarySurface;
    engine->primarySurface = &surface;
    engine->frameBitsPerPixel = bits;
    engine->screenWidth = 40;
    engine->screenHeight = 20;

    const CursorImage c = CursorImage::Mixed(16, 8);
    ASSERT_EQ(Shape(c, 0, 0), S_OK);
    ASSERT_EQ(engine->MoveCursor(30, 15), S_OK);
    EXPECT_TRUE(SameFrame(surface.Bits(), WithCursor(before, c, 30, 15, bits, surface.Stride(), 40, 20),
                          surface.Stride(), 1));
    if (bits == 32) {
        for (int32_t x = 30; x < 40; ++x) {
            const size_t at = size_t(15) * surface.Stride() + size_t(x) * 4 + 3;
            ASSERT_EQ(surface.Bits()[at], before[at]) << x;
        }
    }
    ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
    EXPECT_TRUE(SameFrame(surface.Bits(), before, surface.Stride(), 1));
    EXPECT_TRUE(SameFrame(screen, original));
}

INSTANTIATE_TEST_SUITE_P(Depths, CursorOnDepth,
                         ::testing::Values(std::pair{Format8Bpp, 8}, std::pair{Format16Bpp, 16},
                                           std::pair{Format24Bpp, 24}, std::pair{Format32Bpp, 32}),
                         [](const auto& info) { return std::to_string(info.param.second) + "bpp"; });

}  // namespace
