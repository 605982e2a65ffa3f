// The PNG writer and reader, and the whole-image comparison that writes
// expected, actual and difference images when pixels differ.
#include "host/png_image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/image_compare.h"

namespace {

using kdxhost::RgbImage;

// A reproducible image whose pixels all differ from their neighbours.
RgbImage Pattern(int width, int height, uint32_t seed) {
    // The sizes are widened before they are multiplied, so the product is not limited to the range
    // of int.
    RgbImage image{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * static_cast<size_t>(height))};
    uint32_t state = seed;
    for (uint32_t& pixel : image.pixels) {
        // A linear congruential step; unsigned arithmetic wraps at 32 bits by definition, so the
        // sequence is the same everywhere. The shift below leaves 24 bits, which fit a 0xRRGGBB
        // pixel.
        state = state * 1664525u + 1013904223u;
        pixel = state >> 8;
    }
    return image;
}

// Creating a directory that already exists is not an error, so each test can call this on its own.
std::string OutputPath(const std::string& file) {
    std::filesystem::create_directories(TestOutputDirectory());
    return (std::filesystem::path(TestOutputDirectory()) / file).string();
}

TEST(PngImage, WhatIsWrittenReadsBack) {
    struct Case {
        int width;
        int height;
    };
    // Sizes around the 65535-byte limit of a stored block, in rows and across them.
    const Case cases[] = {{1, 1}, {7, 3}, {320, 240}, {21845, 1}, {21846, 1}, {1, 30000}};
    // A row takes one filter byte and three bytes per pixel. Width 21845 gives 65536 bytes, one
    // more than a stored block holds, so a single row must be split. The 1 x 30000 image has short
    // rows of 4 bytes but 120000 bytes in all, so blocks end between many rows.
    for (const Case& c : cases) {
        const std::string name = "roundtrip_" + std::to_string(c.width) + "x" + std::to_string(c.height);
        // The seed depends on the size, so an image left from another case cannot pass for this
        // one.
        const RgbImage image = Pattern(c.width, c.height, static_cast<uint32_t>(c.width * 31 + c.height));
        const std::string path = OutputPath(name + ".png");
        ASSERT_TRUE(kdxhost::WritePng(path, image)) << name;
        RgbImage read;
        ASSERT_TRUE(kdxhost::ReadPng(path, read)) << name;
        EXPECT_EQ(read.width, c.width);
        EXPECT_EQ(read.height, c.height);
        EXPECT_TRUE(read.pixels == image.pixels) << name;
    }
}

TEST(PngImage, FileHasTheStandardFraming) {
    // The smallest useful input: one row of a filter byte and two black pixels, 1 + 2 * 3 = 7
    // bytes, short enough to check its checksum by hand.
    const std::vector<uint8_t> file = kdxhost::EncodePng(RgbImage{2, 1, {0x000000, 0x000000}});
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The chunk length 13 comes first, then the type, width 2, height 1, bit depth 8 and colour
    // type 2 for RGB, all numbers with the high byte first.
    const std::vector<uint8_t> header = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 2, 0, 0, 0, 1, 8, 2, 0, 0, 0};
    // IEND: empty, with the CRC-32 of its type.
    const std::vector<uint8_t> end = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    ASSERT_GT(file.size(), signature.size() + header.size() + end.size());
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), file.begin()));
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin() + 8));
    EXPECT_TRUE(std::equal(end.begin(), end.end(), file.end() - 12));
    // The zlib stream ends with the Adler-32 of the seven zero bytes: a = 1, b = 7.
    const std::vector<uint8_t> adler = {0x00, 0x07, 0x00, 0x01};
    // Counted back from the end, IEND takes 12 bytes and the CRC of the IDAT chunk 4, so the
    // checksum starts 20 bytes before the end.
    EXPECT_TRUE(std::equal(adler.begin(), adler.end(), file.end() - 12 - 4 - 4));
}

