// Text: FreeType's grey coverage mapped to 16 levels, the masks of
// antialiased and monochrome runs, and what the driver makes of them when
// the text command sends a run (read back through a raw dump).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/image_compare.h"
#include "tools/kdx-sim/runner.h"
#include "tools/kdx-sim/text_renderer.h"

namespace {

using namespace kdxsim;

TEST(TextCoverage, GreyRoundsToTheNearestOfSixteenLevels) {
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 0},   {8, 0},    {9, 1},    {26, 2},   {127, 7},
                                                 {128, 8}, {246, 14}, {247, 15}, {255, 15}};
    for (const auto& [grey, k] : cases) EXPECT_EQ(CoverageOfGrey(grey), k) << int(grey);
    for (int g = 0; g <= 255; ++g) {
        const double exact = g * 15.0 / 255.0;
        EXPECT_LE(std::fabs(CoverageOfGrey(static_cast<uint8_t>(g)) - exact), 0.5 + 1e-9) << g;
    }
}

TextMask Render(const std::string& text, int size, bool mono) {
    FontFile font;
    std::string error;
    EXPECT_TRUE(LocateFont(defaultFont, font, error)) << error;
    TextRenderer renderer;
    TextMask mask;
    EXPECT_TRUE(renderer.Render(font, size, text, mono, mask, error)) << error;
    return mask;
}

TEST(TextMask, AntialiasedRunsHoldCoverageFrom0To15) {
    const TextMask mask = Render("Hello", 20, false);
    ASSERT_GT(mask.width, 20);
    ASSERT_GT(mask.height, 10);
    EXPECT_LT(mask.top, 0);  // above the baseline
    int full = 0, partial = 0;
    for (uint8_t k : mask.coverage) {
        EXPECT_LE(k, 15);
        full += k == 15;
        partial += k > 0 && k < 15;
    }
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 0);
    // The box is tight: every edge row and column holds a covered pixel.
    auto rowCovered = [&](int y) {
        for (int x = 0; x < mask.width; ++x)
            if (mask.At(x, y)) return true;
        return false;
    };
    auto columnCovered = [&](int x) {
        for (int y = 0; y < mask.height; ++y)
            if (mask.At(x, y)) return true;
        return false;
    };
    EXPECT_TRUE(rowCovered(0) && rowCovered(mask.height - 1));
    EXPECT_TRUE(columnCovered(0) && columnCovered(mask.width - 1));
}

TEST(TextMask, MonochromeRunsHoldOnlyZeroAndOne) {
    const TextMask mask = Render("Hello", 20, true);
    ASSERT_GT(mask.width, 20);
    int set = 0;
    for (uint8_t k : mask.coverage) {
        EXPECT_LE(k, 1);
        set += k;
    }
    EXPECT_GT(set, 50);
}

TEST(TextMask, BlanksAloneHaveNoPixelsButAnAdvance) {
    const TextMask mask = Render("   ", 12, false);
    EXPECT_EQ(mask.width, 0);
    EXPECT_GT(mask.advance, 5);
}

TEST(TextMask, Utf8TextDecodesToCodePoints) {
    EXPECT_EQ(DecodeUtf8("a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80"), (std::vector<char32_t>{'a', 0xFC, 0x20AC, 0x1F600}));
    EXPECT_EQ(DecodeUtf8("\xFF" "a\xC3"), (std::vector<char32_t>{0xFFFD, 'a', 0xFFFD}));
}

// Runs a script and returns the raw 16-bit pixels of the 100 x 40 bitmap
// `b` it dumps to b.raw.
std::vector<uint16_t> DrawAndDump(const std::string& script, const std::string& name, std::string& trace) {
    namespace fs = std::filesystem;
    const fs::path output = fs::path(TestOutputDirectory()) / "sim" / name;
    fs::remove_all(output);
    RunOptions options;
    options.outputDirectory = output.string();
    options.trace = true;
    std::ostringstream out, err;
    EXPECT_EQ(RunScriptText("t.kdx", "", script + "dump b b.raw\n", options, out, err), ExitCode::Success) << err.str();
    trace = out.str();
    std::ifstream file(output / "b.raw", std::ios::binary);
    std::vector<uint16_t> pixels(100 * 40);
    file.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size() * 2));
    EXPECT_TRUE(file.good());
    return pixels;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

