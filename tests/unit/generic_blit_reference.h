// Test surfaces over guarded buffers, and a reference model of the generic
// blit that works pixel by pixel from coordinates (no cursors, no error
// terms), so that the blit's walking machinery is checked against plain
// definitions.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/blt_params.h"
#include "engine/display_engine.h"
#include "engine/engine_surface.h"
#include "engine/pixel_format.h"
#include "raster/generic_blit.h"
#include "tests/support/image_compare.h"

namespace blit_test {

inline int32_t Depth(PixelFormat format) { return bitsPerPixelByFormat[format]; }

inline uint32_t MaskOf(int32_t bpp) { return bpp >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << bpp) - 1; }

// A surface over a buffer of its own, with guard bytes before the first and
// after the last row, and optional slack at the end of every row. A negative
// stride stores the rows bottom-up (row 0 last in memory).
class TestSurface {
public:
    TestSurface(PixelFormat format_, int32_t width_, int32_t height_, int32_t slack = 0, bool bottomUp = false,
                size_t guard_ = 16)
        : format(format_), width(width_), height(height_), guard(guard_) {
        rowBytes = (width * Depth(format) + 7) / 8;
        const int32_t pitch = rowBytes + slack;
        stride = bottomUp ? -pitch : pitch;
        buffer.assign(guard + static_cast<size_t>(pitch) * height + guard, 0x5C);
        Wrap();
    }

    TestSurface(const TestSurface& other)
        : format(other.format),
          width(other.width),
          height(other.height),
          guard(other.guard),
          rowBytes(other.rowBytes),
          stride(other.stride),
          buffer(other.buffer) {
        Wrap();
    }
    TestSurface& operator=(const TestSurface&) = delete;

    EngineSurface* operator->() { return surface.get(); }
    EngineSurface* get() { return surface.get(); }

    int32_t Pitch() const { return std::abs(stride); }
    size_t RowOffset(int32_t y) const {
        return guard + static_cast<size_t>(stride >= 0 ? y : height - 1 - y) * static_cast<size_t>(Pitch());
    }

    uint32_t Get(int32_t x, int32_t y) const {
        const int32_t bpp = Depth(format);
        const uint8_t* row = buffer.data() + RowOffset(y);
        if (bpp < 8) {
            const int32_t perByte = 8 / bpp;
            const int32_t shift = 8 - bpp * (x % perByte + 1);
            return (row[x / perByte] >> shift) & MaskOf(bpp);
        }
        const uint8_t* p = row + static_cast<size_t>(x) * (bpp / 8);
        uint32_t value = 0;
        for (int32_t i = 0; i < bpp / 8; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
        return value;
    }

    void Set(int32_t x, int32_t y, uint32_t value) {
        const int32_t bpp = Depth(format);
        uint8_t* row = buffer.data() + RowOffset(y);
        if (bpp < 8) {
            const int32_t perByte = 8 / bpp;
            const int32_t shift = 8 - bpp * (x % perByte + 1);
            uint8_t& byte = row[x / perByte];
            byte = static_cast<uint8_t>((byte & ~(MaskOf(bpp) << shift)) | ((value & MaskOf(bpp)) << shift));
            return;
        }
        uint8_t* p = row + static_cast<size_t>(x) * (bpp / 8);
        for (int32_t i = 0; i < bpp / 8; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
    }

    // Random pixel data everywhere (padding and guards included).
    void Randomize(std::mt19937& random) {
        for (uint8_t& byte : buffer) byte = static_cast<uint8_t>(random());
    }

    PixelFormat format;
    int32_t width;
    int32_t height;
    size_t guard;
    int32_t rowBytes = 0;
    int32_t stride = 0;
    std::vector<uint8_t> buffer;

private:
    void Wrap() {
        uint8_t* bits = buffer.data() + RowOffset(0);
        surface = std::make_unique<EngineSurface>(width, height, bits, stride, format);
    }
    std::unique_ptr<EngineSurface> surface;
};

// Shows a raw pixel value of the given depth as 0x00RRGGBB: sub-byte and
// 8-bit values as greys, 16-bit values as 5-6-5, wider ones as they are.
inline uint32_t PixelToRgb(int32_t bpp, uint32_t value) {
    if (bpp <= 8) {
        const uint32_t grey = value * 255 / MaskOf(bpp);
        return grey << 16 | grey << 8 | grey;
    }
    if (bpp == 16) {
        return ((value >> 11) & 0x1F) * 255 / 31 << 16 | ((value >> 5) & 0x3F) * 255 / 63 << 8 | (value & 0x1F) * 255 / 31;
    }
    return value & 0xFFFFFF;
}

// Whole-buffer comparison: pixels, row slack and guard bytes. Pixel
// differences are reported (and written as PNG images) through the shared
// image comparison; a changed guard or slack byte is named by its offset.
inline ::testing::AssertionResult SameSurface(const TestSurface& expected, const TestSurface& actual) {
    if (expected.buffer == actual.buffer) return ::testing::AssertionSuccess();
    const int32_t bpp = Depth(expected.format);
    std::vector<uint32_t> expectedPixels;
    std::vector<uint32_t> actualPixels;
    for (int32_t y = 0; y < expected.height; ++y) {
        for (int32_t x = 0; x < expected.width; ++x) {
            expectedPixels.push_back(expected.Get(x, y));
            actualPixels.push_back(actual.Get(x, y));
        }
    }
    if (expectedPixels != actualPixels) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "blit";
        return PixelValuesEqual(expectedPixels, actualPixels, expected.width, expected.height,
                                [bpp](uint32_t value) { return PixelToRgb(bpp, value); }, name);
    }
    size_t index = 0;
    while (expected.buffer[index] == actual.buffer[index]) ++index;
    std::ostringstream where;
    const size_t body = static_cast<size_t>(expected.Pitch()) * expected.height;
    if (index < expected.guard || index >= expected.guard + body) {
        where << "guard byte " << index << " changed: expected 0x" << std::hex << int{expected.buffer[index]}
              << ", got 0x" << int{actual.buffer[index]};
    } else {
        const size_t inBody = index - expected.guard;
        const int32_t memoryRow = static_cast<int32_t>(inBody / expected.Pitch());
        const int32_t y = expected.stride >= 0 ? memoryRow : expected.height - 1 - memoryRow;
        where << "row " << y << ": byte " << inBody % expected.Pitch() << " after the row's pixels changed";
    }
    return ::testing::AssertionFailure() << where.str();
}

// The truth-table definition of a ROP3, over all 32 bits.
inline uint32_t Rop3ByTruthTable(uint32_t rop3, uint32_t d, uint32_t s, uint32_t p) {
    uint32_t result = 0;
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t row = ((p >> bit) & 1) * 4 + ((s >> bit) & 1) * 2 + ((d >> bit) & 1);
        result |= ((rop3 >> row) & 1) << bit;
    }
    return result;
}

