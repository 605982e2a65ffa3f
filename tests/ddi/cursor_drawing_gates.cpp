// Drawing through the entry points with the pointer on the panel: every
// operation gives exactly the pixels it gives without a pointer, the pointer
// stays intact on top, and copies from the panel never contain it.
//
// Each case is drawn twice from the same starting picture: once with the
// pointer shown and then hidden, once with no pointer at all.
#include <gtest/gtest.h>

#include <functional>

#include "tests/ddi/pointer_panel.h"

using namespace pointertest;
using kdxhost::Bitmap;
using kdxhost::Brush;
using kdxhost::LineAttributes;
using kdxhost::Path;

namespace {

constexpr LONG pointerX = 100;
constexpr LONG pointerY = 100;

class CursorDrawingGates : public PointerPanel {
protected:
    void SetUp() override {
        PointerPanel::SetUp();
        mask = MaskBitmap(pointer);
    }

    // Draws with the pointer shown, checks the pointer is intact on top of
    // the result, hides it, and compares with the same drawing made without
    // a pointer. `read` gives what the drawing produced elsewhere (a bitmap
    // it copied into), compared the same way.
    void CheckAgainstDrawingWithoutPointer(const std::function<void()>& draw,
                                           const std::function<Picture()>& read = {}) {
        Paint(original);
        ASSERT_EQ(SetShape(mask.get(), 0, 0, pointerX, pointerY), SPS_ACCEPT_NOEXCLUDE);
        draw();
        const Picture withPointer = Panel();
        const Picture producedWithPointer = read ? read() : Picture{};
        display.DrvMovePointer(display.Screen(), -1, -1, nullptr);
        const Picture afterHiding = Panel();

        Paint(original);
        draw();
        const Picture reference = Panel();
        const Picture produced = read ? read() : Picture{};

        EXPECT_TRUE(PanelIs(reference)) << "hiding the pointer left a different panel";
        Paint(withPointer);
        EXPECT_TRUE(PanelIs(WithPointer(reference, pointer, pointerX, pointerY)))
            << "the pointer was not intact on top";
        Paint(afterHiding);
        EXPECT_TRUE(PanelIs(reference));
        EXPECT_EQ(producedWithPointer, produced) << "the copy differs from one made without a pointer";
    }

    static Picture BitmapPixels(const Bitmap& bitmap) {
        Picture picture;
        for (int32_t y = 0; y < bitmap.Height(); ++y) {
            for (int32_t x = 0; x < bitmap.Width(); ++x) picture.push_back(bitmap.Get(x, y));
        }
        return picture;
    }

