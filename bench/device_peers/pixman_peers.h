// The pixman images the peers draw with: the screen, a solid colour, the
// text masks as a1 and a8 images and the stretch's half-size source with a
// nearest-neighbour scale. Each image keeps the pixels it was made from.
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/draw_cases/case_inputs.h"

namespace kdxpeers {

struct PixmanImageDeleter {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

// An r5g6b5 image over pixels the caller keeps; stride in bytes.
PixmanImage ScreenImage(uint32_t* bits, int32_t width, int32_t height, int32_t stride);

// A solid, opaque 5-6-5 colour, each channel widened by repeating its bits.
PixmanImage SolidImage(uint16_t colour);

// Owns its pixels as well as the image over them.
struct OwnedImage {
    std::vector<uint32_t> bits;
    PixmanImage image;
};

// A coverage mask (one value per pixel of a width x height screen; 0 or 1,
// or 0 to 15) as an a1 image, or as an a8 image of value x 17.
OwnedImage A1Mask(const std::vector<uint8_t>& coverage, int32_t width, int32_t height);
OwnedImage A8Mask(const std::vector<uint8_t>& coverage, int32_t width, int32_t height);

// The source pixels as an r5g6b5 image sampled at half scale with the
// nearest filter, so that compositing it fills twice its size.
OwnedImage HalfScaleSource(const kdxcases::Pixels& source);

}  // namespace kdxpeers
