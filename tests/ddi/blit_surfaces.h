// Surfaces for block-transfer tests through the host: host bitmaps of every
// drawable format code (top-down or bottom-up) and the screen, filled with
// seeded random pixels; colour translations between them with their models;
// and whole-surface comparisons that also check the bitmaps' guard bands and
// row padding.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/ddi/blit_reference.h"
#include "tests/support/image_compare.h"

namespace blittest {

// A kind of surface: a host bitmap of a format code, or the screen.
struct Kind {
    const char* name;
    ULONG code;
    bool screen;
};
inline constexpr Kind mono{"Mono", BMF_1BPP, false};
inline constexpr Kind bpp2{"Bpp2", BMF_2BPP, false};
inline constexpr Kind bpp4{"Bpp4", BMF_4BPP, false};
inline constexpr Kind bpp8{"Bpp8", BMF_8BPP, false};
inline constexpr Kind bpp16{"Bpp16", BMF_16BPP, false};
inline constexpr Kind bpp24{"Bpp24", BMF_24BPP, false};
inline constexpr Kind bpp32{"Bpp32", BMF_32BPP, false};
inline constexpr Kind screen{"Screen", BMF_16BPP, true};
inline constexpr Kind allKinds[] = {mono, bpp2, bpp4, bpp8, bpp16, bpp24, bpp32, screen};

inline int32_t BppOf(const Kind& kind) { return kdxhost::BitsPerPixelOfFormat(kind.code); }

// One drawing surface of a test.
class Surface {
public:
    // A bitmap of width x height, or the whole screen (size and layout then
    // ignored).
    Surface(kdxhost::Display& display, const Kind& kind, int32_t width, int32_t height, bool bottomUp = false)
        : display_(display), kind_(kind) {
        if (!kind.screen) bitmap_ = std::make_unique<kdxhost::Bitmap>(width, height, kind.code, bottomUp);
    }

    kdxhost::SurfaceRef Ref() const {
        return bitmap_ ? kdxhost::SurfaceRef(bitmap_.get()) : kdxhost::SurfaceRef(display_.Screen());
    }
    kdxhost::PixelView View() const { return bitmap_ ? bitmap_->Pixels() : display_.ScreenPixels(); }
    kdxhost::Bitmap* HostBitmap() const { return bitmap_.get(); }
    const Kind& KindOf() const { return kind_; }
    int32_t Bpp() const { return View().bitsPerPixel; }
    int32_t Width() const { return View().width; }
    int32_t Height() const { return View().height; }

    void Randomize(std::mt19937& random) const {
        const kdxhost::PixelView view = View();
        for (int32_t y = 0; y < view.height; ++y)
            for (int32_t x = 0; x < view.width; ++x) view.Set(x, y, static_cast<uint32_t>(random()));
    }
    void Load(const blitref::Image& image) const {
        const kdxhost::PixelView view = View();
        for (int32_t y = 0; y < view.height; ++y)
            for (int32_t x = 0; x < view.width; ++x) view.Set(x, y, image.Get(x, y));
    }
    blitref::Image Snapshot() const { return blitref::Snapshot(View()); }

    // Nothing outside the pixels changed (always true for the screen).
    bool GuardsIntact() const { return !bitmap_ || bitmap_->GuardsIntact(); }
    bool PaddingIntact() const { return !bitmap_ || bitmap_->PaddingIntact(); }

private:
    kdxhost::Display& display_;
    Kind kind_;
    std::unique_ptr<kdxhost::Bitmap> bitmap_;
};

// A translation record to pass with a blit, and what it does.
struct TranslationChoice {
    std::unique_ptr<kdxhost::Translation> record;  // null: none passed
    blitref::ColourModel model;
    const char* name = "none";
};

// The translation the graphics subsystem would pass from one depth to
// another: trivial between equal formats; a table for sources up to 16 bits;
// from 24 and 32 bits to the 16-bit colour layout bit fields, to 1 bit a
// match against a background colour, otherwise none (the low bits are kept).
inline TranslationChoice TranslationFor(int32_t sourceBpp, int32_t destBpp, std::mt19937& random,
                                        uint32_t monoBackground) {
    TranslationChoice choice;
    if (sourceBpp == destBpp) {
        choice.record.reset(new kdxhost::Translation(kdxhost::Translation::Trivial()));
        choice.name = "trivial";
    } else if (sourceBpp <= 16) {
        std::vector<ULONG> values(size_t{1} << sourceBpp);
        for (ULONG& v : values) v = static_cast<ULONG>(random());
        choice.model.kind = blitref::ColourModel::Table;
        choice.model.table.assign(values.begin(), values.end());
        choice.record.reset(new kdxhost::Translation(kdxhost::Translation::Table(std::move(values))));
        choice.name = "table";
    } else if (destBpp == 1) {
        choice.model.kind = blitref::ColourModel::ToMono;
        choice.model.background = monoBackground;
        choice.record.reset(new kdxhost::Translation(kdxhost::Translation::ToMono(monoBackground)));
        choice.name = "to-mono";
    } else if (destBpp == 16) {
        choice.model.kind = blitref::ColourModel::Bitfields;
        const uint32_t from[3] = {0xFF0000, 0x00FF00, 0x0000FF};
        const uint32_t to[3] = {0xF800, 0x07E0, 0x001F};
        for (int c = 0; c < 3; ++c) {
            choice.model.sourceMasks[c] = from[c];
            choice.model.destMasks[c] = to[c];
        }
        choice.record = std::make_unique<kdxhost::Translation>(PAL_BITFIELDS, std::vector<ULONG>(from, from + 3),
                                                               PAL_BITFIELDS, std::vector<ULONG>(to, to + 3));
        choice.name = "bitfields";
    }
    return choice;
}

// Fixture: an opened display and whole-surface comparisons.
class BlitTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.Open()) << display.Error(); }

    // The surface holds exactly the expected values, and wrote nothing
    // outside its pixels. On a mismatch, images are written under a name
    // made of the test's name and `what`.
    ::testing::AssertionResult Matches(const blitref::Image& expected, const Surface& surface,
                                       const std::string& what) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." + what;
        const kdxhost::PixelView view = surface.View();
        ::testing::AssertionResult same =
            PixelValuesEqual(expected.values, kdxhost::ValuesOf(view), view.width, view.height,
                             kdxhost::DefaultPixelToRgb(view.bitsPerPixel), name);
        if (!same) return same;
        if (!surface.GuardsIntact()) return ::testing::AssertionFailure() << what << ": guard bands changed";
        if (!surface.PaddingIntact()) return ::testing::AssertionFailure() << what << ": row padding changed";
        return ::testing::AssertionSuccess();
    }

    // The driver's own handling of every rectangle is under test: the
    // arguments go to it as given, unclipped.
    kdxhost::Display display{kdxhost::RawCallOptions()};
};

}  // namespace blittest
