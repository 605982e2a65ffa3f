/*
 * Turns surface pixels into plain RGB images and compares two such images. Images are filled by
 * appending pixels row by row from the top, so the loops must keep y outside and x inside.
 * CompareImages counts the differences and keeps the first one, while DifferenceImage draws them;
 * both apply the same rule for what differs, so a change to one belongs in the other too.
 */
#include "tools/kdx-sim/surface_image.h"

#include <algorithm>
#include <cstdio>

#include "tools/kdx-sim/colour_conversion.h"

namespace kdxsim {

kdxhost::RgbImage ImageOfSurface(const SurfaceView& surface, const RECTL& rect,
                                 const std::vector<uint32_t>* palette) {
    const kdxhost::PixelView& p = surface.pixels;
    // A rect of (-4, 2) to (20, 10) on a 16 x 16 surface becomes (0, 2) to (16, 10), an image of
    // 16 x 8.
    const int left = std::max<int>(rect.left, 0), top = std::max<int>(rect.top, 0);
    const int right = std::min<int>(rect.right, p.width), bottom = std::min<int>(rect.bottom, p.height);
    kdxhost::RgbImage image;
    // Has to come before the sizes are set: a rect wholly outside would give a negative width and
    // a huge count to reserve.
    if (right <= left || bottom <= top) return image;
    const std::vector<uint32_t>* colours = palette ? palette : surface.palette;
    image.width = right - left;
    image.height = bottom - top;
    image.pixels.reserve(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            image.pixels.push_back(RgbOfPixel(p.Get(x, y), surface.bitsPerPixel, colours));
    return image;
}

kdxhost::RgbImage Scaled(const kdxhost::RgbImage& image, int factor) {
    if (factor <= 1) return image;
    kdxhost::RgbImage out;
    out.width = image.width * factor;
    out.height = image.height * factor;
    out.pixels.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    // The division repeats source pixels: with factor 3, columns 0 to 2 read source column 0 and
    // columns 3 to 5 read column 1.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.pixels.push_back(image.At(x / factor, y / factor));
    return out;
}

kdxhost::RgbImage RgbOf(const RgbaImage& image) {
    kdxhost::RgbImage out;
    out.width = image.width;
    out.height = image.height;
    out.pixels.reserve(image.pixels.size());
    // The top byte is dropped, not blended, so a transparent pixel shows its stored colour.
    for (uint32_t p : image.pixels) out.pixels.push_back(p & 0xFFFFFF);
    return out;
}

ImageDifference CompareImages(const kdxhost::RgbImage& expected, const kdxhost::RgbImage& actual) {
    ImageDifference d;
    const int width = std::max(expected.width, actual.width), height = std::max(expected.height, actual.height);
    d.sizesDiffer = expected.width != actual.width || expected.height != actual.height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool inExpected = x < expected.width && y < expected.height;
            const bool inActual = x < actual.width && y < actual.height;
            const uint32_t e = inExpected ? expected.At(x, y) : 0, a = inActual ? actual.At(x, y) : 0;
            // A pixel inside just one image differs even when it is black, which is why membership
            // is compared as well as colour. With 4 x 2 against 2 x 4, the corner that lies in
            // neither counts as equal.
            if (inExpected == inActual && e == a) continue;
            if (d.differing == 0) {
                d.firstX = x;
                d.firstY = y;
                d.expected = e;
                d.actual = a;
            }
            ++d.differing;
        }
    return d;
}

kdxhost::RgbImage DifferenceImage(const kdxhost::RgbImage& expected, const kdxhost::RgbImage& actual) {
    kdxhost::RgbImage diff;
    diff.width = std::max(expected.width, actual.width);
    diff.height = std::max(expected.height, actual.height);
    diff.pixels.reserve(static_cast<size_t>(diff.width) * static_cast<size_t>(diff.height));
    for (int y = 0; y < diff.height; ++y)
        for (int x = 0; x < diff.width; ++x) {
            const bool inExpected = x < expected.width && y < expected.height;
            const bool inActual = x < actual.width && y < actual.height;
            const uint32_t e = inExpected ? expected.At(x, y) : 0;
            // actual.At is reached only for a pixel inside both images.
            if (inExpected != inActual || (inExpected && e != actual.At(x, y))) {
                diff.pixels.push_back(0xFF0000);
                continue;
            }
            // A quarter of the brightness over a dark grey, so red stands out.
            uint32_t dimmed = 0;
            // A channel c becomes 64 + c / 4, so black turns into 404040 and white into 7F7F7F.
            for (int shift = 0; shift <= 16; shift += 8) dimmed |= (0x40 + ((e >> shift) & 0xFF) / 4) << shift;
            diff.pixels.push_back(dimmed);
        }
    return diff;
}

std::string RgbText(uint32_t rgb) {
    // Room for seven characters and the ending zero; the mask below keeps a set top byte from
    // lengthening the text.
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
    return text;
}

}  // namespace kdxsim
