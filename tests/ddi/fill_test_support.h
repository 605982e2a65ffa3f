// Shared by the path-filling tests: figures of 28.4 points, the independent
// point test that says which pixels a fill must paint, paths built from
// figures, random figures from seeded generators, and whole-surface pictures
// compared with difference images.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/surface_image.h"
#include "tests/support/image_compare.h"

namespace filltest {

// 28.4 fixed point, 16 units per pixel; pixel centres at multiples of 16.
struct Point {
    int64_t x, y;
};
using Figure = std::vector<Point>;  // closed: the last point joins the first

// Mixes: the low byte is the foreground ROP2, bits 8 to 11 the background.
constexpr MIX copyPen = 0x0D0D;  // R2_COPYPEN both
constexpr MIX xorPen = 0x0707;   // R2_XORPEN both

// Fill options of the platform, which a fill does not consult.
constexpr FLONG alternateFill = 1;  // FP_ALTERNATEMODE
constexpr FLONG windingFill = 2;    // FP_WINDINGMODE

// Exact products of two 64-bit values, for comparing them: a sign and a
// 128-bit magnitude in two halves.
struct WideProduct {
    bool negative;
    uint64_t high, low;
};

inline WideProduct Multiply(int64_t a, int64_t b) {
    const uint64_t x = a < 0 ? 0 - static_cast<uint64_t>(a) : static_cast<uint64_t>(a);
    const uint64_t y = b < 0 ? 0 - static_cast<uint64_t>(b) : static_cast<uint64_t>(b);
    const uint64_t x0 = x & 0xFFFFFFFFu, x1 = x >> 32, y0 = y & 0xFFFFFFFFu, y1 = y >> 32;
    const uint64_t p00 = x0 * y0, p01 = x0 * y1, p10 = x1 * y0, p11 = x1 * y1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    const WideProduct product{(a < 0) != (b < 0), p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32),
                              (p00 & 0xFFFFFFFFu) | (middle << 32)};
    if (product.high == 0 && product.low == 0) return WideProduct{false, 0, 0};
    return product;
}

// a * b >= c * d, exactly.
inline bool ProductAtLeast(int64_t a, int64_t b, int64_t c, int64_t d) {
    const WideProduct p = Multiply(a, b);
    const WideProduct q = Multiply(c, d);
    if (p.negative != q.negative) return q.negative;
    const bool pLarger = p.high != q.high ? p.high > q.high : p.low > q.low;
    const bool equal = p.high == q.high && p.low == q.low;
    return equal || (pLarger != p.negative);
}

// Non-zero winding at the centre (16 px, 16 py) with the left and top
// boundaries inside: the edge from a to b, taken with a above b, counts when
// a.y <= Y < b.y and it crosses the row at or left of X, that is
// (X - a.x) * (b.y - a.y) >= (Y - a.y) * (b.x - a.x); it counts +1 when the
// figure runs down along it and -1 when it runs up. The products are taken
// exactly, so any 28.4 coordinates will do.
inline int Winding(const std::vector<Figure>& figures, int64_t px, int64_t py) {
    const int64_t X = 16 * px;
    const int64_t Y = 16 * py;
    int winding = 0;
    for (const Figure& figure : figures) {
        for (size_t i = 0; i < figure.size(); ++i) {
            Point a = figure[i];
            Point b = figure[(i + 1) % figure.size()];
            int direction = 1;
            if (a.y > b.y) {
                std::swap(a, b);
                direction = -1;
            }
            if (a.y == b.y || Y < a.y || Y >= b.y) continue;
            if (ProductAtLeast(X - a.x, b.y - a.y, Y - a.y, b.x - a.x)) winding += direction;
        }
    }
    return winding;
}

inline bool Inside(const std::vector<Figure>& figures, int64_t px, int64_t py) {
    return Winding(figures, px, py) != 0;
}

