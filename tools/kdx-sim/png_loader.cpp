/*
 * Decodes one PNG into 32-bit pixel words with libpng's simplified interface, in two steps: the
 * header gives the size, the size is held against the limit, and then the pixels are read. Each
 * refusal closes the file if it was opened and returns before image is touched, so the caller's
 * image keeps its old contents.
 */
#include "tools/kdx-sim/png_loader.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace kdxsim {

bool LoadPng(const std::string& path, RgbaImage& image, std::string& error) {
    // Open the file ourselves, to name the system's reason when it fails
    // (a directory opens, but cannot be read).
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot open " + path + ": " + std::strerror(EISDIR);
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&png, file)) {
        error = path + " is not a PNG file that can be read (" + png.message + ")";
        std::fclose(file);
        return false;
    }
    // The product is taken in 64 bits: in 32 bits, 65536 x 65536 would wrap to 0 and pass. 16000 x
    // 16000 gives 256000000, above the limit of 67108864.
    if (int64_t{png.width} * png.height > maxPngPixels) {
        error = path + " holds " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                " pixels, more than the " + std::to_string(maxPngPixels) + " kdx-sim reads from an image";
        png_image_free(&png);
        std::fclose(file);
        return false;
    }
    png.format = PNG_FORMAT_BGRA;  // memory order B, G, R, A: a little-endian 0xAARRGGBB word
    // The format has to be set before this line, because PNG_IMAGE_SIZE takes the four bytes a
    // pixel from it.
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
    const bool ok = png_image_finish_read(&png, nullptr, bytes.data(), 0, nullptr) != 0;
    std::fclose(file);
    if (!ok) {
        error = path + " cannot be read: " + png.message;
        png_image_free(&png);
        return false;
    }
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(static_cast<size_t>(png.width) * png.height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint8_t* p = &bytes[i * 4];
        // Built by shifts, so the host's byte order does not matter: the bytes 10 20 30 FF become
        // 0xFF302010.
        image.pixels[i] = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                          (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    return true;
}

}  // namespace kdxsim
