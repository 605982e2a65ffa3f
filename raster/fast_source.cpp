// Loops over a source of the destination's own format. Rows run bottom-up
// when topToBottom is 0 and pixels right to left when leftToRight is 0, so
// that a source and destination overlapping within one surface are read
// before they are overwritten; the blit driver chooses the two flags.
#include <climits>

#include "raster/fast_blits.h"
#include "raster/fast_rows.h"
#include "raster/rop3_rows.h"
#include "raster/word_runs.h"

namespace {

// Row pointers of source and destination at the first row to process, and
// the signed steps between rows.
struct SourceRows {
    uint8_t* dest;
    const uint8_t* source;
    intptr_t destStep;
    intptr_t sourceStep;
    RectSize size;
};

SourceRows FirstRows(const BltParams& params, int32_t bytesPerPixel) {
    const RECTL& destRect = *params.destRect;
    const RECTL& sourceRect = *params.sourceRect;
    SourceRows rows{PixelRow(params.dest, destRect.left, destRect.top, bytesPerPixel),
                    PixelRow(params.source, sourceRect.left, sourceRect.top, bytesPerPixel),
                    params.dest->stride,
                    params.source->stride,
                    SizeOf(destRect)};
    if (!params.topToBottom && rows.size.rows > 0) {
        const intptr_t last = rows.size.rows - 1;
        rows.dest += last * rows.destStep;
        rows.source += last * rows.sourceStep;
        rows.destStep = -rows.destStep;
        rows.sourceStep = -rows.sourceStep;
    }
    return rows;
}

// Each row is one move (raster/word_runs.h). A rectangle of whole rows of
// two top-down surfaces whose rows follow each other without padding is
// one run, when the rows taken in the record's order give what one move
// gives: always when the two blocks lie apart, and for overlapping blocks
// when the rows are taken in the direction the move takes them.
template <typename Pixel>
bool CopyAsOneRun(const BltParams& params) {
    constexpr int64_t size = sizeof(Pixel);
    const RECTL& destRect = *params.destRect;
    const RECTL& sourceRect = *params.sourceRect;
    const EngineSurface& dest = *params.dest;
    const EngineSurface& source = *params.source;
    const RectSize rect = SizeOf(destRect);
    const int64_t pixels = int64_t{rect.width} * rect.rows;
    if (rect.rows < 2 || pixels > INT32_MAX) return false;
    if (destRect.left != 0 || rect.width != dest.width || dest.stride != rect.width * size) return false;
    if (sourceRect.left != 0 || rect.width != source.width || source.stride != rect.width * size) return false;
    uint8_t* const out = PixelRow(params.dest, 0, destRect.top, sizeof(Pixel));
    const uint8_t* const in = PixelRow(params.source, 0, sourceRect.top, sizeof(Pixel));
    const uintptr_t to = reinterpret_cast<uintptr_t>(out), from = reinterpret_cast<uintptr_t>(in);
    const uintptr_t bytes = static_cast<uintptr_t>(pixels * size);
    const bool overlap = to < from + bytes && from < to + bytes;
    if (overlap && (params.topToBottom ? to > from : to < from)) return false;
    MovePixels<Pixel>(out, in, static_cast<int32_t>(pixels));
    return true;
}

template <typename Pixel>
HRESULT CopySource(const BltParams& params) {
    if (CopyAsOneRun<Pixel>(params)) return S_OK;
    SourceRows rows = FirstRows(params, sizeof(Pixel));
    for (int32_t row = 0; row < rows.size.rows; ++row, rows.dest += rows.destStep, rows.source += rows.sourceStep)
        MovePixels<Pixel>(rows.dest, rows.source, rows.size.width);
    return S_OK;
}

// D = op(D, S), the ROP3 `rop3`. Rows whose source shares no memory with
// them go to the word rows (raster/rop3_rows.h), which give the same pixels
// in any order; the others pixel by pixel, in the record's directions, so
// that every source pixel is read before it is overwritten.
template <typename Pixel, typename Op>
HRESULT CombineSource(const BltParams& params, uint32_t rop3, Op op) {
    const RectSize size = SizeOf(*params.destRect);
    const Rop3Job job{params.dest,  *params.destRect, params.source, params.sourceRect->left, params.sourceRect->top,
                      nullptr,      POINTL{0, 0},     params.fillColor, rop3, params.topToBottom != 0};
    if (size.rows > 0 && SourceRowsApart(job)) {
        DrawRop3Job(job);
        return S_OK;
    }
    SourceRows rows = FirstRows(params, sizeof(Pixel));
    const int32_t width = rows.size.width;
    const intptr_t first = params.leftToRight ? 0 : static_cast<intptr_t>(width - 1) * sizeof(Pixel);
    const intptr_t step = params.leftToRight ? intptr_t{sizeof(Pixel)} : -intptr_t{sizeof(Pixel)};
    for (int32_t row = 0; row < rows.size.rows; ++row, rows.dest += rows.destStep, rows.source += rows.sourceStep) {
        uint8_t* d = rows.dest + first;
        const uint8_t* s = rows.source + first;
        for (int32_t i = 0; i < width; ++i, d += step, s += step)
            StorePixel<Pixel>(d, static_cast<Pixel>(op(LoadPixel<Pixel>(d), LoadPixel<Pixel>(s))));
    }
    return S_OK;
}

template <typename Pixel>
HRESULT OrSource(const BltParams& params) {
    return CombineSource<Pixel>(params, 0xEE, [](Pixel d, Pixel s) { return d | s; });
}

template <typename Pixel>
HRESULT AndSource(const BltParams& params) {
    return CombineSource<Pixel>(params, 0x88, [](Pixel d, Pixel s) { return d & s; });
}

template <typename Pixel>
HRESULT XorSource(const BltParams& params) {
    return CombineSource<Pixel>(params, 0x66, [](Pixel d, Pixel s) { return d ^ s; });
}

// Where a source bit is 1 the destination bit stays, where it is 0 the
// colour's bit is written.
template <typename Pixel>
HRESULT MergeSolidBySource(const BltParams& params) {
    const Pixel p = static_cast<Pixel>(params.fillColor);
    return CombineSource<Pixel>(params, 0xB8, [p](Pixel d, Pixel s) { return (p & ~s) | (s & d); });
}

}  // namespace

HRESULT CopySource8(DisplayEngine*, BltParams* params) { return CopySource<uint8_t>(*params); }
HRESULT CopySource16(DisplayEngine*, BltParams* params) { return CopySource<uint16_t>(*params); }
HRESULT OrSource8(DisplayEngine*, BltParams* params) { return OrSource<uint8_t>(*params); }
HRESULT OrSource16(DisplayEngine*, BltParams* params) { return OrSource<uint16_t>(*params); }
HRESULT AndSource8(DisplayEngine*, BltParams* params) { return AndSource<uint8_t>(*params); }
HRESULT AndSource16(DisplayEngine*, BltParams* params) { return AndSource<uint16_t>(*params); }
HRESULT XorSource8(DisplayEngine*, BltParams* params) { return XorSource<uint8_t>(*params); }
HRESULT XorSource16(DisplayEngine*, BltParams* params) { return XorSource<uint16_t>(*params); }
HRESULT MergeSolidBySource8(DisplayEngine*, BltParams* params) { return MergeSolidBySource<uint8_t>(*params); }
HRESULT MergeSolidBySource16(DisplayEngine*, BltParams* params) { return MergeSolidBySource<uint16_t>(*params); }
