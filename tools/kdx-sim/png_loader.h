// Reads PNG files of any colour type and depth (through libpng), for
// bitmaps, pointer shapes and reference images.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kdxsim {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row from the top

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// The most pixels kdx-sim reads from one PNG file (2^26, 256 MiB of
// colours in memory). The size is read before the pixels, so that a small
// file that claims a huge image takes no memory.
constexpr int64_t maxPngPixels = int64_t{1} << 26;

// False with a message ("cannot open ...: No such file or directory",
// "... is not a PNG file", "... holds 16000 x 16000 pixels, more than ...")
// when the file cannot be read.
bool LoadPng(const std::string& path, RgbaImage& image, std::string& error);

}  // namespace kdxsim
