// Rasterises a line of text with FreeType into the coverage masks that the
// graphics subsystem sends with antialiased and monochrome text.
//
// Antialiased text: FreeType's 8-bit grey coverage g (0..255) of each pixel
// becomes the 4-bit coverage k = (g * 15 + 127) / 255, rounded to the
// nearest of the 16 levels, so 0 stays 0 (not covered) and 255 becomes 15
// (fully covered); k goes into a 4-bpp mask, one nibble per pixel.
// Monochrome text: FreeType renders with its monochrome hinting and
// rasteriser; a pixel is 1 where the glyph covers it.
//
// Glyphs are placed with hinted advances and the font's kerning, starting
// at the pen origin on the baseline; the mask is the smallest box holding
// every covered pixel (overlapping glyphs keep the larger coverage).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/kdx-sim/font_locator.h"

namespace kdxsim {

// 4-bit coverage from FreeType's 8-bit grey.
constexpr uint8_t CoverageOfGrey(uint8_t grey) { return static_cast<uint8_t>((grey * 15 + 127) / 255); }

struct TextMask {
    int width = 0;   // 0 when the text has no visible pixels
    int height = 0;
    int left = 0;    // the mask's top-left corner relative to the pen origin on the baseline
    int top = 0;     // (negative: above the baseline)
    int ascender = 0;  // pixels from the top of the line to the baseline
    int advance = 0;   // pixels from the pen origin to where the next text would start
    bool mono = false;
    std::vector<uint8_t> coverage;  // width x height, row by row: 0..15, or 0 and 1 when mono

    uint8_t At(int x, int y) const { return coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // `text` is UTF-8 (invalid bytes show as U+FFFD). False with a message
    // when the font cannot be loaded or sized.
    bool Render(const FontFile& font, int pixelSize, const std::string& text, bool mono, TextMask& mask,
                std::string& error);

private:
    struct Face;
    Face* OpenFace(const FontFile& font, std::string& error);

    void* library_ = nullptr;  // FT_Library
    std::map<std::pair<std::string, int>, Face*> faces_;
};

// The code points of UTF-8 text.
std::vector<char32_t> DecodeUtf8(const std::string& text);

}  // namespace kdxsim
