/*
 * Does fills, scrolls, raster operations, lines and polygons with plain loops and C library calls
 * on memory the caller owns. Polygon work is split in two: PolygonSpans turns points into runs
 * clipped to the screen, and FillSpans writes such runs, so the geometry can be kept out of a
 * measurement. The other functions do not clip, so their callers must pass coordinates that lie
 * inside the buffer. The one thing kept between calls is a constant table of raster loops.
 */
#include "bench/device_peers/peer_loops.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "bench/device_peers/rop3_forms.h"

namespace kdxpeers {

void FillWithMemset(uint8_t* dest, int32_t stride, int32_t width, int32_t height, uint8_t value) {
    // Without gaps between rows one call covers everything; with gaps, the bytes past each row's
    // width stay as they were.
    if (stride == width * 2) {
        std::memset(dest, value, static_cast<size_t>(stride) * height);
        return;
    }
    for (int32_t y = 0; y < height; ++y) std::memset(dest + static_cast<size_t>(y) * stride, value, width * 2u);
}

void ScrollRows(uint8_t* screen, int32_t stride, int32_t width, int32_t height) {
    // Going from the top down matters: each row is read before the next step overwrites it. The
    // last row keeps its content.
    for (int32_t y = 0; y + 1 < height; ++y)
        std::memmove(screen + static_cast<size_t>(y) * stride, screen + static_cast<size_t>(y + 1) * stride, width * 2u);
}

namespace {

using PatternWords = std::array<std::array<uint32_t, 4>, 8>;

// The code is a template parameter, so the operation is fixed at compile time and the inner loop
// makes no choice per word. The pattern repeats every 8 rows and every 4 words, which is 8 pixels.
template <uint8_t code>
void Rop3Rows(uint32_t* dest, int32_t destStride, const uint32_t* source, int32_t sourceStride,
              const PatternWords& pattern, int32_t words, int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        const std::array<uint32_t, 4>& p = pattern[y & 7];
        uint32_t* d = dest + static_cast<size_t>(y) * destStride;
        const uint32_t* s = source + static_cast<size_t>(y) * sourceStride;
        for (int32_t i = 0; i < words; ++i) d[i] = Rop3Evaluate<code>(p[i & 3], s[i], d[i]);
    }
}

using Rop3Loop = void (*)(uint32_t*, int32_t, const uint32_t*, int32_t, const PatternWords&, int32_t, int32_t);

// Expands the codes in ascending order, so a loop's index in the table is its raster code.
template <size_t... codes>
constexpr std::array<Rop3Loop, 256> Rop3Loops(std::index_sequence<codes...>) {
    return {&Rop3Rows<codes>...};
}
constexpr std::array<Rop3Loop, 256> rop3Loops = Rop3Loops(std::make_index_sequence<256>());

// x rounded up to a whole unit: ceil(n / d) for d > 0.
int64_t CeilDiv(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -((-n) / d); }

}  // namespace

void Rop3Rectangle(uint32_t rop3, uint32_t* dest, int32_t destStride, const uint32_t* source, int32_t sourceStride,
                   const uint16_t* pattern, int32_t words, int32_t height) {
    // The left pixel of each pair goes into the low half, as it lies in a little-endian screen
    // word: 0x1111 followed by 0x2222 gives 0x22221111.
    PatternWords patternWords{};
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t k = 0; k < 4; ++k)
            patternWords[y][k] = uint32_t{pattern[y * 8 + 2 * k]} | uint32_t{pattern[y * 8 + 2 * k + 1]} << 16;
    rop3Loops[rop3 & 0xFF](dest, destStride, source, sourceStride, patternWords, words, height);
}

void Bresenham(uint16_t* pixels, int32_t rowPixels, const kdxcases::Segment& s, uint16_t colour) {
    const int32_t dx = std::abs(s.x1 - s.x0), dy = std::abs(s.y1 - s.y0);
    const int32_t stepX = s.x1 >= s.x0 ? 1 : -1;
    const int32_t stepY = s.y1 >= s.y0 ? rowPixels : -rowPixels;
    const bool xMajor = dx >= dy;
    const int32_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    // Steps are offsets into the pixel array, so one loop serves every direction.
    const int32_t majorStep = xMajor ? stepX : stepY, minorStep = xMajor ? stepY : stepX;
    int32_t at = s.y0 * rowPixels + s.x0;
    // From (0,0) to (5,2) the error starts at 4 - 5 = -1 and the loop draws (0,0), (1,0), (2,1),
    // (3,1), (4,2). A segment whose ends coincide draws nothing.
    int32_t error = 2 * minor - major;
    for (int32_t i = 0; i < major; ++i) {
        pixels[at] = colour;
        if (error > 0) {
            at += minorStep;
            error -= 2 * major;
        }
        at += majorStep;
        error += 2 * minor;
    }
}

std::vector<Span> PolygonSpans(const std::vector<kdxcases::Point>& points, int32_t width, int32_t height) {
    struct Edge {
        int64_t xTop, yTop, xBottom, yBottom;
        int direction;
    };
    std::vector<Edge> edges;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const kdxcases::Point a = points[i], b = points[(i + 1) % n];
        // A horizontal edge has no height to divide by, and under the rule of top included, bottom
        // excluded it crosses no row.
        if (a.y == b.y) continue;
        // Edges are stored top first; the direction keeps which way the outline ran, which the
        // winding sum needs.
        edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
    }
    struct Crossing {
        int64_t x;
        int direction;
    };
    std::vector<Span> spans;
    std::vector<Crossing> crossings;
    for (int32_t y = 0; y < height; ++y) {
        const int64_t centre = int64_t{y} * 16;
        crossings.clear();
        for (const Edge& e : edges) {
            if (centre < e.yTop || centre >= e.yBottom) continue;
            // For an edge from (0,0) to (10,48), row 1 has its centre at 16, where x is 160 / 48 =
            // 3.33, rounded up to 4.
            const int64_t x = e.xTop + CeilDiv((centre - e.yTop) * (e.xBottom - e.xTop), e.yBottom - e.yTop);
            crossings.push_back({x, e.direction});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].direction;
            if (winding == 0) continue;
            // Pixels whose centre 16 x lies in [from, to).
            const int64_t left = std::max<int64_t>(0, (crossings[i].x + 15) >> 4);
            // Adding 15 before the shift rounds up to a whole pixel: crossings at 20 and 50 give
            // left 2 and right 4, the pixels with centres 32 and 48.
            const int64_t right = std::min<int64_t>(width, (crossings[i + 1].x + 15) >> 4);
            if (left < right) {
                // Where the winding passes from one non-zero value to another the runs touch;
                // joining them saves a memset call.
                if (!spans.empty() && spans.back().y == y && spans.back().right == left)
                    spans.back().right = static_cast<int32_t>(right);
                else
                    spans.push_back(Span{y, static_cast<int32_t>(left), static_cast<int32_t>(right)});
            }
        }
    }
    return spans;
}

void FillSpans(uint8_t* dest, int32_t stride, const std::vector<Span>& spans, uint8_t value) {
    for (const Span& s : spans)
        std::memset(dest + static_cast<size_t>(s.y) * stride + s.left * 2, value, (s.right - s.left) * 2u);
}

}  // namespace kdxpeers
