// Loops that need no source: solid fills, inverting and XOR with a solid
// colour. Rows run top-down and pixels left to right; no direction flag is
// read. Each row is split at the aligned 32-bit words of memory
// (raster/row_parts.h): the pixels before the first word and after the last
// are done one by one, the words between them whole.
#include <climits>

#include "raster/fast_blits.h"
#include "raster/fast_rows.h"
#include "raster/row_parts.h"
#include "raster/word_runs.h"

namespace {

// Applies wordOp to the whole aligned 32-bit words of each row and pixelOp
// to the pixels before and after them; a 16-bit row at an odd address is
// done pixel by pixel.
template <typename Pixel, typename PixelOp, typename WordOp>
void ForEachRowInWords(const BltParams& params, PixelOp pixelOp, WordOp wordOp) {
    constexpr int32_t size = sizeof(Pixel);
    const RECTL& rect = *params.destRect;
    const RectSize rectSize = SizeOf(rect);
    for (int32_t row = 0; row < rectSize.rows; ++row) {
        uint8_t* const at = PixelRow(params.dest, rect.left, rect.top + row, size);
        WalkRow(
            WordParts<Pixel>(at, rectSize.width),
            [&](int32_t first, int32_t n) {
                for (uint8_t* p = at + first * size; n > 0; --n, p += size) StorePixel<Pixel>(p, pixelOp(LoadPixel<Pixel>(p)));
            },
            [&](int32_t first, int32_t words) {
                for (uint8_t* p = at + first * size; words > 0; --words, p += 4)
                    StoreAligned<uint32_t>(p, wordOp(LoadAligned<uint32_t>(p)));
            });
    }
}

// The fills never read the destination (frame-buffer memory is uncached). A
// rectangle of whole rows of a top-down surface whose rows follow each
// other without padding is one run. A rectangle of one row (the spans of a
// path fill) goes straight to its run.
template <typename Pixel>
void Fill(const BltParams& params) {
    constexpr int32_t size = sizeof(Pixel);
    const Pixel value = static_cast<Pixel>(params.fillColor);
    const RECTL& rect = *params.destRect;
    const RectSize rectSize = SizeOf(rect);
    if (rectSize.rows == 0) return;
    const EngineSurface* dest = params.dest;
    uint8_t* row = PixelRow(dest, rect.left, rect.top, size);
    if (rectSize.rows == 1) {
        FillPixels<Pixel>(row, rectSize.width, value);
        return;
    }
    const int64_t pixels = int64_t{rectSize.width} * rectSize.rows;
    if (rect.left == 0 && rectSize.width == dest->width && dest->stride == int64_t{rectSize.width} * size &&
        pixels <= INT32_MAX) {
        FillPixels<Pixel>(row, static_cast<int32_t>(pixels), value);
        return;
    }
    for (int32_t k = 0; k < rectSize.rows; ++k, row += dest->stride) FillPixels<Pixel>(row, rectSize.width, value);
}

}  // namespace

HRESULT FillSolid8(DisplayEngine*, BltParams* params) {
    Fill<uint8_t>(*params);
    return S_OK;
}

HRESULT FillSolid16(DisplayEngine*, BltParams* params) {
    Fill<uint16_t>(*params);
    return S_OK;
}

HRESULT InvertDest8(DisplayEngine*, BltParams* params) {
    ForEachRowInWords<uint8_t>(
        *params, [](uint8_t d) { return static_cast<uint8_t>(~d); }, [](uint32_t d) { return ~d; });
    return S_OK;
}

HRESULT InvertDest16(DisplayEngine*, BltParams* params) {
    ForEachRowInWords<uint16_t>(
        *params, [](uint16_t d) { return static_cast<uint16_t>(~d); }, [](uint32_t d) { return ~d; });
    return S_OK;
}

HRESULT XorSolid8(DisplayEngine*, BltParams* params) {
    const uint8_t p = static_cast<uint8_t>(params->fillColor);
    const uint32_t p4 = p * 0x01010101u;  // P in all four bytes of a word
    ForEachRowInWords<uint8_t>(
        *params, [p](uint8_t d) { return static_cast<uint8_t>(d ^ p); }, [p4](uint32_t d) { return d ^ p4; });
    return S_OK;
}
