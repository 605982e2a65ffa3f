// Seeded random sequences through the entry points: pointer shapes, moves
// and hides mixed with drawing that meets the pointer or passes it by
// (fills, inverting and copying blits within the panel and out of it,
// lines, filled paths, a mirrored stretch, a clipped fill). Each sequence
// runs twice from the same picture: once as it is, once without its pointer
// calls. After every step the panel must be the picture the drawing alone
// made, with the pointer on top where it is shown, and every copy out of the
// panel must hold what it holds without a pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <random>

#include "tests/ddi/pointer_panel.h"

using namespace pointertest;
using kdxhost::Bitmap;
using kdxhost::Brush;

namespace {

// A pointer image of any size: an AND and an XOR bit per pixel.
struct Shape {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> andBits, xorBits;
};

// Blocks of one kind each (keep, clear, set, invert), some images mostly
// transparent, some not at all.
Shape RandomShape(std::mt19937& random) {
    static constexpr int32_t widths[] = {8, 12, 16, 24, 32, 33, 40};
    Shape s;
    s.width = widths[random() % std::size(widths)];
    s.height = 1 + int32_t(random() % 36);
    const int32_t block = 1 + int32_t(random() % 6);
    const uint32_t keepShare = std::array<uint32_t, 4>{0, 40, 75, 95}[random() % 4];
    const int32_t across = (s.width + block - 1) / block;
    std::vector<uint8_t> kinds(size_t(across) * ((s.height + block - 1) / block));
    for (uint8_t& k : kinds) k = random() % 100 < keepShare ? 1 : std::array<uint8_t, 3>{0, 2, 3}[random() % 3];
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            const uint8_t kind = kinds[size_t(y / block) * across + x / block];
            s.andBits.push_back(kind & 1);
            s.xorBits.push_back(kind >> 1);
        }
    }
    return s;
}

std::unique_ptr<Bitmap> MaskOf(const Shape& s) {
    auto mask = std::make_unique<Bitmap>(s.width, 2 * s.height, BMF_1BPP);
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) {
            mask->Set(x, y, s.andBits[size_t(y) * s.width + x]);
            mask->Set(x, y + s.height, s.xorBits[size_t(y) * s.width + x]);
        }
    }
    return mask;
}

// The panel with the pointer's top-left corner at (left, top); columns past
// the last whole byte of a mask row are transparent.
Picture WithShape(Picture picture, const Shape& s, int64_t left, int64_t top) {
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width / 8 * 8; ++x) {
            const int64_t px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= panelWidth || py >= panelHeight) continue;
            uint32_t& pixel = picture[size_t(py) * panelWidth + size_t(px)];
            const uint32_t andBits = s.andBits[size_t(y) * s.width + x] ? 0xFFFFu : 0u;
            const uint32_t xorBits = s.xorBits[size_t(y) * s.width + x] ? 0xFFFFu : 0u;
            pixel = ((pixel & andBits) ^ xorBits) & 0xFFFF;
        }
    }
    return picture;
}

// One step of a sequence. Pointer steps are skipped in the run without a
// pointer.
struct Step {
    std::string name;
    bool pointer;
    std::function<void()> run;
};

class PointerSequences : public PointerPanel {
protected:
    // Where the pointer is as the subsystem asked for it: the shape, its hot
    // spot and position, and whether it is on the panel.
    struct Pointer {
        const Shape* shape = nullptr;
        int32_t hotX = 0, hotY = 0;
        int32_t x = 0, y = 0;
        bool shown = false;
    };

