// Helpers shared by the line and stroke tests: a small engine, surfaces over
// buffers with guard bytes, pixel access written from the packing rules byte
// by byte, and a reference walk of a LineParams record by coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/display_engine.h"
#include "engine/engine_surface.h"
#include "raster/draw_line.h"
#include "raster/line_params.h"
#include "raster/segment_conversion.h"
#include "tests/support/image_compare.h"

namespace linetest {

// An engine with nothing behind it. PrepareLine installs `installed` for the
// phases 0 and 1 and records every phase it is given.
class TestEngine : public DisplayEngine {
public:
    HRESULT BeginBlit(BltParams*) override { return S_OK; }
    HRESULT EndBlit(BltParams*) override { return S_OK; }
    HRESULT PrepareLine(LineParams* params, int32_t phase) override {
        phases.push_back(phase);
        if (prepareStatus < 0) return prepareStatus;
        if (phase == 0 || phase == 1) params->lineFunction = installed;
        return S_OK;
    }
    HRESULT CreateSurface(EngineSurface**, int32_t, int32_t, PixelFormat, uint32_t) override { return E_NOTIMPL; }
    HRESULT SetCursorShape(EngineSurface*, EngineSurface*, int32_t, int32_t, int32_t, int32_t) override {
        return S_OK;
    }
    HRESULT MoveCursor(int32_t, int32_t) override { return S_OK; }
    HRESULT LoadPalette(const PALETTEENTRY*, uint16_t, uint16_t) override { return S_OK; }
    HRESULT QueryMode(ModeInfo*, int32_t) override { return E_INVALIDARG; }
    int32_t ModeCount() override { return 0; }
    HRESULT ApplyMode(int32_t, HPALETTE*) override { return E_INVALIDARG; }
    int32_t InVerticalBlank() override { return 0; }
    void SyncBeforeAccess() override { ++syncCalls; }

    LineFunction installed = DrawLine;
    HRESULT prepareStatus = S_OK;
    std::vector<int32_t> phases;
    int syncCalls = 0;
};

inline int32_t Bpp(PixelFormat format) { return bitsPerPixelByFormat[format]; }

// A wrapping surface over a buffer with guard bytes before and after its
// rows. The rows are `stride` bytes apart (the allocation stride plus any
// extra padding given).
class GuardedSurface {
public:
    static constexpr size_t guardBytes = 64;

    GuardedSurface(int32_t width, int32_t height, PixelFormat format, int32_t extraPadding = 0, uint32_t seed = 1)
        : width_(width), height_(height), format_(format) {
        stride_ = EngineSurface::AllocationStride(width, format) + extraPadding;
        memory_.resize(guardBytes * 2 + static_cast<size_t>(stride_) * height);
        std::mt19937 random(seed);
        for (auto& byte : memory_) byte = static_cast<uint8_t>(random());
        surface_ = std::make_unique<EngineSurface>(width, height, memory_.data() + guardBytes, stride_, format);
    }

