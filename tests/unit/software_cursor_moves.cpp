// The software cursor against a plain model of the cursor that saves, draws
// and restores every pixel of its rectangle, one pixel at a time: seeded
// random sequences of shapes, moves, hides and drawing operations that meet
// the cursor or pass it by must leave every byte of the screen as the model
// does, after every step. Also the pixels a move and a hide leave alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <random>

#include "ddi/normalised_rect.h"
#include "engine/blt_params.h"
#include "tests/unit/cursor_panel.h"

using namespace cursortest;

namespace {

// The cursor as a plain model: every pixel of its rectangle on the screen
// saved, masked and put back, whatever its cell, each byte on its own.
class ModelCursor {
public:
    ModelCursor(uint8_t* frame, int32_t stride, int32_t width, int32_t height, int32_t bitsPerPixel)
        : frame_(frame), stride_(stride), width_(width), height_(height), bytes_(bitsPerPixel / 8),
          touched_(bitsPerPixel > 16 ? 3 : bitsPerPixel > 8 ? 2 : 1) {}

    void Shape(const CursorImage* c, int32_t hotX, int32_t hotY) {
        Erase();
        andMask_.clear();
        xorMask_.clear();
        if (!c) {
            disabled_ = true;
            return;
        }
        disabled_ = false;
        w_ = c->width;
        h_ = c->height;
        hotX_ = hotX;
        hotY_ = hotY;
        andMask_.assign(size_t(w_) * h_, 0xFF);
        xorMask_.assign(size_t(w_) * h_, 0x00);
        for (int32_t i = 0; i < h_; ++i) {
            for (int32_t j = 0; j < w_ / 8 * 8; ++j) {
                andMask_[size_t(i) * w_ + j] = c->andBits[size_t(i) * w_ + j] ? 0xFF : 0x00;
                xorMask_[size_t(i) * w_ + j] = c->xorBits[size_t(i) * w_ + j] ? 0xFF : 0x00;
            }
        }
        save_.assign(size_t(w_) * h_ * bytes_, 0);
    }

    void Move(int32_t x, int32_t y) {
        Erase();
        if (x == -1 && y == -1) return;
        const auto wrap = [](int64_t v) { return int32_t(uint32_t(v)); };
        rect_.left = wrap(int64_t(x) - hotX_);
        rect_.top = wrap(int64_t(y) - hotY_);
        rect_.right = wrap(int64_t(rect_.left) + w_);
        rect_.bottom = wrap(int64_t(rect_.top) + h_);
        Draw();
    }

    // The gate before an operation on the screen (dest) or from it (source).
    void Begin(const RECTL* rect) {
        if (!shown_ || disabled_) return;
        const RECTL r = rect ? Normalised(*rect) : rect_;
        if (rect_.top < r.bottom && r.top < rect_.bottom && rect_.left < r.right && r.left < rect_.right) {
            Erase();
            removed_ = true;
        }
    }

    void End() {
        if (!removed_) return;
        removed_ = false;
        Draw();
    }

    bool shown() const { return shown_; }
    bool disabled() const { return disabled_; }
    bool removed() const { return removed_; }
    const RECTL& rect() const { return rect_; }

private:
    template <typename Visit>
    void EachPixel(Visit visit) {
        const int64_t firstY = std::max<int64_t>(rect_.top, 0), endY = std::min<int64_t>(rect_.bottom, height_);
        const int64_t firstX = std::max<int64_t>(rect_.left, 0), endX = std::min<int64_t>(rect_.right, width_);
        for (int64_t y = firstY; y < endY; ++y) {
            for (int64_t x = firstX; x < endX; ++x) {
                const size_t cell = size_t(y - rect_.top) * w_ + size_t(x - rect_.left);
                visit(frame_ + y * stride_ + x * bytes_, &save_[cell * bytes_], cell);
            }
        }
    }

    void Draw() {
        if (removed_ || disabled_ || shown_) return;
        EachPixel([&](uint8_t* pixel, uint8_t* saved, size_t cell) {
            for (int32_t b = 0; b < touched_; ++b) {
                saved[b] = pixel[b];
                pixel[b] = uint8_t((pixel[b] & andMask_[cell]) ^ xorMask_[cell]);
            }
        });
        shown_ = true;
    }

    void Erase() {
        if (removed_ || disabled_ || !shown_) return;
        EachPixel([&](uint8_t* pixel, const uint8_t* saved, size_t) {
            for (int32_t b = 0; b < touched_; ++b) pixel[b] = saved[b];
        });
        shown_ = false;
    }

