#include "raster/fast_stretch.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "raster/memory_access.h"

namespace {

constexpr int64_t bytesPerPixel = 2;

bool Inside(const RECTL& rect, const EngineSurface& surface) {
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           rect.right <= surface.width && rect.bottom <= surface.height;
}

// The bytes a rectangle of a 16-bit surface spans, from its lowest to past
// its highest address (rows may be stored bottom-up).
struct Span {
    uintptr_t low;
    uintptr_t high;
};
Span SpanOf(const RECTL& rect, const EngineSurface& surface) {
    const int64_t first = int64_t{rect.top} * surface.stride;
    const int64_t last = int64_t{rect.bottom - 1} * surface.stride;
    const uintptr_t base = reinterpret_cast<uintptr_t>(surface.bits);
    return Span{base + static_cast<uintptr_t>(std::min(first, last) + rect.left * bytesPerPixel),
                base + static_cast<uintptr_t>(std::max(first, last) + rect.right * bytesPerPixel)};
}

// Rows of a surface that lie apart from each other.
bool RowsApart(const EngineSurface& surface) {
    return int64_t{surface.stride} >= surface.width * bytesPerPixel ||
           -int64_t{surface.stride} >= surface.width * bytesPerPixel;
}

// Every row of the surface starts at an even address.
bool RowsAligned(const EngineSurface& surface) {
    return ((reinterpret_cast<uintptr_t>(surface.bits) | static_cast<uintptr_t>(surface.stride)) & 1) == 0;
}

// One destination row from one source row through the column map. Pixels
// are copied with memcpy, defined at any address; when every row of both
// surfaces is aligned the copies are told so once for the call, so that a
// core without unaligned access (the device's) makes each a single load and
// store rather than a call or a byte-wise copy. The width is at most the
// column map's, so the loop counts in the machine's own word.
template <bool aligned>
void ResampleRow(uint8_t* out, const uint8_t* in, const uint32_t* columns, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        uint16_t pixel;
        uint8_t* at = out + x * sizeof pixel;
        if constexpr (aligned) {
            StoreAligned<uint16_t>(at, LoadAligned<uint16_t>(in + columns[x]));
        } else {
            std::memcpy(&pixel, in + columns[x], sizeof pixel);
            std::memcpy(at, &pixel, sizeof pixel);
        }
    }
}

}  // namespace

bool CopyStretched16(const StretchWalk& walk) {
    const EngineSurface& dest = *walk.dest;
    const EngineSurface& source = *walk.source;
    if (dest.format != Format16Bpp || source.format != Format16Bpp) return false;
    if (!Inside(walk.from, source) || !Inside(walk.drawn, dest)) return false;
    if (!RowsApart(dest) || !RowsApart(source)) return false;
    const int64_t width = int64_t{walk.drawn.right} - walk.drawn.left;
    const int64_t rows = int64_t{walk.drawn.bottom} - walk.drawn.top;
    if (width > stretchCopyMaxWidth) return false;
    const Span read = SpanOf(walk.from, source);
    const Span written = SpanOf(walk.drawn, dest);
    if (read.low < written.high && written.low < read.high) return false;

    // The column map, indexed by destination column from the drawn left
    // edge: the byte offset in a source row of the pixel that column shows.
    // The horizontal stepping is the generic walk's own: after each pixel the
    // source moves on by one plus what the step returns (-1 when the next
    // pixel repeats this one, the pixels passed over in a reduction).
    uint32_t columns[stretchCopyMaxWidth];
    StretchAxis horizontal = walk.horizontal;
    const int64_t columnStep = walk.leftToRight ? 1 : -1;
    int64_t column = walk.firstColumn;
    for (int64_t k = 0; k < width; ++k) {
        const int64_t x = walk.destLeftToRight ? k : width - 1 - k;
        columns[x] = static_cast<uint32_t>(column * bytesPerPixel);
        column += columnStep * (1 + horizontal.StepPixel());
    }

    // Rows in the destination's walking order; the vertical stepping is the
    // generic walk's, once per row before it is drawn.
    StretchAxis vertical = walk.vertical;
    const int64_t rowStep = walk.topToBottom ? 1 : -1;
    int64_t sourceRow = walk.firstRow;
    int64_t previousSourceRow = -1;
    const uint8_t* previousDest = nullptr;
    const size_t rowBytes = static_cast<size_t>(width * bytesPerPixel);
    const bool aligned = RowsAligned(dest) && RowsAligned(source);
    for (int64_t j = 0; j < rows; ++j) {
        bool repeat = false;
        sourceRow += rowStep * vertical.StepRow(repeat);
        const int64_t y = walk.destTopToBottom ? walk.drawn.top + j : walk.drawn.bottom - 1 - j;
        uint8_t* out = dest.bits + static_cast<intptr_t>(y * dest.stride + walk.drawn.left * bytesPerPixel);
        if (sourceRow == previousSourceRow) {
            // The same source row again: the row just drawn is its image.
            std::memcpy(out, previousDest, rowBytes);
        } else {
            const uint8_t* in = source.bits + static_cast<intptr_t>(sourceRow * source.stride);
            if (aligned) {
                ResampleRow<true>(out, in, columns, static_cast<int32_t>(width));
            } else {
                ResampleRow<false>(out, in, columns, static_cast<int32_t>(width));
            }
        }
        previousSourceRow = sourceRow;
        previousDest = out;
        if (!repeat) sourceRow += rowStep;
    }
    return true;
}