TEST(PngImage, ReadsStoredRgbaWithEveryRowFilter) {
    // 3 x 5 RGBA made by another encoder, stored blocks, rows filtered with
    // None, Sub, Up, Average and Paeth.
    const std::vector<uint8_t> file = {
        0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x08, 0x06, 0x00, 0x00, 0x00, 0x80, 0x71, 0x56, 0xA2, 0x00,
        0x00, 0x00, 0x4C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x01, 0x01, 0x41, 0x00, 0xBE, 0xFF, 0x00, 0x11, 0x63,
        0x03, 0x00, 0x64, 0x80, 0xB0, 0x0B, 0xB7, 0x9D, 0x5D, 0x16, 0x01, 0xA8, 0x2C, 0x0A, 0x3D, 0x53, 0x1D,
        0xAD, 0x0B, 0x53, 0x1D, 0xAD, 0x0B, 0x02, 0x97, 0xC9, 0x07, 0x3D, 0x97, 0xC9, 0x07, 0x3D, 0x97, 0xC9,
        0x07, 0x3D, 0x03, 0xB7, 0x44, 0x10, 0x7A, 0x75, 0x73, 0x5A, 0x24, 0xF5, 0x73, 0xDA, 0x24, 0x04, 0x97,
        0xC9, 0x07, 0x3D, 0x97, 0xE6, 0x07, 0x0B, 0x53, 0xE6, 0x07, 0x0B, 0xA6, 0xA9, 0x16, 0x0E, 0x5E, 0xA9,
        0xE1, 0x64, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // RgbImage has no alpha. The fourth byte of each pixel must still count in the filter
    // distance, but is dropped from the result.
    const RgbImage expected{3, 5, {0x116303, 0x6480B0, 0xB79D5D, 0xA82C0A, 0xFB49B7, 0x4E6664, 0x3FF511, 0x9212BE,
                                   0xE52F6B, 0xD6BE18, 0x29DBC5, 0x7CF872, 0x6D871F, 0xC0A4CC, 0x13C179}};
    RgbImage read;
    ASSERT_TRUE(kdxhost::DecodePng(file, read));
    EXPECT_TRUE(ImagesEqual(expected, read, "png_filtered_rgba"));
}

TEST(PngImage, RefusesWhatItCannotRead) {
    const std::vector<uint8_t> good = kdxhost::EncodePng(Pattern(5, 4, 9));
    RgbImage read;
    // The unchanged file must decode first, so that the refusals below are due to the changes made
    // to it.
    ASSERT_TRUE(kdxhost::DecodePng(good, read));
    const RgbImage untouched = Pattern(1, 1, 1);

    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<uint8_t> badCrc = good;
    // The offset skips the 8-byte signature, 8 bytes of length and type and 13 bytes of data,
    // reaching index 29.
    badCrc[8 + 8 + 13] ^= 1;  // IHDR's CRC
    std::vector<uint8_t> badData = good;
    // After the signature and the whole 25-byte IHDR chunk come 8 bytes of length and type. Inside
    // the data, 2 bytes of zlib header, 5 of block header and 1 filter byte precede the first
    // pixel, so offset 10 is its third byte.
    badData[8 + 25 + 8 + 10] ^= 0x40;  // a pixel byte inside IDAT: its CRC no longer matches
    std::vector<uint8_t> badSignature = good;
    badSignature[1] = 'Q';
    // Cutting 20 bytes removes the 12-byte IEND chunk and also the checksums at the end of IDAT,
    // so the data chunk itself is incomplete.
    const Case cases[] = {
        {"empty", {}},
        {"bad signature", badSignature},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 20)},
        {"bad CRC", badCrc},
        {"changed data", badData},
        // 1 x 1 RGB whose data is compressed (fixed Huffman codes).
        {"compressed data",
         {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
          0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
          0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0x10, 0x50, 0x30, 0x00, 0x00, 0x00, 0xA4, 0x00, 0x61, 0x0A,
          0x9B, 0xAE, 0xDE, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82}},
    };
    for (const Case& c : cases) {
        // Each case gets a new copy, because a failed decode must leave the caller's image as it
        // was. A partly filled image would show up in the comparison.
        RgbImage image = untouched;
        EXPECT_FALSE(kdxhost::DecodePng(c.file, image)) << c.what;
        EXPECT_TRUE(image.pixels == untouched.pixels && image.width == 1) << c.what << " changed the image";
    }
    EXPECT_FALSE(kdxhost::ReadPng(OutputPath("no_such_file.png"), read));
    // Three pixels cannot fill a 2 x 2 image. The encoder answers an inconsistent or empty image
    // with an empty file rather than a damaged one.
    EXPECT_TRUE(kdxhost::EncodePng(RgbImage{2, 2, {1, 2, 3}}).empty());
    EXPECT_TRUE(kdxhost::EncodePng(RgbImage{0, 0, {}}).empty());
}