    std::vector<Step> Sequence(uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<Step> steps;
        LONG x = 160, y = 120;  // where drawing aims: about the pointer
        const auto near = [&](int32_t spread) { return int32_t(random() % (2 * spread + 1)) - spread; };
        for (int n = 0; n < 120; ++n) {
            const uint32_t what = random() % 100;
            if (what < 8) {
                shapes.push_back(RandomShape(random));
                masks.push_back(MaskOf(shapes.back()));
                const Shape* shape = &shapes.back();
                Bitmap* mask = masks.back().get();
                const LONG hotX = LONG(random() % shape->width), hotY = LONG(random() % shape->height);
                // 0 leaves the new shape off the panel until the next move.
                const LONG at[][2] = {{x, y}, {0, y}, {x, 0}, {-1, -1}, {-1, y}};
                const auto [sx, sy] = at[random() % 5];
                steps.push_back({"shape at " + std::to_string(sx) + ", " + std::to_string(sy), true,
                                 [this, shape, mask, hotX, hotY, sx = sx, sy = sy] {
                                     ASSERT_EQ(SetShape(mask, hotX, hotY, sx, sy), SPS_ACCEPT_NOEXCLUDE);
                                     pointer = Pointer{shape, hotX, hotY, pointer.x, pointer.y, false};
                                     if ((sx > 0 && sy > 0) || sx == -1 || sy == -1) Moved(sx, sy);
                                 }});
            } else if (what < 10) {
                steps.push_back({"no shape", true, [this] {
                                     ASSERT_EQ(SetShape(nullptr, 0, 0, 0, 0), SPS_ACCEPT_NOEXCLUDE);
                                     pointer = Pointer{};
                                 }});
            } else if (what < 55) {
                const uint32_t how = random() % 10;
                LONG mx = x, my = y;
                if (how < 5) {
                    mx += near(3);
                    my += near(3);
                } else if (how < 8) {
                    mx = LONG(random() % (panelWidth + 80)) - 40;
                    my = LONG(random() % (panelHeight + 80)) - 40;
                } else {
                    mx = -1;
                    my = how == 8 ? -1 : LONG(random() % panelHeight);
                }
                if (mx != -1 && my != -1) {
                    x = mx;
                    y = my;
                }
                steps.push_back({"move to " + std::to_string(mx) + ", " + std::to_string(my), true, [this, mx, my] {
                                     display.DrvMovePointer(display.Screen(), mx, my, nullptr);
                                     Moved(mx, my);
                                 }});
            } else {
                steps.push_back(Drawing(random, x, y));
            }
        }
        return steps;
    }

    void Moved(LONG x, LONG y) {
        pointer.shown = pointer.shape && !(x == -1 && y == -1);
        pointer.x = x;
        pointer.y = y;
    }

    // A drawing aimed at (x, y), where the pointer is or was.
    Step Drawing(std::mt19937& random, LONG x, LONG y) {
        const auto near = [&](int32_t spread) { return int32_t(random() % (2 * spread + 1)) - spread; };
        RECTL rect;
        rect.left = x + near(40);
        rect.top = y + near(40);
        rect.right = rect.left + 1 + LONG(random() % 48);
        rect.bottom = rect.top + 1 + LONG(random() % 48);
        const ULONG colour = random() & 0xFFFF;
        // A source must lie on the panel: the rectangle's corner, moved on.
        const POINTL corner{std::clamp(rect.left, LONG{0}, LONG(panelWidth) - (rect.right - rect.left)),
                            std::clamp(rect.top, LONG{0}, LONG(panelHeight) - (rect.bottom - rect.top))};
        const POINTL from{LONG(random() % (panelWidth - 48)), LONG(random() % (panelHeight - 48))};
        switch (random() % 8) {
            case 0:
                return {"fill", false, [this, rect, colour]() mutable {
                            Brush brush(colour);
                            EXPECT_TRUE(display.DrvBitBlt(display.Screen(), nullptr, nullptr, nullptr, nullptr, &rect,
                                                          nullptr, nullptr, &brush, nullptr, 0xF0F0));
                        }};
            case 1:
                return {"invert", false, [this, rect]() mutable {
                            EXPECT_TRUE(display.DrvBitBlt(display.Screen(), nullptr, nullptr, nullptr, nullptr, &rect,
                                                          nullptr, nullptr, nullptr, nullptr, 0x5555));
                        }};
            case 2:  // from elsewhere onto the pointer, or from under it to elsewhere
                return {"copy within the panel", false, [this, rect, from, corner, flip = random() % 2 == 0]() mutable {
                            RECTL dest = rect;
                            POINTL source = corner;
                            if (flip) {
                                source = from;
                            } else {
                                dest = RECTL{from.x, from.y, from.x + rect.right - rect.left,
                                             from.y + rect.bottom - rect.top};
                            }
                            EXPECT_TRUE(display.DrvBitBlt(display.Screen(), display.Screen(), nullptr, nullptr,
                                                          nullptr, &dest, &source, nullptr, nullptr, nullptr, 0xCCCC));
                        }};
            case 3:
                return {"copy out of the panel", false, [this, rect, corner]() {
                            RECTL dest{0, 0, rect.right - rect.left, rect.bottom - rect.top};
                            POINTL source = corner;
                            copy.Fill(0);
                            EXPECT_TRUE(display.DrvBitBlt(&copy, display.Screen(), nullptr, nullptr, nullptr, &dest,
                                                          &source, nullptr, nullptr, nullptr, 0xCCCC));
                            copies.push_back(Pixels(copy));
                        }};
            case 4:
                return {"line", false, [this, rect, colour, to = POINTL{x + near(40), y + near(40)}] {
                            Brush brush(colour);
                            kdxhost::LineAttributes attributes;
                            kdxhost::Path path;
                            path.MoveToPixel(rect.left, rect.top).LineToPixel(to.x, to.y);
                            EXPECT_TRUE(display.DrvStrokePath(display.Screen(), &path, nullptr, nullptr, &brush,
                                                              nullptr, &attributes, 0x0D0D));
                        }};
            case 5:
                return {"filled triangle", false, [this, rect, colour, to = POINTL{x + near(40), y + near(40)}] {
                            Brush brush(colour);
                            kdxhost::Path path;
                            path.MoveToPixel(rect.left, rect.top).LineToPixel(rect.right, rect.bottom + 10);
                            path.LineToPixel(to.x, to.y).Close();
                            EXPECT_TRUE(display.DrvFillPath(display.Screen(), &path, nullptr, &brush, nullptr,
                                                            0x0D0D, 0));
                        }};
            case 6:
                return {"mirrored stretch", false, [this, rect]() {
                            RECTL dest{rect.right, rect.bottom, rect.left, rect.top};
                            RECTL source{0, 0, icon.Width(), icon.Height()};
                            EXPECT_TRUE(display.DrvAnyBlt(display.Screen(), &icon, nullptr, nullptr, nullptr, nullptr,
                                                          &dest, &source, nullptr, nullptr, nullptr, 0xCCCC, 0, 0));
                        }};
            default:  // the operation meets the pointer, its clip rectangles need not
                return {"clipped fill", false, [this, rect, colour, edge = LONG(random() % 24)]() mutable {
                            Brush brush(colour);
                            RECTL around{rect.left - edge, rect.top - edge, rect.right + edge, rect.bottom + edge};
                            kdxhost::ClipRegion clip(std::vector<RECTL>{
                                RECTL{around.left, around.top, around.right, rect.top},
                                RECTL{around.left, rect.bottom, around.right, around.bottom}});
                            EXPECT_TRUE(display.DrvBitBlt(display.Screen(), nullptr, nullptr, &clip, nullptr, &around,
                                                          nullptr, nullptr, &brush, nullptr, 0xF0F0));
                        }};
        }
    }

