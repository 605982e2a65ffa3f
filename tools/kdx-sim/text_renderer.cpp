/*
 * Lays out one line of UTF-8 text with FreeType and merges its glyphs into a single coverage mask.
 * Render takes a face from the cache, walks the code points with a pen in 1/64 pixels, copies each
 * rendered glyph, finds the box of the covered pixels and then merges the glyphs into that box.
 * The renderer owns the library and the faces it opened, which stay open until the destructor. A
 * face is shared between calls, so Render sets its pixel size every time.
 */
#include "tools/kdx-sim/text_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>

namespace kdxsim {

struct TextRenderer::Face {
    FT_Face face = nullptr;
};

namespace {

FT_Library Library(void* library) { return static_cast<FT_Library>(library); }

// One rendered glyph, placed relative to the pen origin.
struct PlacedGlyph {
    int left = 0, top = 0;  // top-left pixel, y down from the baseline
    int width = 0, height = 0;
    std::vector<uint8_t> coverage;
};

// Copies FreeType's bitmap into coverage values (0..15, or 0 and 1).
PlacedGlyph Capture(const FT_GlyphSlot slot, int penX, bool mono) {
    // FreeType reuses the slot for the next glyph of the face, so the pixels have to be copied
    // here and not pointed at.
    PlacedGlyph glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = penX + slot->bitmap_left;
    // bitmap_top counts upwards from the baseline; a glyph that reaches 12 pixels above it gets
    // top -12.
    glyph.top = -slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height), 0);
    for (int y = 0; y < glyph.height; ++y) {
        // pitch is the step between rows in bytes; it can be larger than the row's pixels need, so
        // rows are not found through width.
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            uint8_t value;
            // Follows the bitmap's own format and not the request: a font with embedded bitmaps
            // can give a monochrome one for antialiased text.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // Eight pixels to a byte, the leftmost in the highest bit: x = 10 is bit 5 of byte
                // 1.
                const bool set = (row[x / 8] >> (7 - x % 8)) & 1;
                value = mono ? (set ? 1 : 0) : (set ? 15 : 0);
            } else {
                const uint8_t grey = row[x];
                // Grey 8 maps to (120 + 127) / 255 = 0 and grey 9 to 1.
                value = mono ? (grey >= 128 ? 1 : 0) : CoverageOfGrey(grey);
            }
            glyph.coverage[static_cast<size_t>(y) * static_cast<size_t>(glyph.width) + static_cast<size_t>(x)] = value;
        }
    }
    return glyph;
}

}  // namespace

