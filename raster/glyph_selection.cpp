// Choice of the antialiased glyph blit: by destination depth when the
// default blit asks, and for 16-bit destinations by the "ExpensiveAntialias"
// setting when the blit selection installed SelectGlyphAlpha16.
#include "raster/glyph_selection.h"

#include "engine/engine_surface.h"
#include "raster/blit_selection.h"
#include "raster/glyph_blits.h"

namespace {

// The setting is read once per load of the driver; a missing key or value,
// or a failed read, leaves it 0.
uint32_t expensiveAntialias = 0;
bool expensiveAntialiasRead = false;

void ReadExpensiveAntialias() {
    expensiveAntialiasRead = true;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\GDI", 0, 0, &key) != ERROR_SUCCESS) return;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegQueryValueExW(key, u"ExpensiveAntialias", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size) ==
        ERROR_SUCCESS)
        expensiveAntialias = value;
    RegCloseKey(key);
}

struct GlyphBlitByDepth {
    int32_t bitsPerPixel;
    BlitFunction blit;
};

constexpr GlyphBlitByDepth glyphBlitsByDepth[] = {
    {8, GlyphAlpha8},
    {16, GlyphAlphaGamma16},
    {24, GlyphAlphaGamma24},
    {32, GlyphAlphaGamma32},
};

}  // namespace

uint32_t ExpensiveAntialiasSetting() { return expensiveAntialias; }

int32_t SelectGlyphBlitByDepth(BltParams& params) {
    if ((params.rop4 & 0xFFFF) != 0xAAF0) return 0;
    if (params.mask == nullptr || params.mask->format != Format4Bpp) return 0;
    const int32_t depth = BitsPerPixel(params.dest->format);
    for (const GlyphBlitByDepth& row : glyphBlitsByDepth)
        if (row.bitsPerPixel == depth) params.blitFunction = row.blit;
    return 0;
}

HRESULT InstallGlyphAlpha8(DisplayEngine* engine, BltParams* params) {
    params->blitFunction = GlyphAlpha8;
    return GlyphAlpha8(engine, params);
}

HRESULT SelectGlyphAlpha16(DisplayEngine* engine, BltParams* params) {
    if (!expensiveAntialiasRead) ReadExpensiveAntialias();
    if (expensiveAntialias != 0) return GlyphAlphaTable16(engine, params);
    params->blitFunction = GlyphAlphaGamma16;
    return GlyphAlphaGamma16(engine, params);
}
