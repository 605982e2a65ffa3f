// Whole-image comparison with PNG difference images.
#include "tests/support/image_compare.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

using kdxhost::RgbImage;

// Only ASCII letters and digits are kept, whatever the locale, so "mix/0x10" becomes "mix_0x10".
// Names that differ only in replaced characters map to the same files, so tests need names that
// stay distinct.
std::string SafeName(const std::string& name) {
    std::string safe = name;
    for (char& c : safe) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        if (!keep) c = '_';
    }
    // An empty name would otherwise give a file name that starts with the dot before the kind.
    return safe.empty() ? "image" : safe;
}

// digits is a minimum width: a larger value is printed in full, not cut. The longest result, 0x
// and eight digits, fits the buffer.
std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*" PRIX32, digits, value);
    return text;
}

// Differing pixels in red; the rest of the expected image dimmed to a
// quarter of its brightness over a dark grey, so red stands out everywhere.
constexpr uint32_t diffMark = 0xFF0000;
// Each channel becomes 0x40 plus a quarter of itself, so 0 gives 0x40 and 0xFF gives 0x7F. No
// channel can carry into the next, and no dimmed pixel can equal diffMark.
uint32_t Dim(uint32_t rgb) {
    uint32_t dimmed = 0;
    for (int shift = 0; shift <= 16; shift += 8) dimmed |= (0x40 + ((rgb >> shift) & 0xFF) / 4) << shift;
    return dimmed;
}

// Writes the three images and appends their names (or the failure to write
// them) to message.
void WriteImages(const RgbImage& expected, const RgbImage& actual, const RgbImage* diff, const std::string& name,
                 std::ostream& message) {
    // The error_code overload doesn't throw. Its result is not looked at, because a missing
    // directory shows up below as images that could not be written.
    std::error_code error;
    std::filesystem::create_directories(TestOutputDirectory(), error);
    struct File {
        const RgbImage* image;
        const char* kind;
    };
    const File files[] = {{&expected, "expected"}, {&actual, "actual"}, {diff, "diff"}};
    message << "\n  images:";
    for (const File& file : files) {
        // diff is null when the two sizes differ, as there is then no pixel-by-pixel difference to
        // show.
        if (!file.image) continue;
        const std::string path = ComparisonImagePath(name, file.kind);
        message << "\n    " << path;
        if (file.image->width <= 0 || file.image->height <= 0)
            message << " (not written: the image is empty)";
        else if (!kdxhost::WritePng(path, *file.image))
            message << " (could not be written)";
    }
}

// Compares two grids of values of the same size; values and images are
// given separately so that raw values can be reported.
::testing::AssertionResult Compare(const std::vector<uint32_t>& expectedValues,
                                   const std::vector<uint32_t>& actualValues, const RgbImage& expected,
                                   const RgbImage& actual, int valueDigits, const std::string& name) {
    // The size comes from expected alone and the indexing is unchecked, so callers must first make
    // sure that both value grids and both images hold width times height entries.
    const int width = expected.width;
    const int height = expected.height;
    size_t differing = 0;
    int firstX = -1;
    int firstY = -1;
    RgbImage diff{width, height, std::vector<uint32_t>(expected.pixels.size())};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The casts come before the multiplication so that it is done in size_t rather than
            // int.
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            const bool same = expectedValues[i] == actualValues[i];
            diff.pixels[i] = same ? Dim(expected.pixels[i]) : diffMark;
            if (same) continue;
            // The count is still 0 only at the first difference, which in row order is the topmost
            // one and the leftmost in its row.
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    // A match returns before any file is written. An empty grid also ends here, since the loops
    // never run.
    if (differing == 0) return ::testing::AssertionSuccess();

    const size_t first = static_cast<size_t>(firstY) * static_cast<size_t>(width) + static_cast<size_t>(firstX);
    std::ostringstream message;
    message << name << ": " << differing << " of " << expectedValues.size() << " pixels differ; first at (" << firstX
            << ", " << firstY << "): expected " << Hex(expectedValues[first], valueDigits) << ", actual "
            << Hex(actualValues[first], valueDigits);
    WriteImages(expected, actual, &diff, name, message);
    return ::testing::AssertionFailure() << message.str();
}

// The signs are tested first because a negative size cast to size_t would turn into a huge number.
bool Consistent(const RgbImage& image) {
    return image.width >= 0 && image.height >= 0 &&
           image.pixels.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
}

}  // namespace

std::string TestOutputDirectory() { return KDX_TEST_OUTPUT_DIR; }

std::string ComparisonImagePath(const std::string& name, const std::string& kind) {
    return (std::filesystem::path(TestOutputDirectory()) / (SafeName(name) + "." + kind + ".png")).string();
}

::testing::AssertionResult ImagesEqual(const RgbImage& expected, const RgbImage& actual, const std::string& name) {
    // Both images are checked before any pixel is read, since Compare relies on their sizes.
    for (const RgbImage* image : {&expected, &actual})
        if (!Consistent(*image))
            return ::testing::AssertionFailure()
                   << name << ": the " << (image == &expected ? "expected" : "actual") << " image has "
                   << image->pixels.size() << " pixels for " << image->width << " x " << image->height;
    // Both images are still written, without a difference image, so that the size mismatch can be
    // looked at.
    if (expected.width != actual.width || expected.height != actual.height) {
        std::ostringstream message;
        message << name << ": expected a " << expected.width << " x " << expected.height << " image, actual is "
                << actual.width << " x " << actual.height;
        WriteImages(expected, actual, nullptr, name, message);
        return ::testing::AssertionFailure() << message.str();
    }
    // The colours serve as both values and pictures, reported with the six digits of RRGGBB.
    return Compare(expected.pixels, actual.pixels, expected, actual, 6, name);
}

::testing::AssertionResult PixelValuesEqual(const std::vector<uint32_t>& expected,
                                            const std::vector<uint32_t>& actual, int width, int height,
                                            const PixelValueToRgb& toRgb, const std::string& name) {
    // A zero width or height asks for empty grids. Negative sizes also give 0 here, which is why
    // the next test rejects them by sign.
    const size_t count = width > 0 && height > 0 ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;
    if (width < 0 || height < 0 || expected.size() != count || actual.size() != count)
        return ::testing::AssertionFailure() << name << ": " << expected.size() << " expected and " << actual.size()
                                             << " actual values for " << width << " x " << height;
    auto toImage = [&](const std::vector<uint32_t>& values) {
        RgbImage image{width, height, std::vector<uint32_t>(values.size())};
        // The mask drops whatever toRgb leaves above the 24 colour bits. Only the pictures are
        // affected.
        for (size_t i = 0; i < values.size(); ++i) image.pixels[i] = toRgb(values[i]) & 0xFFFFFF;
        return image;
    };
    // The raw values decide equality, so two values that toRgb maps to one colour still count as
    // different and are marked red in the difference image.
    return Compare(expected, actual, toImage(expected), toImage(actual), 8, name);
}

