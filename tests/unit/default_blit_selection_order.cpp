// The order in which the default blit consults the selection steps. This
// executable provides its own selection steps, which take the place of the
// driver's when the static library is linked; they record their calls and
// install a function when the record asks them to (by bits of `flags` that
// no blit reads).
#include <gtest/gtest.h>

#include <string>

#include "generic_blit_reference.h"
#include "raster/blit_selection.h"
#include "raster/generic_blit.h"

using namespace blit_test;

namespace {

constexpr ULONG TakeGlyph = 0x100;
constexpr ULONG Take8 = 0x200;
constexpr ULONG Take16 = 0x400;

std::string calls;

HRESULT GlyphBlit(DisplayEngine*, BltParams*) {
    calls += "glyph-blit ";
    return 7;
}
HRESULT Blit8(DisplayEngine*, BltParams*) {
    calls += "blit8 ";
    return 8;
}
HRESULT Blit16(DisplayEngine*, BltParams*) {
    calls += "blit16 ";
    return 16;
}
HRESULT OwnBlit(DisplayEngine*, BltParams*) { return -1; }

}  // namespace

int32_t SelectGlyphBlitByDepth(BltParams& params) {
    calls += params.blitFunction == GenericBlit ? "glyph(generic) " : "glyph(other) ";
    if (params.flags & TakeGlyph) params.blitFunction = GlyphBlit;
    return 0;
}
int32_t SelectBlit8(BltParams& params) {
    calls += "select8 ";
    if (params.flags & Take8) params.blitFunction = Blit8;
    return 0;
}
int32_t SelectBlit16(BltParams& params) {
    calls += params.blitFunction == Blit8 ? "select16(after8) " : "select16 ";
    if ((params.flags & Take16) && params.blitFunction == GenericBlit) params.blitFunction = Blit16;
    return 0;
}

namespace {

struct Case {
    ULONG flags;
    BlitFunction own;
    const char* calls;
    HRESULT status;
    BlitFunction after;
};

TEST(DefaultBlitSelection, GlyphStepFirstThenTheEightAndSixteenBitSteps) {
    TestSurface dest(Format4Bpp, 4, 1);
    RECTL rect{0, 0, 4, 1};
    const Case cases[] = {
        // The glyph step chose: the other steps are not consulted.
        {TakeGlyph, DefaultBlit, "glyph(generic) glyph-blit ", 7, GlyphBlit},
        {TakeGlyph | Take8, OwnBlit, "glyph(generic) glyph-blit ", 7, OwnBlit},
        // Otherwise both run, eight-bit first.
        {Take8, DefaultBlit, "glyph(generic) select8 select16(after8) blit8 ", 8, Blit8},
        {Take16, DefaultBlit, "glyph(generic) select8 select16 blit16 ", 16, Blit16},
        {Take16, OwnBlit, "glyph(generic) select8 select16 blit16 ", 16, OwnBlit},
        // Nothing chosen: the generic blit draws.
        {0, DefaultBlit, "glyph(generic) select8 select16 ", S_OK, GenericBlit},
        {0, nullptr, "glyph(generic) select8 select16 ", S_OK, nullptr},
    };
    for (const Case& test : cases) {
        BltParams record = MakeRecord(dest.get(), &rect, 0x0000);
        record.flags = test.flags;
        record.blitFunction = test.own;
        calls.clear();
        EXPECT_EQ(DefaultBlit(nullptr, &record), test.status) << test.calls;
        EXPECT_EQ(calls, test.calls);
        EXPECT_EQ(record.blitFunction, test.after) << test.calls;
    }
}

}  // namespace
