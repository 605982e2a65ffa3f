// Antialiased glyph runs through DrvBitBlt (rop4 0xAAF0 with a 4-bit
// coverage mask), as the graphics subsystem sends text: the per-channel blend
// on bitmaps of every depth it serves, with the colour-mask query registered
// as the driver registers it, and the table blend on the screen. Every result
// is the whole destination against an independent model of the blend.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform_control.h"
#include "tests/support/image_compare.h"

namespace {

using namespace kdxhost;

constexpr ROP4 glyphRop = 0xAAF0;
constexpr ROP4 solidFill = 0xF0F0;

// Blend weights in 16.16 fixed point by coverage, towards a lighter and
// towards a darker channel (the driver's published weights).
constexpr uint32_t lightening[16] = {0,       0x068DE, 0x07CCD, 0x08D34, 0x09B65, 0x0A80B, 0x0B389, 0x0BE20,
                                     0x0C7FC, 0x0D13C, 0x0D9F8, 0x0E243, 0x0EA2C, 0x0F1BD, 0x0F901, 0x10000};
constexpr uint32_t darkening[16] = {0,       0x00E42, 0x015D3, 0x01DBC, 0x02607, 0x02EC3, 0x03803, 0x041DF,
                                    0x04C76, 0x057F4, 0x0649A, 0x072CB, 0x08332, 0x09721, 0x0B21D, 0x10000};

// One 8-bit channel moved towards the text's channel at coverage k (1 to 14).
uint32_t BlendChannel(uint32_t value, uint32_t target, uint32_t k) {
    const int64_t d = static_cast<int64_t>(target) - value;
    const int64_t w = d >= 0 ? lightening[k] : darkening[k];
    return static_cast<uint32_t>((w * d + int64_t{value} * 65536) >> 16);
}

// The per-channel blend of an 8-8-8 pixel (red in bits 16 to 23): the
// channels of 24- and 32-bit bitmaps.
uint32_t Expected888(uint32_t pixel, uint32_t text, uint32_t k) {
    if (k == 0) return pixel;
    if (k == 15) return text;
    uint32_t result = 0;
    for (const uint32_t shift : {16u, 8u, 0u})
        result |= BlendChannel(pixel >> shift & 0xFF, text >> shift & 0xFF, k) << shift;
    return result;
}

// The table blend of a 5-6-5 pixel, with the weight of coverage k taken
// straight from the gamma curve of 1.4.
uint32_t ExpectedTable565(uint32_t pixel, uint32_t text, uint32_t k) {
    if (k == 0) return pixel;
    if (k == 15) return text;
    const uint32_t a = static_cast<uint32_t>(std::lround(255 * std::pow(17.0 * k / 255.0, 1 / 1.4)));
    uint32_t result = 0;
    for (const uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) result |= (((pixel & m) * (255 - a) + (text & m) * a) >> 8) & m;
    return result;
}

uint32_t Rgb565ToRgb(uint32_t v) {
    return ((v >> 11 & 31u) * 255u / 31u) << 16 | ((v >> 5 & 63u) * 255u / 63u) << 8 | (v & 31u) * 255u / 31u;
}

std::vector<uint32_t> Values(const PixelView& view) {
    std::vector<uint32_t> values;
    for (int32_t y = 0; y < view.height; ++y)
        for (int32_t x = 0; x < view.width; ++x) values.push_back(view.Get(x, y));
    return values;
}

class AntialiasedText : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.Open()) << display.Error(); }

    // A mask of `rows` rows, each holding the coverages 0 to 15 in turn.
    static Bitmap& CoverageRamp(Bitmap& mask) {
        for (int32_t y = 0; y < mask.Height(); ++y)
            for (int32_t x = 0; x < mask.Width(); ++x) mask.Set(x, y, static_cast<uint32_t>(x + y) % 16);
        return mask;
    }

    BOOL DrawRun(SurfaceRef target, Bitmap& mask, RECTL rect, uint32_t textColour) {
        Brush text(textColour);
        POINTL maskOrigin{0, 0};
        return display.DrvBitBlt(target, nullptr, mask, nullptr, nullptr, &rect, nullptr, &maskOrigin, &text,
                                 nullptr, glyphRop);
    }

    Display display;
};

