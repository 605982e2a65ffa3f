// Small fixtures for tests of the specialised blits: surfaces over buffers
// the test owns, records, and whole-surface comparison.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/blt_params.h"
#include "engine/engine_surface.h"
#include "engine/pixel_format.h"
#include "tests/support/image_compare.h"

// A surface over memory of the test's own. Rows may be padded beyond the
// allocation stride, and the surface may be stored bottom-up (negative
// stride), as platform bitmaps can be.
class TestBitmap {
public:
    TestBitmap(int32_t width, int32_t height, PixelFormat format, int32_t padding = 0, bool bottomUp = false)
        : width_(width), height_(height), rowBytes_(EngineSurface::AllocationStride(width, format) + padding) {
        memory_.assign(static_cast<size_t>(rowBytes_) * static_cast<size_t>(height), 0);
        uint8_t* first = memory_.data();
        int32_t stride = rowBytes_;
        if (bottomUp) {
            first += static_cast<size_t>(rowBytes_) * static_cast<size_t>(height - 1);
            stride = -rowBytes_;
        }
        surface_ = std::make_unique<EngineSurface>(width, height, first, stride, format);
    }

    EngineSurface* surface() const { return surface_.get(); }
    std::vector<uint8_t>& memory() { return memory_; }
    const std::vector<uint8_t>& memory() const { return memory_; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t bitsPerPixel() const { return BitsPerPixel(surface_->format); }

    void FillRandom(uint32_t seed) {
        std::mt19937 random(seed);
        for (uint8_t& byte : memory_) byte = static_cast<uint8_t>(random());
    }

    // Pixel value at (x, y), by the packing rules of the surface's format.
    uint32_t Pixel(int32_t x, int32_t y) const {
        const int32_t bpp = bitsPerPixel();
        const uint8_t* row = surface_->bits + static_cast<intptr_t>(y) * surface_->stride;
        if (bpp < 8) {
            const int32_t bit = x * bpp;
            const int32_t shift = 8 - bpp - (bit & 7);
            return (row[bit >> 3] >> shift) & ((1u << bpp) - 1);
        }
        const uint8_t* at = row + static_cast<intptr_t>(x) * (bpp / 8);
        uint32_t value = 0;
        for (int32_t i = 0; i < bpp / 8; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
        return value;
    }

    void SetPixel(int32_t x, int32_t y, uint32_t value) {
        const int32_t bpp = bitsPerPixel();
        uint8_t* row = surface_->bits + static_cast<intptr_t>(y) * surface_->stride;
        if (bpp < 8) {
            const int32_t bit = x * bpp;
            const int32_t shift = 8 - bpp - (bit & 7);
            const uint32_t mask = ((1u << bpp) - 1) << shift;
            row[bit >> 3] = static_cast<uint8_t>((row[bit >> 3] & ~mask) | ((value << shift) & mask));
            return;
        }
        uint8_t* at = row + static_cast<intptr_t>(x) * (bpp / 8);
        for (int32_t i = 0; i < bpp / 8; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
    }

private:
    int32_t width_;
    int32_t height_;
    int32_t rowBytes_;
    std::vector<uint8_t> memory_;
    std::unique_ptr<EngineSurface> surface_;
};

// A pixel value as a colour for the difference images: 5-6-5 at 16 bits,
// the bytes as they are at 24 and 32, grey levels below.
inline uint32_t PixelAsRgb(int32_t bitsPerPixel, uint32_t value) {
    if (bitsPerPixel == 16)
        return ((value >> 11 & 0x1F) * 255 / 31) << 16 | ((value >> 5 & 0x3F) * 255 / 63) << 8 | (value & 0x1F) * 255 / 31;
    if (bitsPerPixel >= 24) return value & 0xFFFFFF;
    const uint32_t grey = value * 255 / ((1u << bitsPerPixel) - 1);
    return grey << 16 | grey << 8 | grey;
}

// Compares two bitmaps of one shape: every pixel (on a mismatch, PNG images
// of expected, actual and difference go to the test output directory, named
// after the test), then every byte, row padding included, which no blit may
// touch.
inline ::testing::AssertionResult SameBitmaps(const TestBitmap& expected, const TestBitmap& actual) {
    if (expected.memory().size() != actual.memory().size() || expected.width() != actual.width())
        return ::testing::AssertionFailure() << "bitmaps of different shapes";
    std::vector<uint32_t> expectedPixels, actualPixels;
    for (int32_t y = 0; y < expected.height(); ++y)
        for (int32_t x = 0; x < expected.width(); ++x) {
            expectedPixels.push_back(expected.Pixel(x, y));
            actualPixels.push_back(actual.Pixel(x, y));
        }
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "bitmap";
    const int32_t bpp = expected.bitsPerPixel();
    ::testing::AssertionResult pixels = PixelValuesEqual(
        expectedPixels, actualPixels, expected.width(), expected.height(),
        [bpp](uint32_t value) { return PixelAsRgb(bpp, value); }, name);
    if (!pixels) return pixels;
    for (size_t i = 0; i < expected.memory().size(); ++i)
        if (expected.memory()[i] != actual.memory()[i])
            return ::testing::AssertionFailure() << "byte " << i << " outside the pixels changed";
    return ::testing::AssertionSuccess();
}

// A record as the blit driver hands it to a blit function: everything
// absent, directions forward, no solid colour.
inline BltParams EmptyRecord() {
    BltParams params;
    std::memset(&params, 0, sizeof params);
    params.fillColor = NoSolidColor;
    params.leftToRight = 1;
    params.topToBottom = 1;
    return params;
}

// A record for a blit of solid colour through a mask (text): the colour
// where the mask says so, the destination elsewhere (rop4 0xAAF0).
inline BltParams MaskedColourRecord(EngineSurface* dest, EngineSurface* mask, RECTL* destRect, RECTL* maskRect,
                                    uint32_t fillColor) {
    BltParams params = EmptyRecord();
    params.dest = dest;
    params.mask = mask;
    params.destRect = destRect;
    params.maskRect = maskRect;
    params.fillColor = fillColor;
    params.rop4 = 0xAAF0;
    return params;
}

// Field-by-field equality of two records (padding is not compared).
inline bool SameRecord(const BltParams& a, const BltParams& b) {
    return a.blitFunction == b.blitFunction && a.dest == b.dest && a.source == b.source && a.mask == b.mask &&
           a.brush == b.brush && a.destRect == b.destRect && a.sourceRect == b.sourceRect &&
           a.clipRect == b.clipRect && a.fillColor == b.fillColor && a.flags == b.flags && a.rop4 == b.rop4 &&
           a.maskRect == b.maskRect && a.brushOrigin == b.brushOrigin && a.leftToRight == b.leftToRight &&
           a.topToBottom == b.topToBottom && a.lookupTable == b.lookupTable &&
           a.convertFunction == b.convertFunction && a.converterState == b.converterState;
}
