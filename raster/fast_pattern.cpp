// Loops over an 8-bit brush pattern on an 8-bit destination. Destination
// pixel (left + i, y) takes brush pixel ((cx0 + i) mod w, (y - oy) mod h),
// with cx0 = (left - ox) mod w, where (ox, oy) is the brush origin and the
// remainders are taken into [0, w) and [0, h) also for negative operands.
#include <algorithm>

#include "raster/fast_blits.h"
#include "raster/fast_rows.h"
#include "raster/word_runs.h"

namespace {

struct PatternPhase {
    int32_t originX;
    int32_t originY;
    int32_t firstColumn;  // cx0: the brush column of the rectangle's left column
};

PatternPhase PhaseOf(const BltParams& params) {
    const POINTL origin = params.brushOrigin ? *params.brushOrigin : POINTL{0, 0};
    const int64_t column = static_cast<int64_t>(params.destRect->left) - origin.x;
    return {origin.x, origin.y, PositiveRemainder(column, params.brush->width)};
}

// Start of the brush row that destination row y takes.
const uint8_t* BrushRow(const BltParams& params, const PatternPhase& phase, int32_t y) {
    const EngineSurface* brush = params.brush;
    const int32_t row = PositiveRemainder(static_cast<int64_t>(y) - phase.originY, brush->height);
    return PixelRow(brush, 0, row, 1);
}

// Calls rowOp(at, pattern, width, firstColumn, brushWidth) for each row of
// the rectangle, top-down: at is the row's first destination pixel, pattern
// the brush row it takes, firstColumn the brush column of that first pixel.
template <typename RowOp>
void ForEachPatternRow(const BltParams& params, RowOp rowOp) {
    const RECTL& rect = *params.destRect;
    const RectSize size = SizeOf(rect);
    if (size.width == 0) return;
    const PatternPhase phase = PhaseOf(params);
    const int32_t brushWidth = params.brush->width;
    for (int32_t row = 0; row < size.rows; ++row) {
        const int32_t y = rect.top + row;
        rowOp(PixelRow(params.dest, rect.left, y, 1), BrushRow(params, phase, y), size.width, phase.firstColumn,
              brushWidth);
    }
}

}  // namespace

// Each row is assembled from block copies (raster/word_runs.h) of the brush
// row: a leading run
// from column cx0 to the end of the brush row (or the end of the rectangle),
// then whole brush rows, then a tail shorter than a brush row.
HRESULT CopyPattern8(DisplayEngine*, BltParams* params) {
    ForEachPatternRow(*params, [](uint8_t* at, const uint8_t* pattern, int32_t left, int32_t firstColumn,
                                  int32_t brushWidth) {
        if (firstColumn != 0) {
            const int32_t lead = std::min(brushWidth - firstColumn, left);
            MovePixels<uint8_t>(at, pattern + firstColumn, lead);
            at += lead;
            left -= lead;
        }
        for (; left >= brushWidth; left -= brushWidth, at += brushWidth)
            MovePixels<uint8_t>(at, pattern, brushWidth);
        if (left > 0) MovePixels<uint8_t>(at, pattern, left);
    });
    return S_OK;
}

// The brush column wraps to 0 at the end of the brush row.
HRESULT XorPattern8(DisplayEngine*, BltParams* params) {
    ForEachPatternRow(*params, [](uint8_t* at, const uint8_t* pattern, int32_t width, int32_t firstColumn,
                                  int32_t brushWidth) {
        for (int32_t i = 0, column = firstColumn; i < width; ++i) {
            at[i] ^= pattern[column];
            if (++column == brushWidth) column = 0;
        }
    });
    return S_OK;
}
