// Selection of a specialised loop for a prepared blit record. The cases form
// one table: a row names the four-operand raster operation, the conditions
// the record must meet and the loop for each destination depth. The first
// row that fits is taken; when none fits the record is left as it was and
// the generic blit draws it.
#include "raster/blit_selection.h"

#include <optional>

#include "engine/engine_surface.h"
#include "raster/fast_blits.h"
#include "raster/glyph_selection.h"

namespace {

// What a row may require of the record besides its rop4.
enum BlitCondition : uint32_t {
    Always = 0,
    Solid = 1u << 0,             // fillColor is a colour, not NoSolidColor
    BrushPattern = 1u << 1,      // no solid colour: the brush surface is the pattern
    SourceSameFormat = 1u << 2,  // a source in the destination's format
    Source1Bpp = 1u << 3,        // a 1-bit source
    Source4Bpp = 1u << 4,        // a 4-bit source
    Mask1Bpp = 1u << 5,          // a 1-bit mask
    Mask4Bpp = 1u << 6,          // a 4-bit coverage mask
    Untranslated = 1u << 7,      // neither lookupTable nor convertFunction
};

constexpr uint32_t operator|(BlitCondition a, BlitCondition b) {
    return static_cast<uint32_t>(a) | static_cast<uint32_t>(b);
}

struct BlitCase {
    ULONG rop4;
    uint32_t conditions;
    BlitFunction blit8;   // null: no loop for 8-bit destinations
    BlitFunction blit16;  // null: no loop for 16-bit destinations
    std::optional<ULONG> fillColorFirst = std::nullopt;  // the colour the fill loops are given
};

constexpr BlitCase blitCases[] = {
    // rop4  conditions                      8-bit destination    16-bit destination    fillColor set to
    {0x0000, Always,                         FillSolid8,          FillSolid16,          0x00000000},
    {0xFFFF, Always,                         FillSolid8,          FillSolid16,          0x00FFFFFF},
    {0xF0F0, Solid,                          FillSolid8,          FillSolid16},
    {0xF0F0, BrushPattern,                   CopyPattern8,        nullptr},
    {0x5555, Always,                         InvertDest8,         InvertDest16},
    {0x5A5A, Solid,                          XorSolid8,           nullptr},
    {0x5A5A, BrushPattern,                   XorPattern8,         nullptr},
    {0xCCCC, SourceSameFormat | Untranslated, CopySource8,        CopySource16},
    {0xCCCC, Source4Bpp,                     Expand4To8,          Expand4To16},
    {0xCCCC, Source1Bpp,                     Expand1To8,          Expand1To16},
    {0xEEEE, SourceSameFormat,               OrSource8,           OrSource16},
    {0x8888, SourceSameFormat,               AndSource8,          AndSource16},
    {0x6666, SourceSameFormat,               XorSource8,          XorSource16},
    {0xB8B8, SourceSameFormat | Solid,       MergeSolidBySource8, MergeSolidBySource16},
    {0xAAF0, Solid | Mask1Bpp,               MaskedSolid8,        MaskedSolid16},
    {0xAAF0, Solid | Mask4Bpp,               InstallGlyphAlpha8,  SelectGlyphAlpha16},
};

bool HasFormat(const EngineSurface* surface, PixelFormat format) {
    return surface != nullptr && surface->format == format;
}

bool Holds(uint32_t condition, const BltParams& params) {
    switch (condition) {
        case Solid: return params.fillColor != NoSolidColor;
        // The pattern loops step through the brush by remainders of its size.
        case BrushPattern:
            return params.fillColor == NoSolidColor && params.brush != nullptr && params.brush->width > 0 &&
                   params.brush->height > 0;
        case SourceSameFormat: return HasFormat(params.source, params.dest->format);
        case Source1Bpp: return HasFormat(params.source, Format1Bpp);
        case Source4Bpp: return HasFormat(params.source, Format4Bpp);
        case Mask1Bpp: return HasFormat(params.mask, Format1Bpp);
        case Mask4Bpp: return HasFormat(params.mask, Format4Bpp);
        case Untranslated: return params.lookupTable == nullptr && params.convertFunction == nullptr;
        default: return false;
    }
}

bool Fits(const BlitCase& row, const BltParams& params) {
    if (row.rop4 != params.rop4) return false;
    for (uint32_t condition = 1; condition != 0 && condition <= row.conditions; condition <<= 1)
        if ((row.conditions & condition) && !Holds(condition, params)) return false;
    return true;
}

// Which records a depth's selection step looks at, and where its loops are.
struct DepthSelection {
    PixelFormat format;
    bool translatedCopies;  // rop4 0xCCCC may carry a colour translation
    BlitFunction BlitCase::*loop;
};

constexpr DepthSelection select8 = {Format8Bpp, true, &BlitCase::blit8};
constexpr DepthSelection select16 = {Format16Bpp, false, &BlitCase::blit16};

bool PassesGate(const DepthSelection& depth, const BltParams& params) {
    if (params.dest == nullptr || params.dest->format != depth.format) return false;
    if (params.flags & (BltTransparent | BltStretch)) return false;
    const bool translated = params.lookupTable != nullptr || params.convertFunction != nullptr;
    return !translated || (depth.translatedCopies && params.rop4 == 0xCCCC);
}

int32_t Select(const DepthSelection& depth, BltParams& params) {
    if (!PassesGate(depth, params)) return 0;
    for (const BlitCase& row : blitCases) {
        const BlitFunction loop = row.*depth.loop;
        if (loop == nullptr || !Fits(row, params)) continue;
        if (row.fillColorFirst) params.fillColor = *row.fillColorFirst;
        params.blitFunction = loop;
        return 0;
    }
    return 0;
}

}  // namespace

int32_t SelectBlit8(BltParams& params) { return Select(select8, params); }
int32_t SelectBlit16(BltParams& params) { return Select(select16, params); }
