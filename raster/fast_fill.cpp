// Loops that need no source: solid fills, inverting and XOR with a solid
// colour. Rows run top-down and pixels left to right; no direction flag is
// read.
#include <cstring>

#include "raster/fast_blits.h"
#include "raster/fast_rows.h"

namespace {

// Applies wordOp to the whole aligned 32-bit words of each row and pixelOp to
// the head of pixels before the first aligned word (never more than the row)
// and to the tail after the last. The split follows the address of each
// row's first pixel; a 16-bit row at an odd address is done pixel by pixel.
template <typename Pixel, typename PixelOp, typename WordOp>
void ForEachRowInWords(const BltParams& params, PixelOp pixelOp, WordOp wordOp) {
    constexpr int32_t pixelsPerWord = 4 / sizeof(Pixel);
    const RECTL& rect = *params.destRect;
    const RectSize size = SizeOf(rect);
    for (int32_t row = 0; row < size.rows; ++row) {
        uint8_t* at = PixelRow(params.dest, rect.left, rect.top + row, sizeof(Pixel));
        int32_t left = size.width;
        const int32_t misalignment = static_cast<int32_t>(reinterpret_cast<uintptr_t>(at) & 3);
        int32_t head = misalignment % sizeof(Pixel) != 0 ? left : ((4 - misalignment) & 3) / int32_t{sizeof(Pixel)};
        if (head > left) head = left;
        left -= head;
        for (; head > 0; --head, at += sizeof(Pixel)) StorePixel<Pixel>(at, pixelOp(LoadPixel<Pixel>(at)));
        for (; left >= pixelsPerWord; left -= pixelsPerWord, at += 4)
            StorePixel<uint32_t>(at, wordOp(LoadPixel<uint32_t>(at)));
        for (; left > 0; --left, at += sizeof(Pixel)) StorePixel<Pixel>(at, pixelOp(LoadPixel<Pixel>(at)));
    }
}

}  // namespace

HRESULT FillSolid8(DisplayEngine*, BltParams* params) {
    const RECTL& rect = *params->destRect;
    const RectSize size = SizeOf(rect);
    const int value = static_cast<uint8_t>(params->fillColor);
    for (int32_t row = 0; row < size.rows; ++row)
        std::memset(PixelRow(params->dest, rect.left, rect.top + row, 1), value, static_cast<size_t>(size.width));
    return S_OK;
}

HRESULT FillSolid16(DisplayEngine*, BltParams* params) {
    const uint16_t value = static_cast<uint16_t>(params->fillColor);
    const uint32_t value2 = value * 0x00010001u;  // P in both halves of a word
    ForEachRowInWords<uint16_t>(
        *params, [value](uint16_t) { return value; }, [value2](uint32_t) { return value2; });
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