class ImageCompare : public ::testing::Test {
protected:
    // Removes the images a comparison named name may leave.
    static void RemoveImages(const std::string& name) {
        // Removing a file that does not exist is not an error, so this also works on a first run.
        // Without it, images from an earlier run would satisfy or spoil the Exists checks.
        for (const char* kind : {"expected", "actual", "diff"}) std::filesystem::remove(ComparisonImagePath(name, kind));
    }
    static bool Exists(const std::string& name, const char* kind) {
        return std::filesystem::exists(ComparisonImagePath(name, kind));
    }
};

TEST_F(ImageCompare, EqualImagesPassAndWriteNothing) {
    RemoveImages("equal");
    EXPECT_TRUE(ImagesEqual(Pattern(16, 9, 3), Pattern(16, 9, 3), "equal"));
    // Passing comparisons write no files, so any image found after a run belongs to a mismatch.
    for (const char* kind : {"expected", "actual", "diff"}) EXPECT_FALSE(Exists("equal", kind)) << kind;
}

TEST_F(ImageCompare, MismatchNamesTheFirstDifferenceAndWritesThreeImages) {
    const std::string name = "forced_mismatch";
    RemoveImages(name);
    const RgbImage expected{4, 3, std::vector<uint32_t>(12, 0x102030)};
    RgbImage actual = expected;
    actual.pixels[2] = 0xFF00FF;      // (2, 0)
    // Pixels are stored row by row, so (1, 2) in a 4-pixel-wide image is index 2 * 4 + 1 = 9.
    actual.pixels[2 * 4 + 1] = 0;     // (1, 2)

    // The result is kept in a variable, since asserting on it directly would make the intended
    // mismatch fail this test.
    const ::testing::AssertionResult result = ImagesEqual(expected, actual, name);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    // The first difference is the first in row order: (2, 0) comes before (1, 2). The paths must
    // be in the message so that a reader of the log can find the images.
    const std::string parts[] = {"2 of 12 pixels differ", "first at (2, 0)", "expected 0x102030", "actual 0xFF00FF",
                                   ComparisonImagePath(name, "expected"), ComparisonImagePath(name, "actual"),
                                   ComparisonImagePath(name, "diff")};
    for (const std::string& part : parts)
        EXPECT_NE(message.find(part), std::string::npos) << "missing \"" << part << "\" in: " << message;

    RgbImage read;
    ASSERT_TRUE(kdxhost::ReadPng(ComparisonImagePath(name, "expected"), read));
    EXPECT_TRUE(read.pixels == expected.pixels);
    ASSERT_TRUE(kdxhost::ReadPng(ComparisonImagePath(name, "actual"), read));
    EXPECT_TRUE(read.pixels == actual.pixels);
    ASSERT_TRUE(kdxhost::ReadPng(ComparisonImagePath(name, "diff"), read));
    // Red where they differ; elsewhere the expected pixel dimmed:
    // 0x40 + channel / 4 for each channel.
    RgbImage diff{4, 3, std::vector<uint32_t>(12, 0x44484C)};
    // The expected pixel 0x102030 dims to 0x44484C: 0x40 + 0x10 / 4 = 0x44, and likewise 0x48 and
    // 0x4C. Indexes 2 and 9 are the two changed pixels.
    diff.pixels[2] = 0xFF0000;
    diff.pixels[9] = 0xFF0000;
    EXPECT_TRUE(read.pixels == diff.pixels);
}

