// A constructed panel engine over simulated video memory, cursor shapes given
// pixel by pixel, and a model of what the cursor does to the frame buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "device/kaveltadisp.h"
#include "engine/engine_surface.h"
#include "platform_control.h"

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

// Compares a whole surface of 16-bit (or other) pixels byte for byte and, on a
// difference, says how many pixels differ and where the first ones are.
inline ::testing::AssertionResult SameFrame(const uint8_t* actual, const std::vector<uint8_t>& expected,
                                            int32_t stride = frameStride, int32_t bytesPerPixel = 2) {
    size_t differing = 0;
    std::ostringstream where;
    for (size_t offset = 0; offset < expected.size(); offset += size_t(bytesPerPixel)) {
        if (std::memcmp(actual + offset, expected.data() + offset, size_t(bytesPerPixel)) == 0) continue;
        if (differing < 8) {
            where << " (" << (offset % size_t(stride)) / size_t(bytesPerPixel) << "," << offset / size_t(stride)
                  << "): got";
            for (int32_t b = 0; b < bytesPerPixel; ++b) where << ' ' << std::hex << int(actual[offset + b]);
            where << " want";
            for (int32_t b = 0; b < bytesPerPixel; ++b) where << ' ' << std::hex << int(expected[offset + b]);
            where << std::dec << ';';
        }
        ++differing;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, first at" << where.str();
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
