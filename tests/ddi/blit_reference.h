// An independent model of what a block transfer must produce, pixel by pixel
// from coordinates: raster operations from their truth tables, colour
// translations from their definitions, brush phases by true modulo, and the
// nearest-neighbour stretch by a closed form. Tests compute expected images
// with it and compare whole surfaces.
#pragma once

#include <cstdint>
#include <vector>

#include "host/pixel_view.h"
#include "host/surface_image.h"
#include "platform.h"

namespace blitref {

inline uint32_t DepthMask(int32_t bpp) { return bpp >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << bpp) - 1; }

// Three-operand raster operation: result bit i is bit (P_i * 4 + S_i * 2 + D_i)
// of rop3, over all 32 bits.
inline uint32_t Rop3(uint32_t rop3, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t result = 0;
    for (int i = 0; i < 32; ++i) {
        const uint32_t index = ((p >> i & 1) << 2) | ((s >> i & 1) << 1) | (d >> i & 1);
        result |= ((rop3 >> index) & 1) << i;
    }
    return result;
}

// Two-operand mix code 1 to 16: result bit i is bit (P_i * 2 + D_i) of
// (code - 1).
inline uint32_t Rop2(uint32_t code, uint32_t p, uint32_t d) {
    uint32_t result = 0;
    for (int i = 0; i < 32; ++i) {
        const uint32_t index = ((p >> i & 1) << 1) | (d >> i & 1);
        result |= (((code - 1) >> index) & 1) << i;
    }
    return result;
}

// Nearest-neighbour stretch of sw source pixels onto dw destination pixels:
// the source pixel destination pixel i (counted in walking order) takes.
// The driver steps integer error terms; summing those steps gives
//   expansion (dw > sw): floor((2i + 1) sw / (2 dw))
//   reduction (dw < sw): ceil((2i + 1) sw / (2 dw)) - 1
// that is the source pixel under the centre of destination pixel i, where a
// centre that falls exactly on a boundary between two source pixels takes
// the later one when expanding and the earlier one when reducing.
inline int32_t StretchSource(int32_t i, int32_t sw, int32_t dw) {
    const int64_t n = (2 * int64_t{i} + 1) * sw;
    const int64_t d = 2 * int64_t{dw};
    if (dw > sw) return static_cast<int32_t>(n / d);
    if (dw < sw) return static_cast<int32_t>((n + d - 1) / d - 1);
    return i;
}

// Pixel values of one surface, row by row from the top.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bpp = 0;
    std::vector<uint32_t> values;

    bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t Get(int32_t x, int32_t y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
    void Set(int32_t x, int32_t y, uint32_t v) { values[size_t(y) * size_t(width) + size_t(x)] = v & DepthMask(bpp); }
};

inline Image Snapshot(const kdxhost::PixelView& view) {
    return Image{view.width, view.height, view.bitsPerPixel, kdxhost::ValuesOf(view)};
}

// A colour translation as the graphics subsystem defines it.
struct ColourModel {
    enum Kind { Identity, Table, ToMono, Bitfields };
    Kind kind = Identity;
    std::vector<uint32_t> table;   // Table: indexed by the source value
    uint32_t background = 0;       // ToMono: this value gives 1, all others 0
    uint32_t sourceMasks[3] = {};  // Bitfields: red, green, blue
    uint32_t destMasks[3] = {};

    uint32_t operator()(uint32_t v) const {
        switch (kind) {
            case Identity:
                return v;
            case Table:
                return table[v];
            case ToMono:
                return v == background ? 1 : 0;
            case Bitfields: {
                // Each channel keeps its most significant bits.
                uint32_t out = 0;
                for (int c = 0; c < 3; ++c) {
                    const uint64_t top = uint64_t(v & sourceMasks[c]) << Leading(sourceMasks[c]);  // at bit 31
                    out |= destMasks[c] & static_cast<uint32_t>((top & 0xFFFFFFFFu) >> Leading(destMasks[c]));
                }
                return out;
            }
        }
        return v;
    }

    // Left shift that brings the mask's top bit to bit 31.
    static int Leading(uint32_t mask) {
        int n = 0;
        while (n < 32 && !(mask & (0x80000000u >> n))) ++n;
        return n;
    }
};

// Pattern: a solid colour, or brush pixels (already in the destination's
// values) repeated from the origin.
struct PatternModel {
    bool solid = true;
    uint32_t colour = 0;
    Image pixels;
    POINTL origin{0, 0};