    static Picture Pixels(const Bitmap& bitmap) {
        Picture picture;
        for (int32_t y = 0; y < bitmap.Height(); ++y) {
            for (int32_t x = 0; x < bitmap.Width(); ++x) picture.push_back(bitmap.Get(x, y));
        }
        return picture;
    }

    Picture Expected(const Picture& drawn) const {
        if (!pointer.shown) return drawn;
        return WithShape(drawn, *pointer.shape, int64_t(pointer.x) - pointer.hotX, int64_t(pointer.y) - pointer.hotY);
    }

    std::deque<Shape> shapes;
    std::vector<std::unique_ptr<Bitmap>> masks;
    Pointer pointer;
    Bitmap copy{48, 48, BMF_16BPP};
    Bitmap icon{11, 7, BMF_16BPP};
    std::vector<Picture> copies;
};

TEST_F(PointerSequences, DrawLikeTheDrawingAloneWithThePointerOnTop) {
    for (int32_t y = 0; y < icon.Height(); ++y) {
        for (int32_t x = 0; x < icon.Width(); ++x) icon.Set(x, y, 0x0843u * uint32_t(x + 11 * y + 1));
    }
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const std::vector<Step> steps = Sequence(seed * 104729);

        // The drawing alone: the panel after each step, and the copies.
        // Pointer steps change nothing here, so a step's picture is that of
        // the last drawing before it.
        Paint(original);
        copies.clear();
        std::vector<Picture> pictures{original};
        std::vector<size_t> pictureAfter;
        for (const Step& step : steps) {
            if (!step.pointer) {
                step.run();
                pictures.push_back(Panel());
            }
            pictureAfter.push_back(pictures.size() - 1);
        }
        const std::vector<Picture> copiesAlone = std::move(copies);

        // With the pointer.
        Paint(original);
        copies.clear();
        pointer = Pointer{};
        for (size_t k = 0; k < steps.size(); ++k) {
            steps[k].run();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(PanelIs(Expected(pictures[pictureAfter[k]]))) << "step " << k << ": " << steps[k].name;
        }
        ASSERT_EQ(copies.size(), copiesAlone.size());
        for (size_t k = 0; k < copies.size(); ++k) {
            ASSERT_TRUE(copies[k] == copiesAlone[k]) << "copy " << k << " differs from one made without a pointer";
        }
        // Hidden, the panel shows the drawing alone.
        display.DrvMovePointer(display.Screen(), -1, -1, nullptr);
        pointer.shown = false;
        ASSERT_TRUE(PanelIs(pictures.back()));
        ASSERT_EQ(SetShape(nullptr, 0, 0, 0, 0), SPS_ACCEPT_NOEXCLUDE);
    }
}

}  // namespace