TEST_F(ImageCompare, DifferentSizesAreAMismatch) {
    const std::string name = "size_mismatch";
    RemoveImages(name);
    // Both images hold the same 12 pixel values in the same order, because the seed and the count
    // agree. Only the width and height tell them apart, so comparing the pixel lists alone would
    // miss this.
    const ::testing::AssertionResult result = ImagesEqual(Pattern(4, 3, 1), Pattern(3, 4, 1), name);
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("expected a 4 x 3 image, actual is 3 x 4"), std::string::npos)
        << result.message();
    EXPECT_TRUE(Exists(name, "expected"));
    EXPECT_TRUE(Exists(name, "actual"));
    // Images of different shapes have no pixel-by-pixel difference to draw, so only the two inputs
    // are written.
    EXPECT_FALSE(Exists(name, "diff"));
    // Equal dimensions are not enough: an image whose pixel list is too short for its size also
    // fails.
    EXPECT_FALSE(ImagesEqual(RgbImage{2, 2, {1, 2, 3}}, Pattern(2, 2, 1), name));
}

TEST_F(ImageCompare, RawValueGridsReportValuesAndDrawThemThroughTheMapping) {
    const std::string name = "values/1bpp";  // the slash becomes '_' in the file names
    RemoveImages(name);
    // The mapping serves only to draw the images; the values are compared and reported unchanged.
    const auto monochrome = [](uint32_t value) { return value ? 0xFFFFFFu : 0x000000u; };
    std::vector<uint32_t> expected(8 * 2, 0);
    // Every third value is set: 0, 3, 6, 9, 12 and 15.
    for (size_t i = 0; i < expected.size(); i += 3) expected[i] = 1;
    EXPECT_TRUE(PixelValuesEqual(expected, expected, 8, 2, monochrome, name));
    EXPECT_FALSE(Exists(name, "diff"));

    std::vector<uint32_t> actual = expected;
    // Index 9 is row 1, column 1 at 8 values per row. It is a multiple of 3, so the flip turns a 1
    // into 0, as the message below reports.
    actual[9] ^= 1;  // (1, 1)
    const ::testing::AssertionResult result = PixelValuesEqual(expected, actual, 8, 2, monochrome, name);
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("1 of 16 pixels differ; first at (1, 1): expected 0x00000001, actual 0x00000000"),
              std::string::npos)
        << message;
    // The search starts behind the output directory and its separator, so the slash in the name
    // must not have made a subdirectory.
    EXPECT_EQ(ComparisonImagePath(name, "diff").find('/', TestOutputDirectory().size() + 1), std::string::npos);
    RgbImage read;
    ASSERT_TRUE(kdxhost::ReadPng(ComparisonImagePath(name, "actual"), read));
    // The changed value 0 is drawn black and the unchanged 1 at the corner white, which shows that
    // the mapping was applied to the written file.
    EXPECT_EQ(read.At(1, 1), 0x000000u);
    EXPECT_EQ(read.At(0, 0), 0xFFFFFFu);
    EXPECT_TRUE(Exists(name, "diff"));

    // The grids hold 16 values, while 8 x 3 needs 24.
    EXPECT_FALSE(PixelValuesEqual(expected, actual, 8, 3, monochrome, name));  // wrong count of values
}

}  // namespace
