// Colours of script values and snapshots: between 0xRRGGBB colours and the
// pixel values of each bitmap format.
//
//   1, 2, 4, 8 bpp  palette indices: the bitmap's palette, or without one a
//                   grey ramp (index i of n levels is i * 255 / (n - 1))
//   16 bpp          RGB 5-6-5 (the panel's format)
//   24, 32 bpp      0xRRGGBB (blue in the first byte); the top byte of a
//                   32-bit pixel is ignored by snapshots
//
// A colour becomes an index by the nearest palette entry (the smallest sum
// of squared channel differences; the first of equals); a 5-6-5 pixel takes
// the top bits of each channel and becomes a colour again by replicating its
// top bits into the low ones, so 0xFFFF is white.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

namespace kdxsim {

// Palette entries are 32-bit PALETTEENTRY words: red in bits 0 to 7, green
// in 8 to 15, blue in 16 to 23.
constexpr uint32_t PaletteEntryOf(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}
constexpr uint32_t RgbOfPaletteEntry(uint32_t entry) {
    return ((entry & 0xFF) << 16) | (entry & 0xFF00) | ((entry >> 16) & 0xFF);
}

constexpr uint32_t Rgb565Of(uint32_t rgb) {
    return (((rgb >> 19) & 0x1F) << 11) | (((rgb >> 10) & 0x3F) << 5) | ((rgb >> 3) & 0x1F);
}

// The grey ramp an indexed bitmap without a palette is shown with (built
// once for each depth).
const std::vector<uint32_t>& GreyPalette(int bitsPerPixel);

// The index of the entry nearest to rgb (0 for an empty palette).
uint32_t NearestEntry(uint32_t rgb, const std::vector<uint32_t>& palette);

// palette may be null: indexed formats then use GreyPalette.
uint32_t PixelOfRgb(uint32_t rgb, int bitsPerPixel, const std::vector<uint32_t>* palette);
uint32_t RgbOfPixel(uint32_t value, int bitsPerPixel, const std::vector<uint32_t>* palette);

// Luminance 0..255 of a colour (Rec. 601 weights, rounded).
uint32_t Luminance(uint32_t rgb);

}  // namespace kdxsim
