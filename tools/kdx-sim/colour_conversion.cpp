/*
 * Converts between colours and pixel values in both directions, choosing the method by bits per
 * pixel. Depths other than 16, 24 and 32 go through a palette, by nearest match one way and by
 * index the other, with a grey ramp standing in for a null palette. The ramps are the only shared
 * state, built on first use and then only read.
 */
#include "tools/kdx-sim/colour_conversion.h"

#include <array>

#include "host/pixel_view.h"

namespace kdxsim {

const std::vector<uint32_t>& GreyPalette(int bitsPerPixel) {
    static const std::array<std::vector<uint32_t>, 8> ramps = [] {
        std::array<std::vector<uint32_t>, 8> built;
        for (int bits = 1; bits <= 8; ++bits) {
            const uint32_t levels = 1u << bits;
            std::vector<uint32_t>& palette = built[static_cast<size_t>(bits - 1)];
            palette.resize(levels);
            for (uint32_t i = 0; i < levels; ++i) {
                // At 2 bits there are 4 levels, giving 0, 85, 170 and 255. The multiplication
                // below copies the grey into all three channels.
                const uint32_t grey = i * 255 / (levels - 1);
                palette[i] = PaletteEntryOf(grey * 0x010101);
            }
        }
        return built;
    }();
    // A depth outside 1 to 8 gets the 8-bit ramp, which keeps the array index in range.
    const int bits = bitsPerPixel >= 1 && bitsPerPixel <= 8 ? bitsPerPixel : 8;
    return ramps[static_cast<size_t>(bits - 1)];
}

uint32_t NearestEntry(uint32_t rgb, const std::vector<uint32_t>& palette) {
    uint32_t best = 0;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < palette.size(); ++i) {
        const uint32_t entry = RgbOfPaletteEntry(palette[i]);
        int64_t distance = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int64_t d = static_cast<int64_t>((rgb >> shift) & 0xFF) - static_cast<int64_t>((entry >> shift) & 0xFF);
            distance += d * d;
        }
        // The strict comparison keeps the first of equal entries.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<uint32_t>(i);
        }
    }
    return best;
}

uint32_t PixelOfRgb(uint32_t rgb, int bitsPerPixel, const std::vector<uint32_t>* palette) {
    switch (bitsPerPixel) {
        case 16: return Rgb565Of(rgb);
        case 24:
        case 32: return rgb & 0xFFFFFF;
        default: return NearestEntry(rgb, palette ? *palette : GreyPalette(bitsPerPixel));
    }
}

uint32_t RgbOfPixel(uint32_t value, int bitsPerPixel, const std::vector<uint32_t>* palette) {
    switch (bitsPerPixel) {
        case 16: return kdxhost::ExpandRgb565(value);
        case 24:
        case 32: return value & 0xFFFFFF;
        default: {
            const std::vector<uint32_t>& colours = palette ? *palette : GreyPalette(bitsPerPixel);
            // An index beyond a short palette reads as black.
            return value < colours.size() ? RgbOfPaletteEntry(colours[value]) : 0;
        }
    }
}

uint32_t Luminance(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // The weights add up to 1000, so white gives exactly 255; the 500 rounds to nearest.
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

}  // namespace kdxsim
