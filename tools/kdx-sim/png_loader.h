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

// False with a message ("cannot open ...: No such file or directory",
// "... is not a PNG file") when the file cannot be read.
bool LoadPng(const std::string& path, RgbaImage& image, std::string& error);

}  // namespace kdxsim