uint32_t Grey(uint32_t v) { return v * 0x555555; }

// Black antialiased text on white: uncovered pixels stay white, fully
// covered ones are black, partly covered ones lie between; nothing outside
// the run's box changes. One DrvBitBlt carries the whole run.
TEST(TextCommand, SendsOneAntialiasedRunThatTheDriverBlendsByCoverage) {
    std::string trace;
    const std::vector<uint16_t> pixels =
        DrawAndDump("bitmap b 100 40 16bpp fill=#ffffff\ntext b 5 5 \"Kdx glyphs\" size=16\n", "text-aa", trace);
    EXPECT_EQ(Count(trace, "DrvBitBlt returned 1 (TRUE)"), 1u) << trace;
    const TextMask mask = Render("Kdx glyphs", 16, false);
    const int left = 5 + mask.left, top = 5 + mask.ascender + mask.top;
    // Classes: 0 white, 1 between, 2 black.
    std::vector<uint32_t> expected(pixels.size(), 0), actual(pixels.size());
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const uint8_t k = mask.At(x, y);
            expected[static_cast<size_t>((top + y) * 100 + left + x)] = k == 0 ? 0 : k == 15 ? 2 : 1;
        }
    for (size_t i = 0; i < pixels.size(); ++i) actual[i] = pixels[i] == 0xFFFF ? 0 : pixels[i] == 0 ? 2 : 1;
    EXPECT_TRUE(PixelValuesEqual(expected, actual, 100, 40, Grey, "sim.text-aa-coverage"));
}

// Monochrome text: exactly the mask, in the text colour.
TEST(TextCommand, SendsOneMonochromeRunDrawnExactlyWhereTheMaskIsSet) {
    std::string trace;
    const std::vector<uint16_t> pixels = DrawAndDump(
        "bitmap b 100 40 16bpp fill=#000080\ntext b 3 4 \"Mono run\" size=14 mono colour=#ffff00\n", "text-mono",
        trace);
    EXPECT_EQ(Count(trace, "DrvBitBlt returned 1 (TRUE)"), 1u) << trace;
    const TextMask mask = Render("Mono run", 14, true);
    const int left = 3 + mask.left, top = 4 + mask.ascender + mask.top;
    std::vector<uint32_t> expected(pixels.size(), 0x0010), actual(pixels.begin(), pixels.end());
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.At(x, y)) expected[static_cast<size_t>((top + y) * 100 + left + x)] = 0xFFE0;
    EXPECT_TRUE(PixelValuesEqual(expected, actual, 100, 40,
                                 [](uint32_t v) { return v == 0xFFE0 ? 0xFFFF00u : v == 0x0010 ? 0x000080u : 0xFF0000u; },
                                 "sim.text-mono"));
}

// With `baseline`, y is the baseline rather than the top of the line.
TEST(TextCommand, BaselinePlacementMovesTheRunUpByTheAscender) {
    std::string trace;
    const std::vector<uint16_t> top =
        DrawAndDump("bitmap b 100 40 16bpp\ntext b 2 2 \"Ag\" size=12 colour=#ffffff mono\n", "text-top", trace);
    const TextMask mask = Render("Ag", 12, true);
    const std::vector<uint16_t> baseline = DrawAndDump(
        "bitmap b 100 40 16bpp\ntext b 2 " + std::to_string(2 + mask.ascender) + " \"Ag\" size=12 colour=#ffffff mono baseline\n",
        "text-baseline", trace);
    EXPECT_EQ(top, baseline);
}

}  // namespace