    uint8_t* frame_;
    int32_t stride_, width_, height_, bytes_, touched_;
    bool disabled_ = true, shown_ = false, removed_ = false;
    RECTL rect_{0, 0, 0, 0};
    int32_t w_ = 0, h_ = 0, hotX_ = 0, hotY_ = 0;
    std::vector<uint8_t> andMask_, xorMask_, save_;
};

// A random cursor image: blocks of one kind each (keep, clear, set,
// invert), so that neighbouring cells are often alike, with a share of
// transparent (keep) blocks that differs from image to image.
CursorImage RandomImage(std::mt19937& random) {
    static constexpr int32_t widths[] = {0, 1, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 40};
    const int32_t w = widths[random() % std::size(widths)];
    const int32_t h = int32_t(random() % 41);
    static constexpr int32_t blocks[] = {1, 2, 3, 8};
    const int32_t block = blocks[random() % std::size(blocks)];
    static constexpr uint32_t keepShares[] = {0, 25, 50, 85, 100};
    const uint32_t keepShare = keepShares[random() % std::size(keepShares)];
    CursorImage c = CursorImage::Uniform(w, h, 1, 0);
    const int32_t across = (w + block - 1) / block;
    std::vector<uint8_t> kinds(size_t(across) * ((h + block - 1) / block));
    for (uint8_t& k : kinds) k = random() % 100 < keepShare ? 1 : std::array<uint8_t, 3>{0, 2, 3}[random() % 3];
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            const uint8_t kind = kinds[size_t(i / block) * across + j / block];
            c.andBits[size_t(i) * w + j] = kind & 1;
            c.xorBits[size_t(i) * w + j] = kind >> 1;
        }
    }
    return c;
}

// A random rectangle around the cursor's neighbourhood (a cursor far off the
// screen counts as at its edge); sometimes inverted (a mirrored stretch) or
// empty.
RECTL RandomRect(std::mt19937& random, const RECTL& near, int32_t width, int32_t height) {
    const auto around = [&](int32_t at, int32_t spread) {
        return std::clamp(at, -100, std::max(width, height) + 100) - spread + int32_t(random() % (2 * spread + 1));
    };
    RECTL r;
    if (random() % 2) {
        r.left = around(near.left, 40);
        r.top = around(near.top, 40);
    } else {
        r.left = int32_t(random() % (width + 20)) - 10;
        r.top = int32_t(random() % (height + 20)) - 10;
    }
    r.right = r.left + int32_t(random() % 50);
    r.bottom = r.top + int32_t(random() % 50);
    if (random() % 8 == 0) std::swap(r.left, r.right);
    if (random() % 8 == 0) std::swap(r.top, r.bottom);
    return r;
}

struct Screen {
    const char* name;
    PixelFormat format;  // Format16Bpp with zero size: the panel itself
    int32_t bits, width, height;
    bool unaligned;  // rows at odd addresses, an odd stride
};
std::ostream& operator<<(std::ostream& out, const Screen& s) { return out << s.name; }

// The engine's screen is swapped for a surface of another depth for the
// duration (as in CursorOnDepth), or kept.
class CursorAgainstModel : public Panel, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override {
        Panel::SetUp();
        const Screen& s = GetParam();
        if (s.width == 0) return;
        stride = s.width * (s.bits / 8) + (s.unaligned ? 1 : 0);
        memory.assign(size_t(stride) * s.height + 1, 0);
        uint8_t* const bits = memory.data() + (s.unaligned ? 1 : 0);
        surface = std::make_unique<EngineSurface>(s.width, s.height, bits, stride, s.format);
        panelSurface = engine->primarySurface;
        engine->primarySurface = surface.get();
        engine->frameBitsPerPixel = s.bits;
        engine->screenWidth = s.width;
        engine->screenHeight = s.height;
    }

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

    int32_t stride = frameStride;
    std::vector<uint8_t> memory;
    std::unique_ptr<EngineSurface> surface;
    EngineSurface* panelSurface = nullptr;
};

