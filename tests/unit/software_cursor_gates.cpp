// The blit gates: BeginBlit takes the cursor off only when the whole
// operation's rectangle on the screen meets it, EndBlit puts it back.
#include <gtest/gtest.h>

#include <optional>

#include "engine/blt_params.h"
#include "raster/generic_blit.h"
#include "tests/unit/cursor_panel.h"

using namespace cursortest;

namespace {

// The cursor lies at (100, 100)-(116, 116).
constexpr RECTL cursorAt{100, 100, 116, 116};

enum class Operand { Screen, Bitmap };

struct GateCase {
    const char* name;
    Operand dest;
    std::optional<RECTL> destRect;  // nullopt: no rectangle
    Operand source;
    std::optional<RECTL> sourceRect;
    bool erases;
};

std::ostream& operator<<(std::ostream& out, const GateCase& c) { return out << c.name; }

// A mixed 16 x 16 cursor shown at cursorAt, and a bitmap that is not the
// screen.
class CursorShown : public Panel {
protected:
    void SetUp() override {
        Panel::SetUp();
        cursor = CursorImage::Mixed(16, 16);
        ASSERT_EQ(Shape(cursor, 0, 0), S_OK);
        ASSERT_EQ(engine->MoveCursor(cursorAt.left, cursorAt.top), S_OK);
        withCursor = WithCursor(original, cursor, cursorAt.left, cursorAt.top);
        ASSERT_TRUE(SameFrame(screen, withCursor));
        bitmap = std::make_unique<EngineSurface>(320, 240, Format16Bpp);
        ASSERT_NE(bitmap->Bits(), nullptr);
    }

    EngineSurface* Surface(Operand o) { return o == Operand::Screen ? engine->primarySurface : bitmap.get(); }

