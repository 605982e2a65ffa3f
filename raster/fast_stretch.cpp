#include "raster/fast_stretch.h"

#include <algorithm>
#include <memory>

#include "engine/blt_params.h"
#include "raster/blit_walk.h"
#include "raster/memory_access.h"
#include "raster/row_parts.h"
#include "raster/word_runs.h"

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

// One destination row from one source row through the column map, two
// pixels to a word where the row's words allow, the pixels before and after
// them one by one. When every row of the source is aligned the pixel loads
// are told so once for the call, so that a core without unaligned access
// (the device's) makes each a single load rather than a byte-wise copy.
template <bool aligned>
uint16_t SourcePixel(const uint8_t* in, uint32_t offset) {
    if constexpr (aligned) {
        return LoadAligned<uint16_t>(in + offset);
    } else {
        return LoadFrom<uint16_t>(in + offset);
    }
}

// Whether, in a row whose first pixel stands `phase` pixels into its word,
// both pixels of every whole word show the same source pixel (as in an
// expansion to twice the width or more, mostly): such a row takes one
// source pixel per word.
bool PairsShareTheirPixel(const uint32_t* columns, int32_t width, int32_t phase) {
    const RowParts parts = SplitRow(phase, 2, width);
    for (int32_t k = 0; k < parts.groups; ++k) {
        const int32_t x = parts.head + 2 * k;
        if (columns[x] != columns[x + 1]) return false;
    }
    return true;
}

template <bool aligned, bool sharedPairs>
void ResampleRow(uint8_t* out, const uint8_t* in, const uint32_t* columns, int32_t width) {
    WalkRow(
        WordParts<uint16_t>(out, width),
        [&](int32_t first, int32_t n) {
            for (int32_t x = first; x < first + n; ++x) StoreTo<uint16_t>(out + 2 * x, SourcePixel<aligned>(in, columns[x]));
        },
        [&](int32_t first, int32_t words) {
            uint8_t* at = out + 2 * first;
            const uint32_t* column = columns + first;
            for (; words > 0; --words, at += 4, column += 2) {
                const uint32_t low = SourcePixel<aligned>(in, column[0]);
                const uint32_t high = sharedPairs ? low : SourcePixel<aligned>(in, column[1]);
                StoreAligned<uint32_t>(at, low | high << 16);
            }
        });
}

// The column map and what the calls of one stretch share.
struct Resampling {
    const uint32_t* columns;
    int32_t width;
    bool aligned;             // every source row starts at an even address
    bool sharedPairs[2];      // PairsShareTheirPixel for rows starting on a word and a pixel into one

    void Row(uint8_t* out, const uint8_t* in) const {
        const bool shared = IsAlignedFor<uint16_t>(out) && sharedPairs[(reinterpret_cast<uintptr_t>(out) & 2) != 0];
        if (aligned) {
            shared ? ResampleRow<true, true>(out, in, columns, width) : ResampleRow<true, false>(out, in, columns, width);
        } else {
            shared ? ResampleRow<false, true>(out, in, columns, width) : ResampleRow<false, false>(out, in, columns, width);
        }
    }
};

}  // namespace

StretchWalk StretchWalkOf(const BltParams& record, const BlitWalk& walk) {
    const RECTL& from = *record.sourceRect;
    return StretchWalk{record.dest,
                       record.source,
                       walk.drawn,
                       from,
                       walk.destLeftToRight,
                       walk.destTopToBottom,
                       walk.leftToRight,
                       walk.topToBottom,
                       FirstColumn(from, walk.leftToRight, walk.sourceSkipX),
                       FirstRow(from, walk.topToBottom, walk.sourceSkipY),
                       walk.horizontal,
                       walk.vertical};
}

bool StretchedCopyFits(const StretchWalk& walk) {
    const EngineSurface& dest = *walk.dest;
    const EngineSurface& source = *walk.source;
    if (dest.format != Format16Bpp || source.format != Format16Bpp) return false;
    if (!Inside(walk.from, source) || !Inside(walk.drawn, dest)) return false;
    if (!RowsApart(dest) || !RowsApart(source)) return false;
    if (int64_t{walk.drawn.right} - walk.drawn.left > stretchCopyMaxWidth) return false;
    const Span read = SpanOf(walk.from, source);
    const Span written = SpanOf(walk.drawn, dest);
    return !(read.low < written.high && written.low < read.high);
}

bool CopyStretched16(const StretchWalk& walk) {
    if (!StretchedCopyFits(walk)) return false;
    const EngineSurface& dest = *walk.dest;
    const EngineSurface& source = *walk.source;
    const int64_t width = int64_t{walk.drawn.right} - walk.drawn.left;
    const int64_t rows = int64_t{walk.drawn.bottom} - walk.drawn.top;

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
    // generic walk's, once per row before it is drawn. A source row that the
    // next destination row shows again is drawn into the repeated row, from
    // which every destination row that shows it is copied.
    alignas(uint32_t) uint8_t repeated[stretchCopyMaxWidth * bytesPerPixel + 4];
    const uint8_t* repeatedRow = nullptr;
    int64_t repeatedSourceRow = -1;
    StretchAxis vertical = walk.vertical;
    const int64_t rowStep = walk.topToBottom ? 1 : -1;
    int64_t sourceRow = walk.firstRow;
    const int32_t count = static_cast<int32_t>(width);
    const Resampling resample{columns, count, RowsAligned(source),
                              {PairsShareTheirPixel(columns, count, 0), PairsShareTheirPixel(columns, count, 1)}};
    for (int64_t j = 0; j < rows; ++j) {
        bool repeat = false;
        sourceRow += rowStep * vertical.StepRow(repeat);
        const int64_t y = walk.destTopToBottom ? walk.drawn.top + j : walk.drawn.bottom - 1 - j;
        uint8_t* out = dest.bits + static_cast<intptr_t>(y * dest.stride + walk.drawn.left * bytesPerPixel);
        const uint8_t* in = source.bits + static_cast<intptr_t>(sourceRow * source.stride);
        if (sourceRow == repeatedSourceRow) {
            MovePixels<uint16_t>(out, repeatedRow, count);
        } else if (repeat) {
            // The repeated row starts as far into a word as this row does.
            uint8_t* const row = repeated + (reinterpret_cast<uintptr_t>(out) & 2);
            resample.Row(row, in);
            MovePixels<uint16_t>(out, row, count);
            repeatedRow = row;
            repeatedSourceRow = sourceRow;
        } else {
            resample.Row(out, in);
        }
        if (!repeat) sourceRow += rowStep;
    }
    return true;
}

HRESULT DrawStretchedCopy16(DisplayEngine*, const LoopRequest& request) {
    CopyStretched16(StretchWalkOf(*request.blit, *request.walk));
    return S_OK;
}