TEST_P(CursorAgainstModel, RandomSequencesLeaveEveryByteAsTheModelDoes) {
    EngineSurface& target = *engine->primarySurface;
    uint8_t* const bits = target.Bits();
    const int32_t width = engine->screenWidth;
    const int32_t height = engine->screenHeight;
    const int32_t bytesPerPixel = engine->frameBitsPerPixel / 8;
    const size_t frameSize = size_t(stride) * height;
    BltParams params{};
    EngineSurface other(8, 8, Format16Bpp);

    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        std::mt19937 random(seed * 7919);
        for (size_t k = 0; k < frameSize; ++k) bits[k] = uint8_t(random());
        std::vector<uint8_t> model(bits, bits + frameSize);
        ModelCursor cursor(model.data(), stride, width, height, engine->frameBitsPerPixel);
        ASSERT_EQ(engine->SetCursorShape(nullptr, nullptr, 0, 0, 0, 0), S_OK);
        int32_t x = width / 2, y = height / 2;

        for (int step = 0; step < 400; ++step) {
            const uint32_t what = random() % 100;
            std::string did;
            if (what < 8) {
                const CursorImage c = RandomImage(random);
                const int32_t hotX = int32_t(random() % (c.width + 9)) - 4;
                const int32_t hotY = int32_t(random() % (c.height + 9)) - 4;
                did = "shape " + std::to_string(c.width) + "x" + std::to_string(c.height);
                ASSERT_EQ(Shape(c, hotX, hotY), S_OK);
                cursor.Shape(&c, hotX, hotY);
            } else if (what < 10) {
                did = "no shape";
                ASSERT_EQ(engine->SetCursorShape(nullptr, nullptr, 0, 0, 0, 0), S_OK);
                cursor.Shape(nullptr, 0, 0);
            } else if (what < 70) {
                const uint32_t how = random() % 20;
                // Steps go on from a place near the screen.
                x = std::clamp(x, -100, width + 100);
                y = std::clamp(y, -100, height + 100);
                if (how < 9) {  // a step of a few pixels, or none
                    x += int32_t(random() % 7) - 3;
                    y += int32_t(random() % 7) - 3;
                } else if (how < 13) {
                    x += int32_t(random() % 81) - 40;
                    y += int32_t(random() % 81) - 40;
                } else if (how < 16) {
                    x = int32_t(random() % (width + 120)) - 60;
                    y = int32_t(random() % (height + 120)) - 60;
                } else if (how < 18) {
                    x = -1;
                    y = how == 16 ? -1 : int32_t(random() % height);
                } else {
                    x = how == 18 ? INT32_MAX - int32_t(random() % 40) : INT32_MIN + int32_t(random() % 40);
                    y = int32_t(random() % height);
                }
                did = "move to " + std::to_string(x) + ", " + std::to_string(y);
                ASSERT_EQ(engine->MoveCursor(x, y), S_OK);
                cursor.Move(x, y);
            } else {
                // An operation onto the screen, or from it into a bitmap: the
                // gate, new pixels inside the operation's area, the gate out.
                const bool fromScreen = what >= 92;
                const bool noRect = random() % 16 == 0;
                RECTL rect = RandomRect(random, engine->cursorRect, width, height);
                params = BltParams{};
                params.dest = fromScreen ? &other : &target;
                params.source = fromScreen ? &target : nullptr;
                params.destRect = fromScreen || !noRect ? &rect : nullptr;
                params.sourceRect = fromScreen && !noRect ? &rect : nullptr;
                params.rop4 = 0xCCCC;
                did = std::string(fromScreen ? "copy from " : "draw onto ") + (noRect ? "no rectangle" : "rectangle");
                ASSERT_EQ(engine->BeginBlit(&params), S_OK);
                cursor.Begin(noRect ? nullptr : &rect);
                ASSERT_EQ(engine->cursorRemoved, cursor.removed() ? 1u : 0u) << did;
                // What the operation sees of the screen is what the model has.
                if (std::memcmp(bits, model.data(), frameSize) != 0) {
                    ASSERT_TRUE(SameFrame(bits, model, stride, 1)) << "step " << step << ": " << did;
                }
                if (!fromScreen) {
                    // Without a rectangle the operation may draw anywhere the
                    // gate made room for; a shown cursor is off by now.
                    const RECTL area = Normalised(noRect ? RandomRect(random, rect, width, height) : rect);
                    const bool clearOfCursor =
                        engine->cursorShown == 0 || !engine->MeetsCursor(area);
                    if (clearOfCursor) {
                        for (int32_t py = std::max(area.top, 0); py < std::min(area.bottom, height); ++py) {
                            for (int32_t px = std::max(area.left, 0); px < std::min(area.right, width); ++px) {
                                for (int32_t b = 0; b < bytesPerPixel; ++b) {
                                    const uint8_t v = uint8_t(random());
                                    bits[size_t(py) * stride + size_t(px) * bytesPerPixel + b] = v;
                                    model[size_t(py) * stride + size_t(px) * bytesPerPixel + b] = v;
                                }
                            }
                        }
                    }
                }
                ASSERT_EQ(engine->EndBlit(&params), S_OK);
                cursor.End();
            }
            ASSERT_EQ(engine->cursorShown, cursor.shown() ? 1u : 0u) << "step " << step << ": " << did;
            ASSERT_EQ(engine->cursorDisabled, cursor.disabled() ? 1u : 0u) << "step " << step << ": " << did;
            ASSERT_EQ(engine->cursorRemoved, 0u);
            if (cursor.shown()) {
                ASSERT_EQ(engine->cursorRect.left, cursor.rect().left) << "step " << step << ": " << did;
                ASSERT_EQ(engine->cursorRect.top, cursor.rect().top) << "step " << step << ": " << did;
                ASSERT_EQ(engine->cursorRect.right, cursor.rect().right) << "step " << step << ": " << did;
                ASSERT_EQ(engine->cursorRect.bottom, cursor.rect().bottom) << "step " << step << ": " << did;
            }
            if (std::memcmp(bits, model.data(), frameSize) != 0) {
                ASSERT_TRUE(SameFrame(bits, model, stride, 1)) << "step " << step << ": " << did;
            }
        }
        // Hidden at last, the screen holds what the drawing alone left.
        ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
        cursor.Move(-1, -1);
        ASSERT_TRUE(SameFrame(bits, model, stride, 1));
    }
    if (!surface) {
        EXPECT_TRUE(BeyondFrameUntouched());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CursorAgainstModel,
    ::testing::Values(Screen{"Panel", Format16Bpp, 16, 0, 0, false},
                      Screen{"Bytes8", Format8Bpp, 8, 64, 48, false},
                      Screen{"Bytes16Unaligned", Format16Bpp, 16, 64, 48, true},
                      Screen{"Bytes24", Format24Bpp, 24, 64, 48, false},
                      Screen{"Bytes32", Format32Bpp, 32, 64, 48, false}),
    [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

// The pixels the cursor leaves alone. A pixel is changed behind the shown
// cursor's back; a pass that writes it puts the cursor's own idea of it back
// (the saved byte, or the image over the saved byte), a pass that leaves it
// alone keeps the change. Cells that keep their pixel (AND 1, XOR 0) are
// never written, and neither is a pixel that a move leaves under a cell of
// the same kind.
struct Point {
    int32_t x, y;
};

using CursorWrites = Panel;

TEST_F(CursorWrites, OnlyPixelsWhoseImageChanges) {
    // A 16 x 4 image at (100, 50): columns 0 to 7 set (AND 0, XOR 1), 8 to
    // 15 keep.
    CursorImage c = CursorImage::Uniform(16, 4, 1, 0);
    for (int32_t i = 0; i < 4; ++i) {
        for (int32_t j = 0; j < 8; ++j) {
            c.andBits[size_t(i) * 16 + j] = 0;
            c.xorBits[size_t(i) * 16 + j] = 1;
        }
    }
    struct Case {
        const char* name;
        Point probe;                 // the pixel changed behind the cursor's back
        std::optional<Point> moveTo;  // where the cursor goes then (none: hidden)
        bool written;                // whether the pass writes the probe pixel
    };
    const Case cases[] = {
        {"hiding: a kept pixel", {110, 51}, std::nullopt, false},
        {"hiding: a set pixel", {103, 51}, std::nullopt, true},
        {"moving away: a kept pixel", {115, 50}, Point{200, 150}, false},
        {"moving away: a set pixel", {100, 53}, Point{200, 150}, true},
        // One pixel to the right: column 100 leaves the image, 108 goes
        // from kept to set, 101 to 107 stay set, 109 to 115 stay kept.
        {"one right: set before and after", {104, 52}, Point{101, 50}, false},
        {"one right: kept, then set", {108, 52}, Point{101, 50}, true},
        {"one right: left behind", {100, 52}, Point{101, 50}, true},
        {"one right: kept before and after", {112, 52}, Point{101, 50}, false},
        // One pixel to the left: column 115 leaves, 107 goes from set to kept.
        {"one left: set, then kept", {107, 52}, Point{99, 50}, true},
        {"one left: set before and after", {103, 52}, Point{99, 50}, false},
        // One row up: row 53 leaves, the others stay under cells alike.
        {"one up: left behind", {102, 53}, Point{100, 49}, true},
        {"one up: set before and after", {102, 51}, Point{100, 49}, false},
        {"staying put", {102, 51}, Point{100, 50}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::memcpy(screen, original.data(), original.size());
        ASSERT_EQ(Shape(c, 0, 0), S_OK);
        ASSERT_EQ(engine->MoveCursor(100, 50), S_OK);
        const size_t at = size_t(k.probe.y) * frameStride + size_t(k.probe.x) * 2;
        screen[at] ^= 0x5A;
        const uint8_t changed = screen[at];
        if (k.moveTo) {
            ASSERT_EQ(engine->MoveCursor(k.moveTo->x, k.moveTo->y), S_OK);
        } else {
            ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
        }
        std::vector<uint8_t> expected = k.moveTo ? WithCursor(original, c, k.moveTo->x, k.moveTo->y) : original;
        ASSERT_NE(expected[at], changed) << "the probe cannot tell";
        if (!k.written) expected[at] = changed;
        EXPECT_TRUE(SameFrame(screen, expected));
        ASSERT_EQ(engine->MoveCursor(-1, -1), S_OK);
    }
}

}  // namespace
