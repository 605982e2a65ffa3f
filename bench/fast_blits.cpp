// Each specialised blit loop against the generic blit on the same record, on
// a full 320 x 240 surface of 16 and of 8 bits per pixel.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/blt_params.h"
#include "engine/engine_surface.h"
#include "raster/fast_blits.h"
#include "raster/generic_blit.h"
#include "raster/glyph_blits.h"

namespace {

constexpr int32_t screenWidth = 320;
constexpr int32_t screenHeight = 240;

// A pixel buffer and the engine surface laid over it. Random bytes fill the whole allocation,
// padding included, which works for any pixel format.
struct Surface {
    Surface(int32_t width, int32_t height, PixelFormat format, uint32_t seed)
        : memory(static_cast<size_t>(EngineSurface::AllocationStride(width, format)) * static_cast<size_t>(height)),
          surface(width, height, memory.data(), EngineSurface::AllocationStride(width, format), format) {
        std::mt19937 random(seed);
        for (uint8_t& byte : memory) byte = static_cast<uint8_t>(random());
    }
    // Has to stay declared before surface: members are initialised in this order, and surface is
    // given the address of these bytes.
    std::vector<uint8_t> memory;
    EngineSurface surface;
};

// The operands one case needs, all of screen size (the brush 8 x 8).
struct Operands {
    // Each operand has its own seed, so they differ from one another, while the fast and the
    // generic run of a case start from identical contents.
    explicit Operands(PixelFormat destFormat, PixelFormat sourceFormat, PixelFormat maskFormat)
        : dest(screenWidth, screenHeight, destFormat, 1),
          source(screenWidth, screenHeight, sourceFormat, 2),
          mask(screenWidth, screenHeight, maskFormat, 3),
          brush(8, 8, destFormat, 4) {}
    Surface dest;
    Surface source;
    Surface mask;
    Surface brush;
    // Serves as destination, source and mask rectangle alike, so every blit is one to one, with no
    // stretching.
    RECTL rect{0, 0, screenWidth, screenHeight};
    POINTL origin{3, 5};
};

// One row of the comparison. The generic blit is told what to do by rop4 and fillColor, while the
// fast loop is chosen by pointer, so the two have to describe the same operation or the timings
// don't compare.
struct BenchCase {
    const char* name;
    PixelFormat dest;
    PixelFormat source;  // the format of the source surface, when the rop uses one
    // Needed even when usesMask is false, because Operands builds all four surfaces for every
    // case.
    PixelFormat mask;
    ULONG rop4;
    ULONG fillColor;
    bool usesSource;
    bool usesMask;
    bool usesBrush;
    BlitFunction fast;
};

// Stands in the fill column of rows that have no solid colour, whether they use a brush or no
// pattern at all.
constexpr ULONG Pattern = NoSolidColor;

// Each byte of rop4 is a truth table indexed by 4 x pattern + 2 x source + destination. 0x66 has
// bits 1, 2, 5 and 6 set, which are the entries where source and destination differ: an XOR. Equal
// bytes make the mask irrelevant; 0xAAF0 paints only where it is set.
const BenchCase benchCases[] = {
    // name                 dest         source       mask        rop4    fill    src    mask   brush  fast loop
    {"Fill16",              Format16Bpp, Format16Bpp, Format1Bpp, 0xF0F0, 0xF81F, false, false, false, FillSolid16},
    {"Fill8",               Format8Bpp,  Format8Bpp,  Format1Bpp, 0xF0F0, 0x42,   false, false, false, FillSolid8},
    {"Invert16",            Format16Bpp, Format16Bpp, Format1Bpp, 0x5555, Pattern,false, false, false, InvertDest16},
    {"Invert8",             Format8Bpp,  Format8Bpp,  Format1Bpp, 0x5555, Pattern,false, false, false, InvertDest8},
    {"XorSolid8",           Format8Bpp,  Format8Bpp,  Format1Bpp, 0x5A5A, 0x42,   false, false, false, XorSolid8},
    {"Copy16",              Format16Bpp, Format16Bpp, Format1Bpp, 0xCCCC, Pattern,true,  false, false, CopySource16},
    {"Copy8",               Format8Bpp,  Format8Bpp,  Format1Bpp, 0xCCCC, Pattern,true,  false, false, CopySource8},
    {"Or16",                Format16Bpp, Format16Bpp, Format1Bpp, 0xEEEE, Pattern,true,  false, false, OrSource16},
    {"Xor8",                Format8Bpp,  Format8Bpp,  Format1Bpp, 0x6666, Pattern,true,  false, false, XorSource8},
    {"MergeSolid16",        Format16Bpp, Format16Bpp, Format1Bpp, 0xB8B8, 0x07E0, true,  false, false, MergeSolidBySource16},
    {"Pattern8",            Format8Bpp,  Format8Bpp,  Format1Bpp, 0xF0F0, Pattern,false, false, true,  CopyPattern8},
    {"XorPattern8",         Format8Bpp,  Format8Bpp,  Format1Bpp, 0x5A5A, Pattern,false, false, true,  XorPattern8},
    {"Expand1To16",         Format16Bpp, Format1Bpp,  Format1Bpp, 0xCCCC, Pattern,true,  false, false, Expand1To16},
    {"Expand1To8",          Format8Bpp,  Format1Bpp,  Format1Bpp, 0xCCCC, Pattern,true,  false, false, Expand1To8},
    {"Expand4To16",         Format16Bpp, Format4Bpp,  Format1Bpp, 0xCCCC, Pattern,true,  false, false, Expand4To16},
    {"Expand4To8",          Format8Bpp,  Format4Bpp,  Format1Bpp, 0xCCCC, Pattern,true,  false, false, Expand4To8},
    {"MaskedSolid16",       Format16Bpp, Format16Bpp, Format1Bpp, 0xAAF0, 0xF800, false, true,  false, MaskedSolid16},
    {"MaskedSolid8",        Format8Bpp,  Format8Bpp,  Format1Bpp, 0xAAF0, 0x42,   false, true,  false, MaskedSolid8},
    // The generic blit takes only the lowest bit of a coverage nibble: the
    // same work of walking the mask, without the blend.
    {"GlyphGamma16",        Format16Bpp, Format16Bpp, Format4Bpp, 0xAAF0, 0xFFFF, false, true,  false, GlyphAlphaGamma16},
    {"GlyphTable16",        Format16Bpp, Format16Bpp, Format4Bpp, 0xAAF0, 0xFFFF, false, true,  false, GlyphAlphaTable16},
    {"Glyph8",              Format8Bpp,  Format8Bpp,  Format4Bpp, 0xAAF0, 0,      false, true,  false, GlyphAlpha8},
};

// Times one blit function on one row. The operands are built afresh for each call, outside the
// timed loop.
void RunBlit(benchmark::State& state, const BenchCase& c, BlitFunction blit) {
    Operands operands(c.dest, c.source, c.mask);
    BltParams params;
    // Any field not assigned below stays zero or null.
    std::memset(&params, 0, sizeof params);
    params.blitFunction = blit;
    params.dest = &operands.dest.surface;
    // An unused operand is passed as null, together with its rectangle further down.
    params.source = c.usesSource ? &operands.source.surface : nullptr;
    params.mask = c.usesMask ? &operands.mask.surface : nullptr;
    params.brush = c.usesBrush ? &operands.brush.surface : nullptr;
    params.destRect = &operands.rect;
    params.sourceRect = c.usesSource ? &operands.rect : nullptr;
    params.maskRect = c.usesMask ? &operands.rect : nullptr;
    params.brushOrigin = &operands.origin;
    params.fillColor = c.fillColor;
    params.rop4 = c.rop4;
    params.leftToRight = 1;
    params.topToBottom = 1;
    for (auto _ : state) {
        // Both variants are called through the same pointer type, so the call itself costs them
        // the same. The destination isn't restored between iterations: with 0x5555, for example,
        // every second pass brings back the original pixels.
        blit(nullptr, &params);
        // Lets the buffer's address escape; together with the clobber below, this keeps the
        // compiler from dropping the writes as unread.
        benchmark::DoNotOptimize(operands.dest.memory.data());
        benchmark::ClobberMemory();
    }
    // An item is a pixel, 76,800 per iteration, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * screenWidth * screenHeight);
}

// The initialiser registers the cases during static initialisation, before main runs. It has to
// stay below benchCases, and the lambdas can hold references to its rows because the table lives
// as long as the program.
const bool registered = [] {
    for (const BenchCase& c : benchCases) {
        benchmark::RegisterBenchmark((std::string(c.name) + "/fast").c_str(),
                                     [&c](benchmark::State& state) { RunBlit(state, c, c.fast); });
        benchmark::RegisterBenchmark((std::string(c.name) + "/generic").c_str(),
                                     [&c](benchmark::State& state) { RunBlit(state, c, GenericBlit); });
    }
    return true;
}();

}  // namespace
