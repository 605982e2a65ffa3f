// An opened display whose panel starts with a fixed pseudo-random picture,
// pointer masks built pixel by pixel, and the picture a pointer should leave.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform_control.h"
#include "tests/support/image_compare.h"

namespace pointertest {

using kdxhost::panelHeight;
using kdxhost::panelWidth;

// A pointer image, one AND and one XOR bit per pixel. Pixel (x, y) gets one
// of the four combinations (keep, clear, set, invert) in a pattern that
// changes from row to row.
struct PointerImage {
    int32_t width;
    int32_t height;
    uint8_t AndBit(int32_t x, int32_t y) const { return uint8_t((y * 3 + x) % 4 & 1); }
    uint8_t XorBit(int32_t x, int32_t y) const { return uint8_t((y * 3 + x) % 4 >> 1); }
};

// The 1-bit mask record the subsystem passes: the AND plane above the XOR
// plane; `extraRows` rows of ones follow (an odd height leaves one over).
inline std::unique_ptr<kdxhost::Bitmap> MaskBitmap(const PointerImage& p, int32_t extraRows = 0) {
    auto mask = std::make_unique<kdxhost::Bitmap>(p.width, 2 * p.height + extraRows, BMF_1BPP);
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width; ++x) {
            mask->Set(x, y, p.AndBit(x, y));
            mask->Set(x, y + p.height, p.XorBit(x, y));
        }
    }
    for (int32_t y = 2 * p.height; y < 2 * p.height + extraRows; ++y) {
        for (int32_t x = 0; x < p.width; ++x) mask->Set(x, y, 1);
    }
    return mask;
}

using Picture = std::vector<uint32_t>;  // panel pixels, row by row

// The panel with the pointer's top-left corner at (left, top).
inline Picture WithPointer(Picture picture, const PointerImage& p, int32_t left, int32_t top) {
    for (int32_t y = 0; y < p.height; ++y) {
        for (int32_t x = 0; x < p.width / 8 * 8; ++x) {
            const int32_t sx = left + x;
            const int32_t sy = top + y;
            if (sx < 0 || sy < 0 || sx >= panelWidth || sy >= panelHeight) continue;
            uint32_t& pixel = picture[size_t(sy) * panelWidth + sx];
            pixel = ((pixel & (p.AndBit(x, y) ? 0xFFFFu : 0u)) ^ (p.XorBit(x, y) ? 0xFFFFu : 0u)) & 0xFFFF;
        }
    }
    return picture;
}

class PointerPanel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Open()) << display.Error();
        const kdxhost::PixelView screen = display.ScreenPixels();
        std::mt19937 random(1234);
        for (int32_t y = 0; y < panelHeight; ++y) {
            for (int32_t x = 0; x < panelWidth; ++x) screen.Set(x, y, random() & 0xFFFF);
        }
        original = Panel();
    }

    void TearDown() override { kdxplatform::ClearFailures(); }

    Picture Panel() const {
        Picture picture(size_t(panelWidth) * panelHeight);
        const kdxhost::PixelView screen = display.ScreenPixels();
        for (int32_t y = 0; y < panelHeight; ++y) {
            for (int32_t x = 0; x < panelWidth; ++x) picture[size_t(y) * panelWidth + x] = screen.Get(x, y);
        }
        return picture;
    }

    void Paint(const Picture& picture) const {
        const kdxhost::PixelView screen = display.ScreenPixels();
        for (int32_t y = 0; y < panelHeight; ++y) {
            for (int32_t x = 0; x < panelWidth; ++x) screen.Set(x, y, picture[size_t(y) * panelWidth + x]);
        }
    }

    // The whole panel against a picture; images of both and their difference
    // are written on a mismatch.
    ::testing::AssertionResult PanelIs(const Picture& expected) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name =
            std::string(test->test_suite_name()) + "." + test->name() + "." + std::to_string(++comparisons);
        return PixelValuesEqual(expected, Panel(), panelWidth, panelHeight, kdxhost::ExpandRgb565, name);
    }

    ULONG SetShape(kdxhost::Bitmap* mask, LONG hotX, LONG hotY, LONG x, LONG y) {
        return display.DrvSetPointerShape(display.Screen(), mask, nullptr, nullptr, hotX, hotY, x, y, nullptr, 0);
    }

    kdxhost::Display display;
    Picture original;
    int comparisons = 0;
};

}  // namespace pointertest