// The source pixel that destination pixel k of a stretch from `from` to `to`
// pixels shows, counted from the start of the walk: the pixel under the
// centre of destination pixel k, (k + 1/2) * from / to. A centre that falls
// exactly on a boundary takes the later pixel when expanding and the earlier
// one when reducing.
inline int64_t NearestSource(int64_t k, int64_t to, int64_t from) {
    if (to == from) return k;
    if (to > from) return (2 * k + 1) * from / (2 * to);
    return ((2 * k + 1) * from - 1) / (2 * to);
}

inline int64_t Modulo(int64_t value, int64_t divisor) { return ((value % divisor) + divisor) % divisor; }

struct Operands {
    TestSurface* dest = nullptr;
    const TestSurface* source = nullptr;  // snapshots; may be a copy of dest
    const TestSurface* mask = nullptr;
    const TestSurface* brush = nullptr;
};

// Applies the record to `expected` (a copy of the destination before the
// blit), reading the operands from their snapshots.
inline HRESULT ReferenceBlit(const BltParams& record, const Operands& operands, TestSurface& expected) {
    const uint32_t rop4 = record.rop4 & 0xFFFF;
    const uint32_t fg = rop4 & 0xFF;
    const uint32_t bg = rop4 >> 8;
    if (fg != bg && !operands.mask) return E_INVALIDARG;

    const bool ltr = record.leftToRight != 0;
    const bool ttb = record.topToBottom != 0;
    RECTL area = *record.destRect;
    const bool mirrorX = area.right < area.left;
    const bool mirrorY = area.bottom < area.top;
    if (mirrorX) std::swap(area.left, area.right);
    if (mirrorY) std::swap(area.top, area.bottom);
    const int64_t w = int64_t{area.right} - area.left;
    const int64_t h = int64_t{area.bottom} - area.top;
    const bool stretch = (record.flags & BltStretch) != 0;

    RECTL visible = area;
    if (stretch && record.clipRect) {
        visible.left = std::max(area.left, record.clipRect->left);
        visible.top = std::max(area.top, record.clipRect->top);
        visible.right = std::min(area.right, record.clipRect->right);
        visible.bottom = std::min(area.bottom, record.clipRect->bottom);
    }
    const int64_t sw = stretch && record.sourceRect ? int64_t{record.sourceRect->right} - record.sourceRect->left : w;
    const int64_t sh = stretch && record.sourceRect ? int64_t{record.sourceRect->bottom} - record.sourceRect->top : h;

    const uint32_t m = MaskOf(Depth(expected.format));
    const uint32_t fill = rop4 == 0 ? 0 : rop4 == 0xFFFF ? m : (record.fillColor & m);
    const bool keyed = (record.flags & BltTransparent) && rop4 != 0 && rop4 != 0xFFFF && operands.source;
    const int64_t ox = record.brushOrigin ? record.brushOrigin->x : 0;
    const int64_t oy = record.brushOrigin ? record.brushOrigin->y : 0;

    for (int64_t y = visible.top; y < visible.bottom; ++y) {
        for (int64_t x = visible.left; x < visible.right; ++x) {
            // Position of this pixel in the destination's walk, which runs
            // against the record's directions where the image is mirrored.
            const int64_t kx = (ltr != mirrorX) ? x - area.left : area.right - 1 - x;
            const int64_t ky = (ttb != mirrorY) ? y - area.top : area.bottom - 1 - y;
            const int64_t fx = NearestSource(kx, w, sw);
            const int64_t fy = NearestSource(ky, h, sh);

            uint32_t raw = 0;
            uint32_t s = fill;
            if (operands.source) {
                const RECTL& r = *record.sourceRect;
                raw = operands.source->Get(static_cast<int32_t>(ltr ? r.left + fx : r.right - 1 - fx),
                                           static_cast<int32_t>(ttb ? r.top + fy : r.bottom - 1 - fy));
                s = raw;
                if (record.lookupTable) s = record.lookupTable[s];
                if (record.convertFunction) s = record.convertFunction(record.converterState, s);
            }
            uint32_t p = fill;
            if (operands.brush) {
                // The pattern walks with the record's directions from the
                // rectangle's starting corner.
                const int64_t px = ltr ? int64_t{area.left} + kx : int64_t{area.right} - 1 - kx;
                const int64_t py = ttb ? int64_t{area.top} + ky : int64_t{area.bottom} - 1 - ky;
                p = operands.brush->Get(static_cast<int32_t>(Modulo(px - ox, operands.brush->width)),
                                        static_cast<int32_t>(Modulo(py - oy, operands.brush->height)));
            }
            uint32_t op = fg;
            if (operands.mask) {
                const RECTL& r = *record.maskRect;
                const uint32_t bit = operands.mask->Get(static_cast<int32_t>(ltr ? r.left + fx : r.right - 1 - fx),
                                                        static_cast<int32_t>(ttb ? r.top + fy : r.bottom - 1 - fy));
                op = (bit & 1) ? fg : bg;
            }
            if (op == 0xAA) continue;
            if (keyed && raw == record.fillColor) continue;
            const uint32_t d = expected.Get(static_cast<int32_t>(x), static_cast<int32_t>(y));
            expected.Set(static_cast<int32_t>(x), static_cast<int32_t>(y), Rop3ByTruthTable(op, d, s, p) & m);
        }
    }
    return S_OK;
}