    const PointerImage pointer{16, 16};
    std::unique_ptr<Bitmap> mask;
};

TEST_F(CursorDrawingGates, FillOverThePointer) {
    Brush brush(0x1234);
    RECTL rect{90, 95, 130, 108};
    CheckAgainstDrawingWithoutPointer([&] {
        EXPECT_TRUE(display.DrvBitBlt(display.Screen(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr,
                                      &brush, nullptr, 0xF0F0));
    });
    // The fill reached the pixels under the pointer.
    EXPECT_NE(Panel(), original);
}

TEST_F(CursorDrawingGates, FillAwayFromThePointer) {
    Brush brush(0x4321);
    RECTL rect{10, 10, 60, 40};
    CheckAgainstDrawingWithoutPointer([&] {
        EXPECT_TRUE(display.DrvBitBlt(display.Screen(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr,
                                      &brush, nullptr, 0xF0F0));
    });
}

// A copy from the panel whose source holds the pointer: the bitmap gets the
// pixels under it, not the pointer.
TEST_F(CursorDrawingGates, CopyFromThePanelLeavesThePointerOut) {
    Bitmap target(48, 40, BMF_16BPP);
    RECTL dest{0, 0, 48, 40};
    POINTL from{pointerX - 10, pointerY - 8};
    CheckAgainstDrawingWithoutPointer(
        [&] {
            target.Fill(0);
            EXPECT_TRUE(display.DrvBitBlt(&target, display.Screen(), nullptr, nullptr, nullptr, &dest, &from, nullptr,
                                          nullptr, nullptr, 0xCCCC));
        },
        [&] { return BitmapPixels(target); });
}

// A copy within the panel, from under the pointer to elsewhere, and onto it.
TEST_F(CursorDrawingGates, CopyWithinThePanel) {
    auto Copy = [&](RECTL dest, POINTL from) {
        return display.DrvBitBlt(display.Screen(), display.Screen(), nullptr, nullptr, nullptr, &dest, &from, nullptr,
                                 nullptr, nullptr, 0xCCCC);
    };
    RECTL away{200, 150, 240, 180};
    POINTL fromPointer{pointerX - 5, pointerY - 5};
    CheckAgainstDrawingWithoutPointer(
        [&] { EXPECT_TRUE(Copy(away, fromPointer)); });
    RECTL onto{pointerX - 8, pointerY - 8, pointerX + 24, pointerY + 24};
    POINTL fromAway{10, 10};
    CheckAgainstDrawingWithoutPointer(
        [&] { EXPECT_TRUE(Copy(onto, fromAway)); });
}

// Lines across, beside and away from the pointer.
TEST_F(CursorDrawingGates, LinesAroundThePointer) {
    struct Segment {
        LONG x0, y0, x1, y1;
    };
    for (const Segment s : {Segment{80, 105, 140, 105}, Segment{105, 60, 105, 150}, Segment{60, 60, 150, 140},
                            Segment{150, 90, 60, 118}, Segment{116, 90, 116, 130}, Segment{10, 10, 50, 20}}) {
        SCOPED_TRACE(::testing::Message() << "(" << s.x0 << "," << s.y0 << ")-(" << s.x1 << "," << s.y1 << ")");
        Brush brush(0xF81F);
        LineAttributes attributes;
        CheckAgainstDrawingWithoutPointer([&] {
            Path path;
            path.MoveToPixel(s.x0, s.y0).LineToPixel(s.x1, s.y1);
            EXPECT_TRUE(display.DrvStrokePath(display.Screen(), &path, nullptr, nullptr, &brush, nullptr, &attributes,
                                              0x0D0D));
        });
    }
}

// A filled triangle over the pointer: each span goes through the blit gates.
TEST_F(CursorDrawingGates, FilledPathOverThePointer) {
    Brush brush(0x07E0);
    CheckAgainstDrawingWithoutPointer([&] {
        Path path;
        path.MoveToPixel(80, 80).LineToPixel(140, 100).LineToPixel(95, 130).Close();
        EXPECT_TRUE(display.DrvFillPath(display.Screen(), &path, nullptr, &brush, nullptr, 0x0D0D, 0));
    });
    EXPECT_NE(Panel(), original);
}

}  // namespace

// A mirrored stretch onto the panel gives an inverted destination rectangle;
// one that covers the pointer takes it off like any other drawing, so the
// pointer's save-under never puts old pixels back over the stretch.
TEST_F(CursorDrawingGates, MirroredStretchOverThePointer) {
    Bitmap icon(8, 6, BMF_16BPP);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 8; ++x) icon.Set(x, y, 0x0841u * static_cast<uint32_t>(x + 8 * y + 1));
    }
    for (const RECTL mirrored : {RECTL{pointerX + 30, pointerY - 6, pointerX - 10, pointerY + 26},
                                 RECTL{pointerX - 10, pointerY + 26, pointerX + 30, pointerY - 6}}) {
        RECTL dest = mirrored;
        RECTL source{0, 0, 8, 6};
        CheckAgainstDrawingWithoutPointer([&] {
            dest = mirrored;
            EXPECT_TRUE(display.DrvAnyBlt(display.Screen(), &icon, nullptr, nullptr, nullptr, nullptr, &dest,
                                          &source, nullptr, nullptr, nullptr, 0xCCCC, 0, 0));
        });
    }
}
