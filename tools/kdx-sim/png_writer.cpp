/*
 * Encodes an RGB image as a PNG file with libpng's simplified API. The image is checked and
 * unpacked into bytes before the file is opened, so a refused image leaves an existing file
 * untouched.
 */
#include "tools/kdx-sim/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kdxsim {

bool SavePng(const std::string& path, const kdxhost::RgbImage& image, std::string& error) {
    // A pixel count that does not match width times height is refused too, since libpng would read
    // past the end of a buffer that is too short.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height)) {
        error = "cannot write " + path + ": the image is empty";
        return false;
    }
    std::vector<uint8_t> bytes(image.pixels.size() * 3);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // The top byte of the word is dropped: 0x00FF8000 becomes FF 80 00.
        bytes[i * 3] = static_cast<uint8_t>(image.pixels[i] >> 16);
        bytes[i * 3 + 1] = static_cast<uint8_t>(image.pixels[i] >> 8);
        bytes[i * 3 + 2] = static_cast<uint8_t>(image.pixels[i]);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_stdio(&png, file, 0, bytes.data(), 0, nullptr) != 0;
    // Buffered data may reach the disk only on closing, so a full disk can show up here after
    // libpng has reported success. In that case the reason comes from errno, otherwise from
    // libpng's message.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        error = "cannot write " + path + (ok ? std::string(": ") + std::strerror(errno) : ": " + std::string(png.message));
        png_image_free(&png);
        return false;
    }
    return true;
}

}  // namespace kdxsim