// White text on black and black text on red, on 24- and 32-bit bitmaps:
// their channels are 8-8-8 whatever the screen's masks are, so partly
// covered pixels are greys between the two colours and shades of red.
TEST_F(AntialiasedText, DeepBitmapsBlendTheirOwnEightBitChannels) {
    struct Case {
        const char* name;
        ULONG format;
        uint32_t background;
        uint32_t text;
    };
    const Case cases[] = {
        {"WhiteOnBlack24", BMF_24BPP, 0x000000, 0xFFFFFF},
        {"BlackOnRed24", BMF_24BPP, 0xFF0000, 0x000000},
        {"WhiteOnBlack32", BMF_32BPP, 0x000000, 0xFFFFFF},
        {"BlackOnRed32", BMF_32BPP, 0xFF0000, 0x000000},
        {"OrangeOnNavy32", BMF_32BPP, 0x102040, 0xFF8000},
    };
    // Worked value: white over black at coverage 8 is a grey of 0xC7.
    EXPECT_EQ(Expected888(0x000000, 0xFFFFFF, 8), 0xC7C7C7u);
    for (const Case& c : cases) {
        constexpr int32_t width = 20, height = 3;
        Bitmap dest(width, height, c.format);
        dest.Fill(c.background);
        Bitmap mask(16, 2, BMF_4BPP);
        CoverageRamp(mask);
        const RECTL rect{2, 1, 18, 3};
        ASSERT_TRUE(DrawRun(dest, mask, rect, c.text)) << c.name;

        std::vector<uint32_t> expected(static_cast<size_t>(width * height), c.background);
        for (int32_t y = rect.top; y < rect.bottom; ++y)
            for (int32_t x = rect.left; x < rect.right; ++x)
                expected[static_cast<size_t>(y * width + x)] =
                    Expected888(c.background, c.text, mask.Get(x - rect.left, y - rect.top));
        EXPECT_TRUE(PixelValuesEqual(expected, Values(dest.Pixels()), width, height,
                                     [](uint32_t v) { return v & 0xFFFFFFu; }, c.name));
    }
}

// A glyph run drawn 31 times over its white box on the screen with the table
// blend: uncovered pixels stay white, fully covered ones are the text colour,
// and each partly covered one is the blend applied 31 times.
TEST_F(AntialiasedText, TableBlendKeepsUncoveredPixelsAndReachesTheTextColour) {
    kdxplatform::RegistrySetDword(u"System\\GDI", u"ExpensiveAntialias", 1);
    constexpr uint32_t white = 0xFFFF, green = 0x0400, red = 0xF800;
    const RECTL screenRect{0, 0, 320, 240};
    Brush paper(white);
    RECTL all = screenRect;
    ASSERT_TRUE(display.DrvBitBlt(display.Screen(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr,
                                  &paper, nullptr, solidFill));

    Bitmap mask(16, 4, BMF_4BPP);
    CoverageRamp(mask);
    const RECTL run{10, 20, 26, 24};
    for (int i = 0; i < 31; ++i) ASSERT_TRUE(DrawRun(display.Screen(), mask, run, green)) << "draw " << i;
    // One run of another colour at full and no coverage alone.
    Bitmap edges(2, 1, BMF_4BPP);
    edges.Set(0, 0, 15);
    edges.Set(1, 0, 0);
    ASSERT_TRUE(DrawRun(display.Screen(), edges, RECTL{40, 30, 42, 31}, red));

    std::vector<uint32_t> expected(320 * 240, white);
    for (int32_t y = run.top; y < run.bottom; ++y)
        for (int32_t x = run.left; x < run.right; ++x) {
            uint32_t pixel = white;
            for (int i = 0; i < 31; ++i) pixel = ExpectedTable565(pixel, green, mask.Get(x - run.left, y - run.top));
            expected[static_cast<size_t>(y * 320 + x)] = pixel;
        }
    expected[30 * 320 + 40] = red;
    EXPECT_TRUE(PixelValuesEqual(expected, Values(display.ScreenPixels()), 320, 240, Rgb565ToRgb, "TableBlendRun"));
}

}  // namespace
