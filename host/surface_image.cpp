/*
 * Walks a PixelView row by row through its Get and collects either colours or raw values. The
 * ImageOf without a converter picks one by depth with DefaultPixelToRgb; a view without memory or
 * extent gives an empty result.
 */
#include "host/surface_image.h"

namespace kdxhost {

RgbImage ImageOf(const PixelView& view, const PixelToRgb& toRgb) {
    RgbImage image;
    if (!view.scan0 || view.width <= 0 || view.height <= 0) return image;
    image.width = view.width;
    image.height = view.height;
    image.pixels.reserve(static_cast<size_t>(view.width) * static_cast<size_t>(view.height));
    for (int32_t y = 0; y < view.height; ++y)
        for (int32_t x = 0; x < view.width; ++x) image.pixels.push_back(toRgb(view.Get(x, y)) & 0xFFFFFF);
    return image;
}

PixelToRgb DefaultPixelToRgb(int32_t bitsPerPixel) {
    if (bitsPerPixel == 16) return ExpandRgb565;
    if (bitsPerPixel >= 24) return [](uint32_t v) { return v & 0xFFFFFF; };
    // A depth of zero or less gets 1, which keeps the division below from dividing by zero.
    const uint32_t largest = bitsPerPixel > 0 ? (1u << bitsPerPixel) - 1 : 1;
    return [largest](uint32_t v) {
        // At 4 bpp largest is 15, so 7 becomes 7 * 255 / 15 = 119, which gives 0x777777.
        const uint32_t grey = v * 255 / largest;
        return grey << 16 | grey << 8 | grey;
    };
}

RgbImage ImageOf(const PixelView& view) { return ImageOf(view, DefaultPixelToRgb(view.bitsPerPixel)); }

std::vector<uint32_t> ValuesOf(const PixelView& view) {
    std::vector<uint32_t> values;
    if (!view.scan0 || view.width <= 0 || view.height <= 0) return values;
    values.reserve(static_cast<size_t>(view.width) * static_cast<size_t>(view.height));
    for (int32_t y = 0; y < view.height; ++y)
        for (int32_t x = 0; x < view.width; ++x) values.push_back(view.Get(x, y));
    return values;
}

}  // namespace kdxhost
