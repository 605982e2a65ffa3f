// Loops that need no source: solid fills, inverting and XOR with a solid
// colour. Rows run top-down and pixels left to right; no direction flag is
// read.
#include <cstring>

#include "raster/fast_blits.h"
#include "raster/fast_rows.h"

namespace {

// Applies wordOp to the whole aligned 32-bit words of each 8-bit row and
// byteOp to the head of bytes before the first aligned word (at most three,
// never more than the row) and the tail after the last. The split follows
// the address of each row's first pixel.
template <typename ByteOp, typename WordOp>
void ForEachRowInWords8(const BltParams& params, ByteOp byteOp, WordOp wordOp) {
    const RECTL& rect = *params.destRect;
    const RectSize size = SizeOf(rect);
    for (int32_t row = 0; row < size.rows; ++row) {
        uint8_t* at = PixelRow(params.dest, rect.left, rect.top + row, 1);
        int32_t left = size.width;
        const int32_t misalignment = static_cast<int32_t>(reinterpret_cast<uintptr_t>(at) & 3);
        int32_t head = misalignment == 0 ? 0 : 4 - misalignment;
        if (head > left) head = left;
        for (left -= head; head > 0; --head, ++at) *at = byteOp(*at);
        for (; left >= 4; left -= 4, at += 4) StorePixel<uint32_t>(at, wordOp(LoadPixel<uint32_t>(at)));
        for (; left > 0; --left, ++at) *at = byteOp(*at);
    }
}

template <typename Pixel, typename Op>
void ForEachPixel(const BltParams& params, Op op) {
    const RECTL& rect = *params.destRect;
    const RectSize size = SizeOf(rect);
    for (int32_t row = 0; row < size.rows; ++row) {
        uint8_t* at = PixelRow(params.dest, rect.left, rect.top + row, sizeof(Pixel));
        for (int32_t i = 0; i < size.width; ++i, at += sizeof(Pixel)) StorePixel<Pixel>(at, op(LoadPixel<Pixel>(at)));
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
    const RECTL& rect = *params->destRect;
    const RectSize size = SizeOf(rect);
    const uint16_t value = static_cast<uint16_t>(params->fillColor);
    for (int32_t row = 0; row < size.rows; ++row) {
        uint8_t* at = PixelRow(params->dest, rect.left, rect.top + row, 2);
        for (int32_t i = 0; i < size.width; ++i, at += 2) StorePixel<uint16_t>(at, value);
    }
    return S_OK;
}

HRESULT InvertDest8(DisplayEngine*, BltParams* params) {
    ForEachRowInWords8(
        *params, [](uint8_t d) { return static_cast<uint8_t>(~d); }, [](uint32_t d) { return ~d; });
    return S_OK;
}

HRESULT InvertDest16(DisplayEngine*, BltParams* params) {
    ForEachPixel<uint16_t>(*params, [](uint16_t d) { return static_cast<uint16_t>(~d); });
    return S_OK;
}

HRESULT XorSolid8(DisplayEngine*, BltParams* params) {
    const uint8_t p = static_cast<uint8_t>(params->fillColor);
    const uint32_t p4 = p * 0x01010101u;  // P in all four bytes of a word
    ForEachRowInWords8(
        *params, [p](uint8_t d) { return static_cast<uint8_t>(d ^ p); }, [p4](uint32_t d) { return d ^ p4; });
    return S_OK;
}
