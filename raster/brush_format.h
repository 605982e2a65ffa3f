// The pixel format a realized brush is held in for a destination, and the
// check that a brush handed to a drawing call is one for that destination:
// the pattern loops walk brush rows at the destination's depth.
#pragma once

#include "engine/engine_surface.h"
#include "engine/pixel_format.h"

// Brushes are realized in the destination's format, except that brushes for
// 24-bit destinations are held at 32 bits per pixel.
constexpr PixelFormat BrushFormatFor(PixelFormat destination) {
    return destination == Format24Bpp ? Format32Bpp : destination;
}

// A realized brush that can be drawn on `destination`: in its brush format,
// with pixels to repeat.
inline bool BrushSuits(const EngineSurface& brush, const EngineSurface& destination) {
    return brush.format == BrushFormatFor(destination.format) && brush.width > 0 && brush.height > 0;
}
