// Surfaces as images: the colours of a surface's pixels (or of a part of
// it), scaled up by whole factors for viewing, and compared with a
// reference image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/png_image.h"
#include "platform.h"
#include "tools/kdx-sim/png_loader.h"
#include "tools/kdx-sim/session.h"

namespace kdxsim {

// The colours of rect (clipped to the surface) through the surface's format
// and `palette` (the surface's own when null). Empty when nothing is left.
kdxhost::RgbImage ImageOfSurface(const SurfaceView& surface, const RECTL& rect,
                                 const std::vector<uint32_t>* palette);

// Each pixel becomes a factor x factor block (nearest neighbour).
kdxhost::RgbImage Scaled(const kdxhost::RgbImage& image, int factor);

// A reference image without its alpha channel.
kdxhost::RgbImage RgbOf(const RgbaImage& image);

struct ImageDifference {
    bool sizesDiffer = false;
    size_t differing = 0;  // pixels
    int firstX = 0, firstY = 0;
    uint32_t expected = 0, actual = 0;  // at the first differing pixel
};

ImageDifference CompareImages(const kdxhost::RgbImage& expected, const kdxhost::RgbImage& actual);

// The expected image dimmed, with differing pixels in red; the size of the
// larger image when the sizes differ (pixels outside one of them count as
// differing).
kdxhost::RgbImage DifferenceImage(const kdxhost::RgbImage& expected, const kdxhost::RgbImage& actual);

// "#RRGGBB".
std::string RgbText(uint32_t rgb);

}  // namespace kdxsim