    uint32_t At(int32_t x, int32_t y) const {
        if (solid) return colour;
        const int32_t w = pixels.width;
        const int32_t h = pixels.height;
        const int32_t px = static_cast<int32_t>(((int64_t{x} - origin.x) % w + w) % w);
        const int32_t py = static_cast<int32_t>(((int64_t{y} - origin.y) % h + h) % h);
        return pixels.Get(px, py);
    }
};

// The brush pixels a pattern realizes to: each pattern value translated.
inline Image RealizedPattern(const Image& pattern, const ColourModel& translate) {
    Image out{pattern.width, pattern.height, 32, pattern.values};
    for (uint32_t& v : out.values) v = translate(v);
    return out;
}

inline bool Inside(const RECTL& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// One block transfer of equal-sized rectangles.
struct BlitModel {
    RECTL dest{};
    uint32_t rop4 = 0xCCCC;
    const Image* source = nullptr;  // read as it was before the blit
    POINTL sourcePoint{0, 0};
    ColourModel translate;
    const Image* mask = nullptr;  // 1 bpp
    POINTL maskPoint{0, 0};
    PatternModel pattern;
    bool transparent = false;
    uint32_t key = 0;         // compared with the untranslated source value
    std::vector<RECTL> clip;  // empty: not clipped
    bool clipped = false;
};

inline bool InClip(const BlitModel& m, int32_t x, int32_t y) {
    if (!m.clipped) return true;
    for (const RECTL& r : m.clip) {
        if (Inside(r, x, y)) return true;
    }
    return false;
}

// The destination after the blit. Clip rectangles must not overlap.
inline void Apply(Image& dest, const BlitModel& m) {
    const uint32_t destMask = DepthMask(dest.bpp);
    const Image before = dest;
    for (int32_t y = m.dest.top; y < m.dest.bottom; ++y) {
        for (int32_t x = m.dest.left; x < m.dest.right; ++x) {
            if (!dest.Contains(x, y) || !InClip(m, x, y)) continue;
            const int32_t i = x - m.dest.left;
            const int32_t j = y - m.dest.top;
            uint32_t raw = 0;
            uint32_t s = 0;
            if (m.source) {
                raw = m.source->Get(m.sourcePoint.x + i, m.sourcePoint.y + j);
                s = m.translate(raw);
            }
            uint32_t rop3 = m.rop4 & 0xFF;
            if (m.mask && !m.mask->Get(m.maskPoint.x + i, m.maskPoint.y + j)) rop3 = (m.rop4 >> 8) & 0xFF;
            if (m.transparent && m.source && raw == m.key) continue;
            const uint32_t d = before.Get(x, y);
            dest.Set(x, y, Rop3(rop3, m.pattern.At(x, y), s, d) & destMask);
        }
    }
}

// A stretch: the source rectangle onto the destination rectangle, which may
// be inverted. Destination pixel i is counted from the rectangle's first
// edge: column left + i, or left - 1 - i when right < left, so an inverted
// rectangle shows the image mirrored (likewise for rows).
struct StretchModel {
    RECTL dest{};
    RECTL source{};
    uint32_t rop4 = 0xCCCC;
    ColourModel translate;
    bool transparent = false;
    uint32_t key = 0;
    std::vector<RECTL> clip;
    bool clipped = false;
};

inline void ApplyStretch(Image& dest, const Image& source, const StretchModel& m) {
    const Image before = dest;
    const bool mirrorX = m.dest.right < m.dest.left;
    const bool mirrorY = m.dest.bottom < m.dest.top;
    const int32_t dw = mirrorX ? m.dest.left - m.dest.right : m.dest.right - m.dest.left;
    const int32_t dh = mirrorY ? m.dest.top - m.dest.bottom : m.dest.bottom - m.dest.top;
    const int32_t sw = m.source.right - m.source.left;
    const int32_t sh = m.source.bottom - m.source.top;
    BlitModel clipOnly;
    clipOnly.clip = m.clip;
    clipOnly.clipped = m.clipped;
    for (int32_t j = 0; j < dh; ++j) {
        const int32_t y = mirrorY ? m.dest.top - 1 - j : m.dest.top + j;
        const int32_t sy = m.source.top + StretchSource(j, sh, dh);
        for (int32_t i = 0; i < dw; ++i) {
            const int32_t x = mirrorX ? m.dest.left - 1 - i : m.dest.left + i;
            if (!dest.Contains(x, y) || !InClip(clipOnly, x, y)) continue;
            const uint32_t raw = source.Get(m.source.left + StretchSource(i, sw, dw), sy);
            if (m.transparent && raw == m.key) continue;
            dest.Set(x, y, Rop3(m.rop4 & 0xFF, 0, m.translate(raw), before.Get(x, y)));
        }
    }
}

}  // namespace blitref
