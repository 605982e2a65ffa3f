// Pixels as images and value grids, for PNG snapshots and whole-surface
// comparisons: any PixelView (a Bitmap, a DeviceBitmap, the screen) becomes
// an RgbImage or the row-by-row list of its raw values.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/pixel_view.h"
#include "host/png_image.h"

namespace kdxhost {

using PixelToRgb = std::function<uint32_t(uint32_t)>;

// The view's pixels through toRgb (raw value -> 0x00RRGGBB).
RgbImage ImageOf(const PixelView& view, const PixelToRgb& toRgb);

// The natural reading of each depth: 16 bpp as RGB 5-6-5 (expanded), 24 and
// 32 bpp as 0x00RRGGBB in the low 24 bits, below 16 bpp as a grey ramp from
// black (0) to white (the largest value).
RgbImage ImageOf(const PixelView& view);
PixelToRgb DefaultPixelToRgb(int32_t bitsPerPixel);

// Raw pixel values, row by row from the top.
std::vector<uint32_t> ValuesOf(const PixelView& view);

}  // namespace kdxhost
