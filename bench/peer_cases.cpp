// What a user would otherwise pick, on the same buffers as the driver's
// cases: the C library's memset, memcpy and memmove (the machine's limit),
// pixman on the same 5-6-5 frame buffer, and plain loops for the work pixman
// does not do (three-operand raster operations, lines, polygon fills).
#include <pixman.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_case.h"
#include "bench/bench_inputs.h"
#include "bench/device_peers/peer_loops.h"

namespace kdxbench {

namespace {

constexpr uint16_t colour = 0x39E7;
constexpr size_t screenBytes = size_t{screenStride} * screenHeight;

double ScreenUnits() { return screenPixels; }

// pixman images over the frame buffer and the shared inputs; built once.
pixman_image_t* ScreenImage() {
    static pixman_image_t* image = pixman_image_create_bits(
        PIXMAN_r5g6b5, screenWidth, screenHeight, reinterpret_cast<uint32_t*>(FrameBufferBytes()), screenStride);
    return image;
}

pixman_image_t* ImageOf(kdxhost::Bitmap& bitmap, pixman_format_code_t format) {
    return pixman_image_create_bits(format, bitmap.Width(), bitmap.Height(), reinterpret_cast<uint32_t*>(bitmap.Row(0)),
                                    bitmap.Stride());
}

pixman_image_t* SolidImage() {
    static pixman_image_t* image = [] {
        // 0x39E7 expanded to 16 bits a channel, opaque.
        const pixman_color_t c{0x3939, 0x3C3C, 0x3939, 0xFFFF};
        return pixman_image_create_solid_fill(&c);
    }();
    return image;
}

// The 1-bit text mask in pixman's a1 layout: the same covered pixels, with
// the bit order of each byte reversed (pixman keeps the leftmost pixel in
// the lowest bit on this machine).
pixman_image_t* MaskA1() {
    static std::vector<uint32_t> bits;
    static pixman_image_t* image = [] {
        kdxhost::Bitmap& mask = TextMask1();
        bits.resize(static_cast<size_t>(mask.Stride()) * mask.Height() / 4);
        auto* bytes = reinterpret_cast<uint8_t*>(bits.data());
        for (int32_t y = 0; y < mask.Height(); ++y)
            for (int32_t i = 0; i < mask.Stride(); ++i) {
                uint8_t b = mask.Row(y)[i], r = 0;
                for (int k = 0; k < 8; ++k) r |= static_cast<uint8_t>(((b >> k) & 1) << (7 - k));
                bytes[static_cast<size_t>(y) * mask.Stride() + i] = r;
            }
        return pixman_image_create_bits(PIXMAN_a1, mask.Width(), mask.Height(), bits.data(), mask.Stride());
    }();
    return image;
}

// The 4-bit text mask as 8-bit coverage (nibble x 17).
pixman_image_t* MaskA8() {
    static std::vector<uint32_t> bits(static_cast<size_t>(screenPixels) / 4);
    static pixman_image_t* image = [] {
        kdxhost::Bitmap& mask = TextMask4();
        auto* bytes = reinterpret_cast<uint8_t*>(bits.data());
        for (int32_t y = 0; y < screenHeight; ++y)
            for (int32_t x = 0; x < screenWidth; ++x)
                bytes[static_cast<size_t>(y) * screenWidth + x] = static_cast<uint8_t>(mask.Get(x, y) * 17);
        return pixman_image_create_bits(PIXMAN_a8, screenWidth, screenHeight, bits.data(), screenWidth);
    }();
    return image;
}

pixman_image_t* HalfSizeSource() {
    static pixman_image_t* image = [] {
        pixman_image_t* source = ImageOf(SmallSourceBitmap(), PIXMAN_r5g6b5);
        pixman_transform_t transform;
        pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
        pixman_image_set_transform(source, &transform);
        pixman_image_set_filter(source, PIXMAN_FILTER_NEAREST, nullptr, 0);
        return source;
    }();
    return image;
}

// ROP3 evaluation 64 bits (four pixels) at a time, as the sum of the
// operation's minterms: for every set bit i of the truth table, the AND of
// P, S and D each taken plain or inverted as bit i's index says.
inline uint64_t Minterms(uint64_t d, uint64_t s, uint64_t p, uint32_t rop3) {
    uint64_t result = 0;
    for (uint32_t i = 0; i < 8; ++i)
        if ((rop3 >> i) & 1) result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return result;
}

// The 8 x 8 pattern of the driver's brush, row after row.
const uint16_t* PatternPixels() {
    static std::vector<uint16_t> pixels = [] {
        std::vector<uint16_t> p(64);
        kdxhost::Bitmap& pattern = PatternBitmap();
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) p[static_cast<size_t>(y) * 8 + x] = static_cast<uint16_t>(pattern.Get(x, y));
        return p;
    }();
    return pixels.data();
}

// The screen combined with the source bitmap and the pattern.
void MintermScreen(uint32_t rop3) {
    uint8_t* dest = FrameBufferBytes();
    const uint8_t* source = SourceBitmap().Row(0);
    const uint16_t* pattern = PatternPixels();
    for (int32_t y = 0; y < screenHeight; ++y) {
        uint64_t p[2];
        std::memcpy(p, pattern + (y & 7) * 8, sizeof p);
        uint8_t* d = dest + static_cast<size_t>(y) * screenStride;
        const uint8_t* s = source + static_cast<size_t>(y) * screenStride;
        for (int32_t i = 0; i < screenStride / 8; ++i) {
            uint64_t dw, sw;
            std::memcpy(&dw, d + i * 8, 8);
            std::memcpy(&sw, s + i * 8, 8);
            dw = Minterms(dw, sw, p[i & 1], rop3);
            std::memcpy(d + i * 8, &dw, 8);
        }
    }
}

// Bit by bit: each result bit looked up in the truth table.
void BitwiseScreen(uint32_t rop3) {
    uint16_t* dest = FrameBuffer();
    const auto* source = reinterpret_cast<const uint16_t*>(SourceBitmap().Row(0));
    const uint16_t* pattern = PatternPixels();
    for (int32_t y = 0; y < screenHeight; ++y)
        for (int32_t x = 0; x < screenWidth; ++x) {
            const size_t at = static_cast<size_t>(y) * screenWidth + x;
            const uint32_t d = dest[at], s = source[at], p = pattern[(y & 7) * 8 + (x & 7)];
            uint32_t result = 0;
            for (int bit = 0; bit < 16; ++bit) {
                const uint32_t index = ((p >> bit) & 1) << 2 | ((s >> bit) & 1) << 1 | ((d >> bit) & 1);
                result |= ((rop3 >> index) & 1) << bit;
            }
            dest[at] = static_cast<uint16_t>(result);
        }
}

// A polygon filled row by row, testing every edge at each row's pixel
// centres and painting where the non-zero winding rule says inside.
class EdgeScanFill {
public:
    explicit EdgeScanFill(const Polygon& polygon) {
        const size_t n = polygon.points.size();
        for (size_t i = 0; i < n; ++i) {
            const POINTFIX a = polygon.points[i], b = polygon.points[(i + 1) % n];
            if (a.y == b.y) continue;
            edges_.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
        }
        crossings_.reserve(edges_.size());
    }