// A bad sequence gives one U+FFFD and moves on by one byte, so decoding picks up again at the next
// good character: E2 82 41 gives U+FFFD twice and then "A".
std::vector<char32_t> DecodeUtf8(const std::string& text) {
    std::vector<char32_t> out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int extra;
        char32_t cp;
        if (c < 0x80) extra = 0, cp = c;
        else if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07;
        else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The last byte of the sequence would be at i + extra; one cut off by the end of the text
        // is refused before anything past the end is read.
        if (i + static_cast<size_t>(extra) >= text.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Six bits from each following byte: C3 A9 starts with 3 and gives 3 << 6 | 0x29 =
            // U+00E9.
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

TextRenderer::TextRenderer() {
    FT_Library library = nullptr;
    // On failure library_ stays null, and OpenFace reports it at the first use.
    if (FT_Init_FreeType(&library) == 0) library_ = library;
}

TextRenderer::~TextRenderer() {
    // Faces go first: FT_Done_FreeType also discards the faces still open, and closing one after
    // that would touch freed memory.
    for (auto& [key, face] : faces_) {
        if (face->face) FT_Done_Face(face->face);
        delete face;
    }
    if (library_) FT_Done_FreeType(Library(library_));
}

TextRenderer::Face* TextRenderer::OpenFace(const FontFile& font, std::string& error) {
    // The index is part of the key because one font file can hold several faces.
    const auto key = std::make_pair(font.path, font.index);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    if (!library_) {
        error = "FreeType cannot be initialised";
        return nullptr;
    }
    FT_Face face = nullptr;
    // A failure is not stored, so a later call tries the file again.
    if (FT_New_Face(Library(library_), font.path.c_str(), font.index, &face) != 0) {
        error = "FreeType cannot load the font " + font.path;
        return nullptr;
    }
    Face* entry = new Face{face};
    faces_[key] = entry;
    return entry;
}

bool TextRenderer::Render(const FontFile& font, int pixelSize, const std::string& text, bool mono, TextMask& mask,
                          std::string& error) {
    Face* entry = OpenFace(font, error);
    if (!entry) return false;
    FT_Face face = entry->face;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        error = "the font " + font.path + " has no size of " + std::to_string(pixelSize) + " pixels";
        return false;
    }
    const FT_Int32 loadFlags = FT_LOAD_DEFAULT | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    const FT_Render_Mode renderMode = mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;

    std::vector<PlacedGlyph> glyphs;
    FT_Pos pen = 0;  // 26.6
    FT_UInt previous = 0;
    for (char32_t cp : DecodeUtf8(text)) {
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        // Index 0 is the font's missing glyph, which takes no part in kerning.
        if (previous != 0 && index != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kerning{0, 0};
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning) == 0) pen += kerning.x;
        }
        // A glyph that fails is left out without an advance, and clearing previous keeps kerning
        // from being applied across the gap.
        if (FT_Load_Glyph(face, index, loadFlags) != 0 || FT_Render_Glyph(face->glyph, renderMode) != 0) {
            previous = 0;
            continue;
        }
        // Adding 32 rounds to the nearest pixel: a pen at 100 (1.56 pixels) gives 132 >> 6 = 2.
        PlacedGlyph glyph = Capture(face->glyph, static_cast<int>((pen + 32) >> 6), mono);
        // A space has no pixels to keep but still moves the pen below.
        if (glyph.width > 0 && glyph.height > 0) glyphs.push_back(std::move(glyph));
        pen += face->glyph->advance.x;
        previous = index;
    }

    // Reset only here, so the failures above leave the caller's mask as it was.
    mask = TextMask{};
    mask.mono = mono;
    // Rounded up, not to the nearest: 650 / 64 is 10.2 and gives 11.
    mask.ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    mask.advance = static_cast<int>((pen + 32) >> 6);
    if (glyphs.empty()) return true;
    // The box of the pixels with coverage left after the mapping to 16
    // levels (FreeType's faintest greys become 0).
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const PlacedGlyph& g : glyphs)
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                if (g.coverage[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)] == 0)
                    continue;
                left = std::min(left, g.left + x);
                top = std::min(top, g.top + y);
                right = std::max(right, g.left + x + 1);
                bottom = std::max(bottom, g.top + y + 1);
            }
    // Every pixel mapped to 0. Without this return the subtraction below would overflow.
    if (left == INT_MAX) return true;
    mask.left = left;
    mask.top = top;
    mask.width = right - left;
    mask.height = bottom - top;
    mask.coverage.assign(static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height), 0);
    for (const PlacedGlyph& g : glyphs) {
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const int mx = g.left - left + x, my = g.top - top + y;
                // The box leaves out uncovered borders of the glyph bitmaps, so their pixels can
                // fall outside it; those are all 0.
                if (mx < 0 || my < 0 || mx >= mask.width || my >= mask.height) continue;
                uint8_t& target =
                    mask.coverage[static_cast<size_t>(my) * static_cast<size_t>(mask.width) + static_cast<size_t>(mx)];
                target = std::max(target, g.coverage[static_cast<size_t>(y) * static_cast<size_t>(g.width) +
                                                     static_cast<size_t>(x)]);
            }
    }
    return true;
}

}  // namespace kdxsim
