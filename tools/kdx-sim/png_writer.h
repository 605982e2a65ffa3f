// Writes RGB images as compressed PNG files (through libpng).
#pragma once

#include <string>

#include "host/png_image.h"

namespace kdxsim {

// False with a message when the file cannot be written.
bool SavePng(const std::string& path, const kdxhost::RgbImage& image, std::string& error);

}  // namespace kdxsim
