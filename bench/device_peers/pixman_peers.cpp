/*
 * Wraps pixel memory in pixman images for the compositing cases. The masks and the stretch source
 * come back as an OwnedImage, which pairs the image with the vector of bits it points into, since
 * pixman neither copies nor frees bits handed to it. Moving such a pair is fine because a moved
 * vector keeps its buffer, but the vector must not be resized once the image exists.
 */
#include "bench/device_peers/pixman_peers.h"

#include <cstring>

namespace kdxpeers {

// The bits stay the caller's and must outlive the image. The stride is in bytes and must be a
// multiple of 4.
PixmanImage ScreenImage(uint32_t* bits, int32_t width, int32_t height, int32_t stride) {
    return PixmanImage(pixman_image_create_bits(PIXMAN_r5g6b5, width, height, bits, stride));
}

PixmanImage SolidImage(uint16_t colour) {
    const uint32_t r = colour >> 11, g = (colour >> 5) & 0x3F, b = colour & 0x1F;
    // Repeating the bits fills all 16, so full intensity stays full: 31 becomes 0xFFFF and 16
    // becomes 0x8421.
    const auto widen5 = [](uint32_t v) { return static_cast<uint16_t>((v << 11) | (v << 6) | (v << 1) | (v >> 4)); };
    const auto widen6 = [](uint32_t v) { return static_cast<uint16_t>((v << 10) | (v << 4) | (v >> 2)); };
    const pixman_color_t c{widen5(r), widen6(g), widen5(b), 0xFFFF};
    return PixmanImage(pixman_image_create_solid_fill(&c));
}

OwnedImage A1Mask(const std::vector<uint8_t>& coverage, int32_t width, int32_t height) {
    // pixman reads a1 pixels a 32-bit word at a time, the leftmost pixel in
    // the word's lowest bit on a little-endian machine.
    const int32_t wordsPerRow = (width + 31) / 32;
    OwnedImage mask;
    // The loop sets bits and clears none, so the words must start at zero. At x = 33 it sets bit 1
    // of the row's second word.
    mask.bits.assign(static_cast<size_t>(wordsPerRow) * height, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (coverage[static_cast<size_t>(y) * width + x])
                mask.bits[static_cast<size_t>(y) * wordsPerRow + x / 32] |= uint32_t{1} << (x % 32);
    mask.image.reset(pixman_image_create_bits(PIXMAN_a1, width, height, mask.bits.data(), wordsPerRow * 4));
    return mask;
}

OwnedImage A8Mask(const std::vector<uint8_t>& coverage, int32_t width, int32_t height) {
    const int32_t stride = (width + 3) / 4 * 4;
    OwnedImage mask;
    mask.bits.assign(static_cast<size_t>(stride / 4) * height, 0);
    std::vector<uint8_t> row(static_cast<size_t>(stride));
    for (int32_t y = 0; y < height; ++y) {
        // Multiplying by 17 stretches 0..15 over 0..255: 8 becomes 136 and 15 becomes 255.
        for (int32_t x = 0; x < width; ++x) row[x] = static_cast<uint8_t>(coverage[static_cast<size_t>(y) * width + x] * 17);
        std::memcpy(mask.bits.data() + static_cast<size_t>(y) * (stride / 4), row.data(), row.size());
    }
    mask.image.reset(pixman_image_create_bits(PIXMAN_a8, width, height, mask.bits.data(), stride));
    return mask;
}

OwnedImage HalfScaleSource(const kdxcases::Pixels& source) {
    // Rounds the row up to whole words, as pixman requires: 3 pixels take 6 bytes and get 8.
    const int32_t stride = (source.width * 2 + 3) / 4 * 4;
    OwnedImage image;
    image.bits.assign(static_cast<size_t>(stride / 4) * source.height, 0);
    for (int32_t y = 0; y < source.height; ++y)
        std::memcpy(reinterpret_cast<uint8_t*>(image.bits.data()) + static_cast<size_t>(y) * stride,
                    source.values.data() + static_cast<size_t>(y) * source.width, source.width * 2u);
    image.image.reset(
        pixman_image_create_bits(PIXMAN_r5g6b5, source.width, source.height, image.bits.data(), stride));
    pixman_transform_t transform;
    // The transform maps destination to source, so 0.5 enlarges twofold: destination pixel 5 has
    // its centre at 5.5, which lands at 2.75, in source pixel 2.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(image.image.get(), &transform);
    pixman_image_set_filter(image.image.get(), PIXMAN_FILTER_NEAREST, nullptr, 0);
    return image;
}

}  // namespace kdxpeers