    void Fill() {
        uint16_t* dest = FrameBuffer();
        for (int32_t y = 0; y < screenHeight; ++y) {
            const int64_t centre = int64_t{y} * 16 + 8;
            crossings_.clear();
            for (const Edge& e : edges_) {
                if (centre < e.y0 || centre >= e.y1) continue;
                const int64_t x = e.x0 + (centre - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
                crossings_.push_back({x, e.direction});
            }
            std::sort(crossings_.begin(), crossings_.end(),
                      [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings_.size(); ++i) {
                winding += crossings_[i].direction;
                if (winding == 0) continue;
                // Pixels whose centre x * 16 + 8 lies in [from, to).
                const int64_t first = std::max<int64_t>(0, (crossings_[i].x - 8 + 15) >> 4);
                const int64_t last = std::min<int64_t>(screenWidth, (crossings_[i + 1].x - 8 + 15) >> 4);
                uint16_t* row = dest + static_cast<size_t>(y) * screenWidth;
                for (int64_t x = first; x < last; ++x) row[x] = colour;
            }
        }
    }

private:
    struct Edge {
        int64_t x0, y0, x1, y1;
        int direction;
    };
    struct Crossing {
        int64_t x;
        int direction;
    };
    std::vector<Edge> edges_;
    std::vector<Crossing> crossings_;
};

}  // namespace

void RegisterPeerCases() {
    RegisterCase("peer/memset", ScreenUnits, [] { std::memset(FrameBufferBytes(), 0x39, screenBytes); });
    RegisterCase("peer/pixman_fill", ScreenUnits, [] {
        pixman_fill(reinterpret_cast<uint32_t*>(FrameBufferBytes()), screenStride / 4, 16, 0, 0, screenWidth,
                    screenHeight, colour);
    });
    RegisterCase(
        "peer/memmove_rows", [] { return double{screenWidth} * (screenHeight - 1); },
        [] {
            uint8_t* fb = FrameBufferBytes();
            for (int32_t y = 0; y + 1 < screenHeight; ++y)
                std::memmove(fb + static_cast<size_t>(y) * screenStride, fb + static_cast<size_t>(y + 1) * screenStride,
                             screenStride);
        });
    RegisterCase("peer/memcpy", ScreenUnits, [] { std::memcpy(FrameBufferBytes(), SourceBitmap().Row(0), screenBytes); });
    RegisterCase("peer/pixman_blt", ScreenUnits, [] {
        pixman_blt(reinterpret_cast<uint32_t*>(SourceBitmap().Row(0)), reinterpret_cast<uint32_t*>(FrameBufferBytes()),
                   screenStride / 4, screenStride / 4, 16, 16, 0, 0, 0, 0, screenWidth, screenHeight);
    });
    RegisterCase("peer/pixman_over_a1", ScreenUnits, [] {
        pixman_image_composite32(PIXMAN_OP_OVER, SolidImage(), MaskA1(), ScreenImage(), 0, 0, 0, 0, 0, 0, screenWidth,
                                 screenHeight);
    });
    RegisterCase("peer/pixman_over_a8", ScreenUnits, [] {
        pixman_image_composite32(PIXMAN_OP_OVER, SolidImage(), MaskA8(), ScreenImage(), 0, 0, 0, 0, 0, 0, screenWidth,
                                 screenHeight);
    });
    RegisterCase("peer/pixman_scale_nearest", ScreenUnits, [] {
        pixman_image_composite32(PIXMAN_OP_SRC, HalfSizeSource(), nullptr, ScreenImage(), 0, 0, 0, 0, 0, 0,
                                 screenWidth, screenHeight);
    });

    for (const auto& peer : {std::pair{"peer/minterm_B8", 0xB8u}, std::pair{"peer/minterm_E2", 0xE2u},
                             std::pair{"peer/minterm_96", 0x96u}}) {
        const uint32_t rop3 = peer.second;
        RegisterCase(peer.first, ScreenUnits, [rop3] { MintermScreen(rop3); });
    }
    RegisterCase(
        "peer/minterm_all", [] { return 256.0 * screenPixels; },
        [] {
            for (uint32_t rop3 = 0; rop3 < 256; ++rop3) MintermScreen(rop3);
        });
    RegisterCase("peer/bitwise_96", ScreenUnits, [] { BitwiseScreen(0x96); });

    RegisterCase(
        "peer/bresenham", [] { return static_cast<double>(RandomSegments().size()); },
        [] {
            for (const Segment& s : RandomSegments()) kdxpeers::Bresenham(FrameBuffer(), screenWidth, s, colour);
        });

    // The store limit of a fill: each span of the polygon filled by the C
    // library's memset, as the device's peer fills them (the colour's two
    // bytes equal, so that memset can store it); per pixel of the spans.
    for (const auto& peer : {std::pair{"peer/spans_star5", &FivePointStar()},
                             std::pair{"peer/spans_poly50", &FiftyVertexPolygon()}}) {
        std::vector<kdxcases::Point> points;
        for (const POINTFIX& p : peer.second->points) points.push_back(kdxcases::Point{p.x, p.y});
        auto spans = std::make_shared<std::vector<kdxpeers::Span>>(
            kdxpeers::PolygonSpans(points, screenWidth, screenHeight));
        RegisterCase(
            peer.first,
            [spans] {
                double count = 0;
                for (const kdxpeers::Span& s : *spans) count += s.right - s.left;
                return count;
            },
            [spans] { kdxpeers::FillSpans(FrameBufferBytes(), screenStride, *spans, 0x39); });
    }

    for (const auto& peer : {std::pair{"peer/edges_star5", &FivePointStar()},
                             std::pair{"peer/edges_poly50", &FiftyVertexPolygon()},
                             std::pair{"peer/edges_star1000", &ThousandVertexStar()}}) {
        const char* name = peer.first;
        auto fill = std::make_shared<EdgeScanFill>(*peer.second);
        // Per pixel of the polygon, counted as the fill paints it.
        RegisterCase(
            name,
            [fill] {
                std::memset(FrameBufferBytes(), 0, screenBytes);
                fill->Fill();
                double count = 0;
                for (int32_t i = 0; i < screenPixels; ++i) count += FrameBuffer()[i] == colour;
                return count;
            },
            [fill] { fill->Fill(); });
    }
}

}  // namespace kdxbench