inline bool InRect(const RECTL& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// How figures become path records.
struct PathShape {
    bool close = true;  // PD_CLOSEFIGURE on the last record of each figure
    size_t split = 0;   // records of at most this many points (0: one per figure)
};

inline void AddFigures(kdxhost::Path& path, const std::vector<Figure>& figures, PathShape shape = {}) {
    path.SplitFigures(shape.split);
    for (const Figure& figure : figures) {
        path.MoveTo(static_cast<FIX>(figure[0].x), static_cast<FIX>(figure[0].y));
        for (size_t i = 1; i < figure.size(); ++i) {
            path.LineTo(static_cast<FIX>(figure[i].x), static_cast<FIX>(figure[i].y));
        }
        if (shape.close) path.Close();
    }
    path.Records();  // ends the last figure
}

// A rectangle of whole pixels as a figure, clockwise on the screen.
inline Figure PixelRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    return {{16 * left, 16 * top}, {16 * right, 16 * top}, {16 * right, 16 * bottom}, {16 * left, 16 * bottom}};
}

// Random figures: 1 to 3 of 3 to 8 points inside [x0, x1] x [y0, y1]
// (28.4), so most are self-intersecting. Half the points are snapped to
// whole or half pixels, where the boundary rules decide.
inline std::vector<Figure> RandomFigures(std::mt19937& random, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    std::vector<Figure> figures(1 + random() % 3);
    for (Figure& figure : figures) {
        figure.resize(3 + random() % 6);
        for (Point& p : figure) {
            p.x = x0 + static_cast<int64_t>(random() % static_cast<uint64_t>(x1 - x0 + 1));
            p.y = y0 + static_cast<int64_t>(random() % static_cast<uint64_t>(y1 - y0 + 1));
            switch (random() % 4) {
                case 0: p.x -= p.x % 16, p.y -= p.y % 16; break;
                case 1: p.x -= p.x % 8, p.y -= p.y % 8; break;
                default: break;
            }
        }
    }
    return figures;
}

// Pixel values of a surface, row by row.
using Picture = std::vector<uint32_t>;

inline Picture Snapshot(const kdxhost::PixelView& view) { return kdxhost::ValuesOf(view); }

inline void Restore(const kdxhost::PixelView& view, const Picture& picture) {
    for (int32_t y = 0; y < view.height; ++y) {
        for (int32_t x = 0; x < view.width; ++x) view.Set(x, y, picture[static_cast<size_t>(y) * view.width + x]);
    }
}

inline void FillRandom(const kdxhost::PixelView& view, uint32_t seed) {
    std::mt19937 random(seed);
    for (int32_t y = 0; y < view.height; ++y) {
        for (int32_t x = 0; x < view.width; ++x) view.Set(x, y, random());
    }
}

// The bits a pixel of the depth holds.
inline uint32_t PixelMask(int32_t bitsPerPixel) {
    return bitsPerPixel >= 32 ? 0xFFFFFFFFu : (1u << bitsPerPixel) - 1u;
}

// The picture after a fill: pixels for which `painted` holds get
// `paint(old value)`.
inline Picture Painted(Picture picture, int32_t width, const std::function<bool(int32_t, int32_t)>& painted,
                       const std::function<uint32_t(uint32_t)>& paint) {
    for (size_t i = 0; i < picture.size(); ++i) {
        const int32_t x = static_cast<int32_t>(i % static_cast<size_t>(width));
        const int32_t y = static_cast<int32_t>(i / static_cast<size_t>(width));
        if (painted(x, y)) picture[i] = paint(picture[i]);
    }
    return picture;
}

// Raw values to colours for the images: 16 bpp is RGB 5-6-5, 24 and 32 bpp
// are 0xRRGGBB, smaller depths are shades of grey.
inline PixelValueToRgb ToRgb(int32_t bitsPerPixel) {
    if (bitsPerPixel == 16) return kdxhost::ExpandRgb565;
    if (bitsPerPixel >= 24) return [](uint32_t v) { return v & 0xFFFFFFu; };
    const uint32_t top = PixelMask(bitsPerPixel);
    return [top](uint32_t v) {
        const uint32_t grey = v * 255u / top;
        return grey * 0x010101u;
    };
}

// The whole surface against a picture; images of both and their difference
// are written on a mismatch, named after the running test and `what`.
inline ::testing::AssertionResult SurfaceIs(const kdxhost::PixelView& view, const Picture& expected,
                                            const std::string& what) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name() + "." + what;
    return PixelValuesEqual(expected, Snapshot(view), view.width, view.height, ToRgb(view.bitsPerPixel), name);
}

}  // namespace filltest
