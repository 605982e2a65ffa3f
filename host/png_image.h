// A small, dependency-free PNG writer and reader for RGB images: snapshots
// of the panel and the difference images of failed pixel tests. The writer
// stores image data uncompressed (stored deflate blocks), so no zlib is
// needed in any build. The reader reads 8-bit RGB and RGBA images whose data
// is stored that way, which covers every file the writer makes; it does not
// inflate compressed data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kdxhost {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row from the top

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// The PNG file for image; empty when the image is not valid (no pixels, or
// pixels.size() not width * height).
std::vector<uint8_t> EncodePng(const RgbImage& image);
// Decodes a PNG file; false (image unchanged) for anything it does not read.
bool DecodePng(const std::vector<uint8_t>& file, RgbImage& image);

bool WritePng(const std::string& path, const RgbImage& image);
bool ReadPng(const std::string& path, RgbImage& image);

}  // namespace kdxhost