    EngineSurface* surface() { return surface_.get(); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t stride() const { return stride_; }
    PixelFormat format() const { return format_; }
    std::vector<uint8_t>& memory() { return memory_; }
    const std::vector<uint8_t>& memory() const { return memory_; }
    uint8_t* bits() { return memory_.data() + guardBytes; }
    const uint8_t* bits() const { return memory_.data() + guardBytes; }

    void Fill(uint8_t value) { std::memset(bits(), value, static_cast<size_t>(stride_) * height_); }

    // Pixel access from the packing rules, one byte at a time.
    uint32_t Read(int32_t x, int32_t y) const {
        const int32_t bpp = Bpp(format_);
        const uint8_t* row = bits() + static_cast<ptrdiff_t>(y) * stride_;
        if (bpp < 8) {
            const uint8_t byte = row[(x * bpp) >> 3];
            const int32_t k = x % (8 / bpp);
            return (byte >> (8 - bpp * (k + 1))) & ((1u << bpp) - 1u);
        }
        const int32_t bytes = bpp / 8;
        uint32_t value = 0;
        for (int32_t b = 0; b < bytes; ++b) value |= static_cast<uint32_t>(row[x * bytes + b]) << (8 * b);
        return value;
    }

    void Write(int32_t x, int32_t y, uint32_t value) {
        const int32_t bpp = Bpp(format_);
        uint8_t* row = bits() + static_cast<ptrdiff_t>(y) * stride_;
        if (bpp < 8) {
            uint8_t& byte = row[(x * bpp) >> 3];
            const int32_t k = x % (8 / bpp);
            const int32_t shift = 8 - bpp * (k + 1);
            const uint32_t mask = ((1u << bpp) - 1u) << shift;
            byte = static_cast<uint8_t>((byte & ~mask) | ((value << shift) & mask));
            return;
        }
        const int32_t bytes = bpp / 8;
        for (int32_t b = 0; b < bytes; ++b) row[x * bytes + b] = static_cast<uint8_t>(value >> (8 * b));
    }

    uint32_t PixelMask() const {
        const int32_t bpp = Bpp(format_);
        return bpp == 32 ? 0xFFFFFFFFu : (1u << bpp) - 1u;
    }

private:
    int32_t width_;
    int32_t height_;
    int32_t stride_;
    PixelFormat format_;
    std::vector<uint8_t> memory_;
    std::unique_ptr<EngineSurface> surface_;
};

inline std::string FormatName(PixelFormat f) {
    switch (f) {
        case Format1Bpp: return "1bpp";
        case Format2Bpp: return "2bpp";
        case Format4Bpp: return "4bpp";
        case Format8Bpp: return "8bpp";
        case Format16Bpp: return "16bpp";
        case Format24Bpp: return "24bpp";
        case Format32Bpp: return "32bpp";
        case Format16BppAlt: return "16bppAlt";
        default: return "format" + std::to_string(int(f));
    }
}

// A raw pixel value as a colour for the difference images.
inline uint32_t PixelAsRgb(PixelFormat format, uint32_t value) {
    const int32_t bpp = Bpp(format);
    if (bpp < 8) return (value * 255u / ((1u << bpp) - 1u)) * 0x010101u;
    if (bpp == 8) return value * 0x010101u;
    if (bpp == 16) {
        return ((value >> 11 & 31u) * 255u / 31u) << 16 | ((value >> 5 & 63u) * 255u / 63u) << 8 |
               (value & 31u) * 255u / 31u;
    }
    return value & 0xFFFFFFu;
}

// Whole-surface comparison: pixels (with difference images written on a
// mismatch, named after the running test), then every other byte of the
// buffer, guards and row padding included.
inline ::testing::AssertionResult SameMemory(const GuardedSurface& expected, const GuardedSurface& actual) {
    if (expected.memory() == actual.memory()) return ::testing::AssertionSuccess();
    std::vector<uint32_t> want, got;
    for (int32_t y = 0; y < expected.height(); ++y) {
        for (int32_t x = 0; x < expected.width(); ++x) {
            want.push_back(expected.Read(x, y));
            got.push_back(actual.Read(x, y));
        }
    }
    if (want != got) {
        static int comparison = 0;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = std::string(test ? test->test_suite_name() : "lines") + "." +
                                 (test ? test->name() : "surface") + "." + std::to_string(++comparison) + "." +
                                 FormatName(expected.format());
        const PixelFormat format = expected.format();
        return PixelValuesEqual(want, got, expected.width(), expected.height(),
                                [format](uint32_t v) { return PixelAsRgb(format, v); }, name);
    }
    std::ostringstream out;
    const size_t guard = GuardedSurface::guardBytes;
    const size_t body = static_cast<size_t>(expected.stride()) * expected.height();
    int reported = 0;
    for (size_t i = 0; i < expected.memory().size() && reported < 12; ++i) {
        if (expected.memory()[i] == actual.memory()[i]) continue;
        ++reported;
        if (i < guard || i >= guard + body) {
            out << " guard byte " << static_cast<long>(i) - static_cast<long>(guard);
        } else {
            out << " padding byte " << (i - guard) % expected.stride() << " of row " << (i - guard) / expected.stride();
        }
        out << " expected 0x" << std::hex << int(expected.memory()[i]) << " got 0x" << int(actual.memory()[i])
            << std::dec << ";";
    }
    return ::testing::AssertionFailure() << "bytes outside the pixels differ:" << out.str();
}

// The binary raster operations as their table defines them.
inline bool ReferenceRop2(uint32_t code, uint32_t p, uint32_t d, uint32_t* result) {
    switch (code) {
        case 1: *result = 0; break;
        case 2: *result = ~(p | d); break;
        case 3: *result = d & ~p; break;
        case 4: *result = ~p; break;
        case 5: *result = p & ~d; break;
        case 6: *result = ~d; break;
        case 7: *result = p ^ d; break;
        case 8: *result = ~(p & d); break;
        case 9: *result = p & d; break;
        case 10: *result = ~(p ^ d); break;
        case 11: *result = d; break;
        case 12: *result = ~p | d; break;
        case 13: *result = p; break;
        case 14: *result = p | ~d; break;
        case 15: *result = p | d; break;
        case 16: *result = 0xFFFFFFFFu; break;
        default: return false;
    }
    return true;
}

struct Point {
    int32_t x;
    int32_t y;
    bool operator==(const Point&) const = default;
    bool operator<(const Point& o) const { return y != o.y ? y < o.y : x < o.x; }
};

// The pixels a record walks, by coordinates: major step every pixel, minor
// step when the error term reaches 0 (never when minorDelta is 0).
inline std::vector<Point> ReferencePixels(const LineParams& p) {
    // major axis is x?, major step, minor step (in x or y)
    struct Octant {
        bool xMajor;
        int32_t majorStep;
        int32_t minorStep;
    };
    static const Octant octants[8] = {
        {true, +1, +1}, {false, +1, +1}, {false, +1, -1}, {true, -1, +1},
        {true, -1, -1}, {false, -1, -1}, {false, -1, +1}, {true, +1, -1},
    };
    std::vector<Point> pixels;
    const Octant& o = octants[p.octant];
    int32_t x = p.xStart;
    int32_t y = p.yStart;
    int64_t e = p.errorTerm;
    for (int32_t k = 0; k < p.pixelCount; ++k) {
        pixels.push_back({x, y});
        if (o.xMajor) x += o.majorStep; else y += o.majorStep;
        if (p.minorDelta != 0) {
            e += p.minorDelta;
            if (e >= 0) {
                if (o.xMajor) y += o.minorStep; else x += o.minorStep;
                e -= p.majorDelta;
            }
        }
    }
    return pixels;
}

// Draws a record pixel by pixel with the reference operations. Returns false
// when a pixel selects an invalid operation (drawing stops there).
inline bool ReferenceDraw(const LineParams& p, GuardedSurface& s) {
    const std::vector<Point> pixels = ReferencePixels(p);
    const uint32_t mask = s.PixelMask();
    for (size_t k = 0; k < pixels.size(); ++k) {
        const uint32_t bit = (p.styleMask >> ((p.stylePosition + k) & 31)) & 1;
        const uint32_t code = bit ? (p.mix >> 8) : (p.mix & 0xFF);
        uint32_t result;
        if (!ReferenceRop2(code, p.solidColor & mask, s.Read(pixels[k].x, pixels[k].y), &result)) return false;
        s.Write(pixels[k].x, pixels[k].y, result & mask);
    }
    return true;
}

// The record fields of a converted segment.
inline LineParams ParamsOf(const SegmentLine& s) {
    LineParams p{};
    p.xStart = s.xStart;
    p.yStart = s.yStart;
    p.pixelCount = s.pixelCount;
    p.majorDelta = s.majorDelta;
    p.minorDelta = s.minorDelta;
    p.errorTerm = s.errorTerm;
    p.octant = s.octant;
    return p;
}

// Whether pixel p is the pixel of the line through a and b at p's major
// coordinate: the line's minor position at the pixel centre (pixel centres
// at multiples of 16) rounds to p's minor coordinate. Exact halves round to
// the smaller y on x-major lines; on y-major lines to the smaller x when the
// line runs right (or straight), the larger when it runs left.
inline bool OnRoundedLine(POINTFIX a, POINTFIX b, Point p) {
    const int64_t dx = int64_t{b.x} - a.x;
    const int64_t dy = int64_t{b.y} - a.y;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // minor position = num / den in 16ths, den > 0
    int64_t num, den, n;
    bool tieLow;
    if (xMajor) {
        num = int64_t{a.y} * dx + (16 * int64_t{p.x} - a.x) * dy;
        den = dx;
        n = p.y;
        tieLow = true;
    } else {
        num = int64_t{a.x} * dy + (16 * int64_t{p.y} - a.y) * dx;
        den = dy;
        n = p.x;
        tieLow = dx >= 0;
    }
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const int64_t low = (16 * n - 8) * den;
    const int64_t high = (16 * n + 8) * den;
    return tieLow ? (low < num && num <= high) : (low <= num && num < high);
}

inline LineParams MakeLine(EngineSurface* dest, int32_t x, int32_t y, int32_t count, int32_t octant,
                           int32_t majorDelta = 1, int32_t minorDelta = 0, int32_t errorTerm = -1) {
    LineParams p{};
    p.lineFunction = DrawLine;
    p.xStart = x;
    p.yStart = y;
    p.pixelCount = count;
    p.majorDelta = majorDelta;
    p.minorDelta = minorDelta;
    p.errorTerm = errorTerm;
    p.octant = octant;
    p.styleMask = 0;
    p.stylePosition = 0;
    p.dest = dest;
    p.solidColor = 0xFFFFFFFFu;
    p.clipRect = nullptr;
    p.mix = 13 | (13 << 8);
    return p;
}

inline constexpr PixelFormat drawableFormats[] = {Format1Bpp,  Format2Bpp,  Format4Bpp,    Format8Bpp,
                                                  Format16Bpp, Format24Bpp, Format32Bpp, Format16BppAlt};


}  // namespace linetest