    CursorImage cursor;
    std::vector<uint8_t> withCursor;
    std::unique_ptr<EngineSurface> bitmap;
};

class BlitGate : public CursorShown, public ::testing::WithParamInterface<GateCase> {};

TEST_P(BlitGate, ErasesOnlyWhenTheOperationMeetsTheCursor) {
    const GateCase& c = GetParam();
    RECTL destRect = c.destRect.value_or(RECTL{});
    RECTL sourceRect = c.sourceRect.value_or(RECTL{});
    BltParams params{};
    params.dest = Surface(c.dest);
    params.source = Surface(c.source);
    params.destRect = c.destRect ? &destRect : nullptr;
    params.sourceRect = c.sourceRect ? &sourceRect : nullptr;
    params.rop4 = 0xCCCC;

    ASSERT_EQ(engine->BeginBlit(&params), S_OK);
    EXPECT_NE(params.blitFunction, nullptr);
    EXPECT_EQ(engine->cursorRemoved, c.erases ? 1u : 0u);
    EXPECT_EQ(engine->cursorShown, c.erases ? 0u : 1u);
    EXPECT_TRUE(SameFrame(screen, c.erases ? original : withCursor));

    // While removed, nothing draws the cursor into the operation.
    engine->DrawCursor();
    EXPECT_TRUE(SameFrame(screen, c.erases ? original : withCursor));

    ASSERT_EQ(engine->EndBlit(&params), S_OK);
    EXPECT_EQ(engine->cursorRemoved, 0u);
    EXPECT_EQ(engine->cursorShown, 1u);
    EXPECT_TRUE(SameFrame(screen, withCursor));
    ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
    EXPECT_TRUE(SameFrame(screen, original));
}

constexpr Operand S = Operand::Screen;
constexpr Operand B = Operand::Bitmap;

INSTANTIATE_TEST_SUITE_P(
    Rectangles, BlitGate,
    ::testing::Values(
        GateCase{"Inside", S, RECTL{104, 104, 108, 108}, B, RECTL{0, 0, 4, 4}, true},
        GateCase{"Covering", S, RECTL{0, 0, 320, 240}, B, RECTL{0, 0, 320, 240}, true},
        GateCase{"FarAway", S, RECTL{0, 0, 50, 50}, B, RECTL{100, 100, 150, 150}, false},
        GateCase{"TouchesLeftEdge", S, RECTL{90, 100, 100, 116}, B, RECTL{0, 0, 10, 16}, false},
        GateCase{"OverlapsLeftColumn", S, RECTL{90, 100, 101, 116}, B, RECTL{0, 0, 11, 16}, true},
        GateCase{"TouchesRightEdge", S, RECTL{116, 100, 130, 116}, B, RECTL{0, 0, 14, 16}, false},
        GateCase{"OverlapsRightColumn", S, RECTL{115, 100, 130, 116}, B, RECTL{0, 0, 15, 16}, true},
        GateCase{"TouchesTopEdge", S, RECTL{100, 90, 116, 100}, B, RECTL{0, 0, 16, 10}, false},
        GateCase{"OverlapsTopRow", S, RECTL{100, 90, 116, 101}, B, RECTL{0, 0, 16, 11}, true},
        GateCase{"TouchesBottomEdge", S, RECTL{100, 116, 116, 130}, B, RECTL{0, 0, 16, 14}, false},
        GateCase{"OverlapsBottomRow", S, RECTL{100, 115, 116, 130}, B, RECTL{0, 0, 16, 15}, true},
        GateCase{"TouchesCorner", S, RECTL{116, 116, 130, 130}, B, RECTL{0, 0, 14, 14}, false},
        // An inverted rectangle (a mirrored stretch) covers the pixels of its
        // normalised form: one around the cursor takes it off.
        GateCase{"InvertedInside", S, RECTL{110, 110, 105, 105}, B, RECTL{0, 0, 5, 5}, true},
        GateCase{"InvertedAround", S, RECTL{130, 130, 90, 90}, B, RECTL{0, 0, 40, 40}, true},
        GateCase{"InvertedElsewhere", S, RECTL{60, 60, 20, 20}, B, RECTL{0, 0, 40, 40}, false},
        GateCase{"EmptyInside", S, RECTL{105, 105, 105, 105}, B, RECTL{0, 0, 0, 0}, true},
        GateCase{"NoDestRect", S, std::nullopt, B, std::nullopt, true},
        GateCase{"DestBitmapMeeting", B, RECTL{100, 100, 116, 116}, B, RECTL{0, 0, 16, 16}, false},
        GateCase{"DestBitmapNoRect", B, std::nullopt, B, std::nullopt, false},
        // A blit from the screen whose source meets the cursor takes it off,
        // so the copy does not contain it.
        GateCase{"SourceMeeting", B, RECTL{100, 100, 116, 116}, S, RECTL{110, 110, 120, 120}, true},
        GateCase{"SourceNotMeeting", B, RECTL{100, 100, 116, 116}, S, RECTL{0, 0, 16, 16}, false},
        GateCase{"SourceNoRect", B, RECTL{0, 0, 16, 16}, S, std::nullopt, true},
        GateCase{"ScreenToScreenSourceMeets", S, RECTL{0, 0, 16, 16}, S, RECTL{100, 100, 116, 116}, true},
        GateCase{"ScreenToScreenBothMeet", S, RECTL{108, 108, 124, 124}, S, RECTL{100, 100, 116, 116}, true},
        GateCase{"ScreenToScreenNeither", S, RECTL{0, 0, 16, 16}, S, RECTL{200, 200, 216, 216}, false}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

using BlitGateState = CursorShown;

// A hidden or disabled cursor is left alone, whatever the rectangle.
TEST_F(BlitGateState, HiddenOrDisabledCursorIsNotTouched) {
    BltParams params{};
    params.dest = engine->primarySurface;
    params.rop4 = 0xCCCC;  // no rectangle: would always meet a shown cursor

    ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
    ASSERT_EQ(engine->BeginBlit(&params), S_OK);
    EXPECT_EQ(engine->cursorRemoved, 0u);
    ASSERT_EQ(engine->EndBlit(&params), S_OK);
    EXPECT_EQ(engine->cursorShown, 0u);
    EXPECT_TRUE(SameFrame(screen, original));

    ASSERT_EQ(engine->SetCursorShape(nullptr, nullptr, 0, 0, 0, 0), S_OK);
    ASSERT_EQ(engine->MoveCursor(100, 100), S_OK);
    ASSERT_EQ(engine->BeginBlit(&params), S_OK);
    EXPECT_EQ(engine->cursorRemoved, 0u);
    ASSERT_EQ(engine->EndBlit(&params), S_OK);
    EXPECT_EQ(engine->cursorShown, 0u);
    EXPECT_TRUE(SameFrame(screen, original));
}

// BeginBlit installs the default blit before the selection steps, which find
// nothing for a 4-bit destination.
TEST_F(BlitGateState, InstallsDefaultBlit) {
    EngineSurface target(16, 16, Format4Bpp);
    ASSERT_NE(target.Bits(), nullptr);
    RECTL rect{0, 0, 16, 16};
    BltParams params{};
    params.dest = &target;
    params.destRect = &rect;
    params.rop4 = 0xCCCC;
    params.source = engine->primarySurface;
    params.sourceRect = &rect;
    ASSERT_EQ(engine->BeginBlit(&params), S_OK);
    EXPECT_EQ(params.blitFunction, &DefaultBlit);
    ASSERT_EQ(engine->EndBlit(&params), S_OK);
}

// The redraw after an operation saves what the operation drew: hiding the
// cursor afterwards shows the operation's pixels, not the old ones.
TEST_F(BlitGateState, RedrawSavesWhatTheOperationDrew) {
    RECTL rect{104, 104, 108, 108};
    BltParams params{};
    params.dest = engine->primarySurface;
    params.destRect = &rect;
    params.rop4 = 0xCCCC;
    ASSERT_EQ(engine->BeginBlit(&params), S_OK);
    ASSERT_EQ(engine->cursorRemoved, 1u);
    std::vector<uint8_t> drawn = original;
    for (int32_t y = 104; y < 108; ++y) {
        for (int32_t x = 104; x < 108; ++x) {
            screen[y * frameStride + x * 2] = 0x34;
            screen[y * frameStride + x * 2 + 1] = 0x12;
            drawn[y * frameStride + x * 2] = 0x34;
            drawn[y * frameStride + x * 2 + 1] = 0x12;
        }
    }
    ASSERT_EQ(engine->EndBlit(&params), S_OK);
    EXPECT_TRUE(SameFrame(screen, WithCursor(drawn, cursor, cursorAt.left, cursorAt.top)));
    ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
    EXPECT_TRUE(SameFrame(screen, drawn));
}

}  // namespace

// The rectangle test itself compares rectangles as given; the gate hands it
// the normalised area of the operation.
TEST_F(CursorShown, RectangleTestTakesRectanglesAsGivenAndTheGateNormalises) {
    const RECTL around{130, 130, 90, 90};
    EXPECT_FALSE(engine->MeetsCursor(around));
    const RECTL area = engine->OperationArea(&around);
    EXPECT_EQ(area.left, 90);
    EXPECT_EQ(area.top, 90);
    EXPECT_EQ(area.right, 130);
    EXPECT_EQ(area.bottom, 130);
    EXPECT_TRUE(engine->MeetsCursor(area));
    const RECTL none = engine->OperationArea(nullptr);
    EXPECT_EQ(none.left, cursorAt.left);
    EXPECT_EQ(none.bottom, cursorAt.bottom);
}
