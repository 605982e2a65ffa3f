// Whole-image comparison for pixel tests. On a mismatch the result names the
// number of differing pixels and the first of them, and the expected, actual
// and difference images are written as PNG files to the test output
// directory (KDX_TEST_OUTPUT_DIR): <name>.expected.png, <name>.actual.png and
// <name>.diff.png, where the difference shows differing pixels in red over a
// dimmed copy of the expected image. Characters of name other than letters,
// digits, '.', '-' and '_' become '_' in the file names.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/png_image.h"


::testing::AssertionResult ImagesEqual(const kdxhost::RgbImage& expected, const kdxhost::RgbImage& actual,
                                       const std::string& name);

// Maps a raw pixel value (an index, a 1-bit value, a packed 16-bit pixel...)
// to 0x00RRGGBB for the images.
using PixelValueToRgb = std::function<uint32_t(uint32_t)>;

// Compares grids of raw pixel values, width by height, row by row. The
// message gives the raw values; the images show them through toRgb.
::testing::AssertionResult PixelValuesEqual(const std::vector<uint32_t>& expected,
                                            const std::vector<uint32_t>& actual, int width, int height,
                                            const PixelValueToRgb& toRgb, const std::string& name);

// The directory the images go to, and the path of one of them
// ("expected", "actual" or "diff").
std::string TestOutputDirectory();
std::string ComparisonImagePath(const std::string& name, const std::string& kind);

