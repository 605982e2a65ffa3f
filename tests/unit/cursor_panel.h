// A constructed panel engine over simulated video memory, cursor shapes given
// pixel by pixel, and a model of what the cursor does to the frame buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "device/kaveltadisp.h"
#include "engine/engine_surface.h"
#include "platform_control.h"
#include "tests/support/image_compare.h"

namespace cursortest {

constexpr uint32_t frameAddress = 0x20000000;
constexpr size_t mappedBytes = 0x40000;
constexpr size_t frameBytes = 153600;
constexpr int32_t screenW = 320;
constexpr int32_t screenH = 240;
constexpr int32_t frameStride = 640;
constexpr uint8_t sentinel = 0xA5;

// A cursor image, one entry per pixel, row by row: the AND and XOR bits.
struct CursorImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> andBits;
    std::vector<uint8_t> xorBits;

    static CursorImage Uniform(int32_t w, int32_t h, uint8_t andBit, uint8_t xorBit) {
        CursorImage c{w, h, std::vector<uint8_t>(size_t(w) * h, andBit), std::vector<uint8_t>(size_t(w) * h, xorBit)};
        return c;
    }
    // Every pixel one of the four AND/XOR combinations, in a pattern that
    // differs from row to row.
    static CursorImage Mixed(int32_t w, int32_t h) {
        CursorImage c = Uniform(w, h, 0, 0);
        for (int32_t i = 0; i < h; ++i) {
            for (int32_t j = 0; j < w; ++j) {
                const int32_t kind = (i * 3 + j) % 4;
                c.andBits[size_t(i) * w + j] = uint8_t(kind & 1);
                c.xorBits[size_t(i) * w + j] = uint8_t(kind >> 1);
            }
        }
        return c;
    }
};

// The 1-bit mask surface the engine takes: the AND plane above the XOR plane,
// the first pixel of a row in the most significant bit.
inline std::unique_ptr<EngineSurface> MaskSurface(const CursorImage& c) {
    auto s = std::make_unique<EngineSurface>(c.width, 2 * c.height, Format1Bpp);
    if (!s->Bits()) return s;
    std::memset(s->Bits(), 0, size_t(s->Stride()) * 2 * c.height);
    for (int32_t i = 0; i < c.height; ++i) {
        for (int32_t j = 0; j < c.width; ++j) {
            const uint8_t bit = uint8_t(0x80 >> (j % 8));
            if (c.andBits[size_t(i) * c.width + j]) s->Bits()[i * s->Stride() + j / 8] |= bit;
            if (c.xorBits[size_t(i) * c.width + j]) s->Bits()[(i + c.height) * s->Stride() + j / 8] |= bit;
        }
    }
    return s;
}

// The frame as it should look with the cursor's top-left corner at (left,
// top): each of the first min(B, 3) bytes of a covered screen pixel is ANDed
// and XORed with 0x00 or 0xFF. Columns past the last whole mask byte of a row
// are transparent.
inline std::vector<uint8_t> WithCursor(std::vector<uint8_t> frame, const CursorImage& c, int64_t left, int64_t top,
                                       int32_t bitsPerPixel = 16, int32_t stride = frameStride,
                                       int32_t width = screenW, int32_t height = screenH) {
    const int32_t bytesPerPixel = bitsPerPixel / 8;
    const int32_t touched = bitsPerPixel > 16 ? 3 : bitsPerPixel > 8 ? 2 : 1;
    const int32_t maskedColumns = c.width / 8 * 8;
    for (int32_t i = 0; i < c.height; ++i) {
        for (int32_t j = 0; j < maskedColumns; ++j) {
            const int64_t x = left + j;
            const int64_t y = top + i;
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            const uint8_t a = c.andBits[size_t(i) * c.width + j] ? 0xFF : 0x00;
            const uint8_t o = c.xorBits[size_t(i) * c.width + j] ? 0xFF : 0x00;
            for (int32_t b = 0; b < touched; ++b) {
                uint8_t& byte = frame[size_t(y * stride + x * bytesPerPixel + b)];
                byte = uint8_t((byte & a) ^ o);
            }
        }
    }
    return frame;
}

// Compares a whole surface pixel by pixel. On a difference the message says
// how many pixels differ and where the first is, and expected, actual and
// difference images are written next to the test log.
inline ::testing::AssertionResult SameFrame(const uint8_t* actual, const std::vector<uint8_t>& expected,
                                            int32_t stride = frameStride, int32_t bytesPerPixel = 2) {
    const int32_t height = int32_t(expected.size() / size_t(stride));
    const int32_t width = stride / bytesPerPixel;
    auto values = [&](const uint8_t* bytes) {
        std::vector<uint32_t> v(size_t(width) * height);
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                uint32_t value = 0;
                for (int32_t b = 0; b < bytesPerPixel; ++b) {
                    value |= uint32_t(bytes[size_t(y) * stride + size_t(x) * bytesPerPixel + b]) << (8 * b);
                }
                v[size_t(y) * width + x] = value;
            }
        }
        return v;
    };
    const PixelValueToRgb toRgb = [bytesPerPixel](uint32_t v) -> uint32_t {
        if (bytesPerPixel == 2) {
            return ((v >> 11 & 31) * 255 / 31) << 16 | ((v >> 5 & 63) * 255 / 63) << 8 | (v & 31) * 255 / 31;
        }
        if (bytesPerPixel == 1) return v * 0x010101u;
        return v & 0xFFFFFF;
    };
    static int comparison = 0;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." +
                             std::to_string(++comparison);
    return PixelValuesEqual(values(expected.data()), values(actual), width, height, toRgb, name);
}

// A panel engine over simulated video memory. The frame starts with a fixed
// pseudo-random pattern; the mapped bytes after the visible frame hold a
// sentinel, so that writes past the last row show.
class Panel : public ::testing::Test {
protected:
    void SetUp() override {
        kdxplatform::ResetAll();
        const std::u16string key = u"Drivers\\Display\\KAVELTA\\CONFIG";
        kdxplatform::RegistrySetDword(key, u"LCDVirtualFrameBase", frameAddress);
        kdxplatform::RegistrySetDword(key, u"LCDPhysicalFrameBase", frameAddress);
        ASSERT_TRUE(kdxplatform::RegisterVideoMemory(frameAddress, mappedBytes));
        engine = new KAVELTADISP;
        ASSERT_TRUE(engine->Constructed());
        screen = engine->primarySurface->Bits();
        std::mt19937 random(20240611);
        for (size_t k = 0; k < frameBytes; ++k) screen[k] = uint8_t(random());
        std::memset(screen + frameBytes, sentinel, mappedBytes - frameBytes);
        original = Frame();
    }

    void TearDown() override {
        delete engine;
        engine = nullptr;
        kdxplatform::ResetAll();
    }

    std::vector<uint8_t> Frame() const { return std::vector<uint8_t>(screen, screen + frameBytes); }

    bool BeyondFrameUntouched() const {
        for (size_t k = frameBytes; k < mappedBytes; ++k) {
            if (screen[k] != sentinel) return false;
        }
        return true;
    }

    // Sets the shape (the mask surface lives as long as the test).
    HRESULT Shape(const CursorImage& c, int32_t hotX, int32_t hotY) {
        masks.push_back(MaskSurface(c));
        return engine->SetCursorShape(masks.back().get(), nullptr, hotX, hotY, c.width, c.height);
    }

    KAVELTADISP* engine = nullptr;
    uint8_t* screen = nullptr;
    std::vector<uint8_t> original;
    std::vector<std::unique_ptr<EngineSurface>> masks;
};

}  // namespace cursortest