// An engine that does nothing but count the synchronisations it is asked for.
class CountingEngine : public DisplayEngine {
public:
    HRESULT BeginBlit(BltParams*) override { return S_OK; }
    HRESULT EndBlit(BltParams*) override { return S_OK; }
    HRESULT PrepareLine(LineParams*, int32_t) override { return S_OK; }
    HRESULT CreateSurface(EngineSurface**, int32_t, int32_t, PixelFormat, uint32_t) override { return E_NOTIMPL; }
    HRESULT SetCursorShape(EngineSurface*, EngineSurface*, int32_t, int32_t, int32_t, int32_t) override { return S_OK; }
    HRESULT MoveCursor(int32_t, int32_t) override { return S_OK; }
    HRESULT LoadPalette(const PALETTEENTRY*, uint16_t, uint16_t) override { return S_OK; }
    HRESULT QueryMode(ModeInfo*, int32_t) override { return E_INVALIDARG; }
    int32_t ModeCount() override { return 0; }
    HRESULT ApplyMode(int32_t, HPALETTE*) override { return S_OK; }
    int32_t InVerticalBlank() override { return 0; }
    void SyncBeforeAccess() override { ++syncs; }
    int syncs = 0;
};

// A record over the given surfaces with the conventions of the blit driver:
// both directions 1, no translation.
inline BltParams MakeRecord(EngineSurface* dest, RECTL* destRect, uint32_t rop4) {
    BltParams record{};
    record.blitFunction = GenericBlit;
    record.dest = dest;
    record.destRect = destRect;
    record.rop4 = rop4;
    record.fillColor = NoSolidColor;
    record.leftToRight = 1;
    record.topToBottom = 1;
    return record;
}

inline std::string FormatName(PixelFormat format) {
    static const char* const names[] = {"1bpp", "2bpp", "4bpp", "8bpp", "16bpp", "24bpp", "32bpp", "16bppAlt"};
    return format >= 0 && format < 8 ? names[format] : "other";
}

}  // namespace blit_test
