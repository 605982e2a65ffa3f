// Pattern brushes realized by the real DrvRealizeBrush: the brush surface it
// lays out (format, stride, where its pixels are, what they hold), patterns
// it must refuse, and pattern fills whose brush origin is negative or lies
// beyond one brush size.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/engine_surface.h"
#include "tests/ddi/blit_reference.h"
#include "tests/ddi/blit_surfaces.h"

namespace {

using namespace blittest;
using kdxhost::Callback;

// One pattern realized for one target. When converted is false the brush shares the pattern's
// pixels, and stride is 0 because the test does not read it.
struct RealizeCase {
    const char* name;
    Kind target;
    ULONG patternCode;
    int32_t width, height;
    bool bottomUp;
    enum { None, Trivial, Table } translation;
    bool converted;
    int32_t brushBpp;
    int32_t stride;  // of a converted brush
};
// GoogleTest prints a parameter through this operator, so a failure shows the case's name instead
// of raw bytes.
std::ostream& operator<<(std::ostream& out, const RealizeCase& c) { return out << c.name; }

class RealizeBrush : public BlitTest, public ::testing::WithParamInterface<RealizeCase> {};

// Realizes the brush directly, without a blit, then reads the allocated memory back as a driver
// surface. Size, placement and pixel values are checked against the case and against a model
// computed from the pattern.
TEST_P(RealizeBrush, LaysOutTheBrushSurface) {
    const RealizeCase& c = GetParam();
    std::mt19937 random(77);
    Surface target(display, c.target, 16, 16);
    kdxhost::Bitmap pattern(c.width, c.height, c.patternCode, c.bottomUp);
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) pattern.Set(x, y, static_cast<uint32_t>(random()));
    // Taken before the driver sees the pattern, so the expected pixels cannot be affected by
    // anything the realization does.
    const blitref::Image patternImage = blitref::Snapshot(pattern.Pixels());

    std::unique_ptr<kdxhost::Translation> translation;
    // Left as constructed for the cases without a translation and with a trivial one, where the
    // pixel values are expected unchanged.
    blitref::ColourModel model;
    if (c.translation == RealizeCase::Trivial) {
        translation.reset(new kdxhost::Translation(kdxhost::Translation::Trivial()));
    } else if (c.translation == RealizeCase::Table) {
        // One entry for each value a pattern pixel can have: 2 for a 1-bit pattern, 256 for 8
        // bits, 65536 for 16 bits.
        std::vector<ULONG> values(size_t{1} << pattern.BitsPerPixel());
        for (ULONG& v : values) v = static_cast<ULONG>(random());
        model.kind = blitref::ColourModel::Table;
        // The model copies the values first, because the translation below takes the vector over
        // by move and leaves nothing to rely on in it.
        model.table.assign(values.begin(), values.end());
        translation.reset(new kdxhost::Translation(kdxhost::Translation::Table(std::move(values))));
    }

    kdxhost::Brush brush(pattern, translation.get());
    // Clears the log so that the count and the last argument read below belong to this one
    // realization.
    kdxhost::ResetCallLog();
    ASSERT_EQ(display.DrvRealizeBrush(&brush, target.Ref(), &pattern, nullptr, translation.get(), 0), TRUE);
    ASSERT_EQ(kdxhost::CallCount(Callback::BRUSHOBJ_pvAllocRbrush), 1u);
    const size_t size = brush.RealizationSize();
    // Argument 1, counted from 0, is the byte count the driver asked for; argument 0 is the brush
    // object.
    EXPECT_EQ(kdxhost::LastArgument(Callback::BRUSHOBJ_pvAllocRbrush, 1), size);
    auto* memory = static_cast<uint8_t*>(brush.Realization());
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(brush.RealizationGuardsIntact());

    // The start of the realized memory is itself the surface handle, so the surface object has to
    // lie at offset 0 with any pixels behind it.
    const kdxhost::PixelView view = kdxhost::DriverSurfacePixels(static_cast<DHSURF>(static_cast<void*>(memory)));
    EXPECT_EQ(view.width, c.width);
    EXPECT_EQ(view.height, c.height);
    EXPECT_EQ(view.bitsPerPixel, c.brushBpp);
    if (c.converted) {
        // The pixels follow the surface object at a 4-byte boundary, inside
        // the memory asked for, which has room for that alignment whatever
        // address the memory starts at.
        EXPECT_EQ(view.delta, c.stride);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(view.scan0) % 4, 0u);
        EXPECT_GE(view.scan0, memory + sizeof(EngineSurface));
        EXPECT_LE(view.scan0 + size_t(c.stride) * size_t(c.height), memory + size);
        // Three bytes are the most that rounding an address up to a multiple of 4 can cost. An 8 x
        // 8 brush at 16 bits thus needs the surface object, 3 bytes and 16 * 8 = 128 bytes of
        // pixels.
        EXPECT_GE(size, sizeof(EngineSurface) + 3 + size_t(c.stride) * size_t(c.height));
        blitref::Image expected = blitref::RealizedPattern(patternImage, model);
        // Table entries are random 32-bit values, while a brush pixel keeps only the low bits its
        // depth has room for.
        for (uint32_t& v : expected.values) v &= blitref::DepthMask(c.brushBpp);
        EXPECT_EQ(kdxhost::ValuesOf(view), expected.values);
    } else {
        // The brush is the pattern's own pixels.
        EXPECT_EQ(size, sizeof(EngineSurface));
        // No pixels are copied, so the realized brush is only usable while the pattern's memory
        // lives. The signed row step must be taken over as well, which matters for the bottom-up
        // case.
        EXPECT_EQ(view.scan0, pattern.Row(0));
        EXPECT_EQ(view.delta, pattern.Surface()->lDelta);
    }
    EXPECT_TRUE(pattern.GuardsIntact());
}

// Pixels are shared only when the pattern is already in the brush format and the translation is
// absent or trivial; a table forces a conversion even at equal depth. Brushes for 24-bit targets
// are held at 32 bits, so a 24-bit pattern is converted and a 32-bit one is not. Converted strides
// round up to 4 bytes: 13 pixels at 1 bit take 2 bytes, giving 4, and 17 pixels at 2 bits take 5,
// giving 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealizeBrush,
    ::testing::Values(
        RealizeCase{"SameFormatNoTranslation", bpp16, BMF_16BPP, 8, 8, false, RealizeCase::None, false, 16, 0},
        RealizeCase{"SameFormatTrivial", screen, BMF_16BPP, 8, 8, false, RealizeCase::Trivial, false, 16, 0},
        RealizeCase{"SameFormatBottomUp", bpp8, BMF_8BPP, 5, 3, true, RealizeCase::None, false, 8, 0},
        RealizeCase{"SameFormatTable", screen, BMF_16BPP, 8, 8, false, RealizeCase::Table, true, 16, 16},
        RealizeCase{"Bpp8To16", bpp16, BMF_8BPP, 8, 8, false, RealizeCase::Table, true, 16, 16},
        RealizeCase{"MonoTo8", bpp8, BMF_1BPP, 5, 3, false, RealizeCase::Table, true, 8, 8},
        RealizeCase{"Bpp4ToMono", mono, BMF_4BPP, 13, 7, false, RealizeCase::Table, true, 1, 4},
        RealizeCase{"Bpp8To2", bpp2, BMF_8BPP, 17, 2, true, RealizeCase::Table, true, 2, 8},
        RealizeCase{"Bpp24To24IsHeldAt32", bpp24, BMF_24BPP, 8, 8, false, RealizeCase::None, true, 32, 32},
        RealizeCase{"Bpp24To24TrivialAt32", bpp24, BMF_24BPP, 3, 5, true, RealizeCase::Trivial, true, 32, 12},
        RealizeCase{"Bpp32For24NeedsNoConversion", bpp24, BMF_32BPP, 8, 8, false, RealizeCase::None, false, 32, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A pattern without pixels, or one whose brush size cannot be represented in
// the 32-bit size the subsystem is asked for, is refused before any memory
// is requested.
struct RefusedPattern {
    const char* name;
    // Signed, as in the surface record, so that a negative height can be passed.
    LONG width, height;
    ULONG code;
};
std::ostream& operator<<(std::ostream& out, const RefusedPattern& c) { return out << c.name; }

class RefusedBrush : public BlitTest, public ::testing::WithParamInterface<RefusedPattern> {};

// The surface record is filled in by hand, since no real bitmap could have these dimensions. Both
// ways to a realization are tried: the direct call, then a blit that needs the brush.
TEST_P(RefusedBrush, FailsWithoutAskingForMemory) {
    const RefusedPattern& c = GetParam();
    // Far smaller than the sizes most cases claim, so the refusal has to come from the dimensions
    // alone, before pixels are read.
    uint8_t pixels[64] = {};
    SURFOBJ pattern{};
    pattern.sizlBitmap = SIZEL{c.width, c.height};
    pattern.pvBits = pattern.pvScan0 = pixels;
    pattern.lDelta = 16;
    pattern.iBitmapFormat = c.code;
    kdxhost::Brush brush(&pattern, nullptr);
    kdxhost::ResetCallLog();
    EXPECT_EQ(display.DrvRealizeBrush(&brush, display.Screen(), &pattern, nullptr, nullptr, 0), FALSE);
    // A zero count shows that the size was rejected before the request, not that a request for a
    // wrapped size happened to fail.
    EXPECT_EQ(kdxhost::CallCount(Callback::BRUSHOBJ_pvAllocRbrush), 0u);

    // A blit with that brush fails and draws nothing.
    const blitref::Image before = blitref::Snapshot(display.ScreenPixels());
    RECTL rect{10, 10, 30, 30};
    EXPECT_FALSE(display.DrvBitBlt(display.Screen(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr,
                                   &brush, nullptr, 0xF0F0));
    EXPECT_EQ(kdxhost::ValuesOf(display.ScreenPixels()), before.values);
}

// The screen is 16 bits deep, so a converted row one pixel wide takes 4 bytes. 0x40000000 such
// rows make exactly 2^32 bytes, which wraps to 0. 0x3FFFFFFF rows make 0xFFFFFFFC, which still
// fits until the surface object is added. A row of 0x40000001 pixels needs 0x80000004 bytes, more
// than a signed 32-bit stride can hold. ZeroWidthSameFormat covers the pattern that would need no
// conversion.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedBrush,
                         ::testing::Values(RefusedPattern{"ZeroWidth", 0, 8, BMF_8BPP},
                                           RefusedPattern{"ZeroHeight", 8, 0, BMF_8BPP},
                                           RefusedPattern{"ZeroWidthSameFormat", 0, 8, BMF_16BPP},
                                           RefusedPattern{"NegativeHeight", 8, -2, BMF_32BPP},
                                           RefusedPattern{"PixelsWrapAt32Bits", 1, 0x40000000, BMF_32BPP},
                                           RefusedPattern{"SizeWrapsAt32Bits", 1, 0x3FFFFFFF, BMF_32BPP},
                                           RefusedPattern{"RowTooLong", 0x40000001, 1, BMF_32BPP},
                                           RefusedPattern{"Huge", 0x7FFFFFFF, 0x7FFFFFFF, BMF_1BPP}),
                         [](const auto& info) { return std::string(info.param.name); });

// A brush whose memory cannot be had: the realization and the blit fail.
TEST_F(BlitTest, BrushMemoryRefusedFailsTheBlit) {
    kdxhost::Bitmap pattern(8, 8, BMF_8BPP);
    pattern.Fill(3);
    kdxhost::Brush brush(pattern, nullptr);
    const blitref::Image before = blitref::Snapshot(display.ScreenPixels());
    // Set after the pattern, the brush and the snapshot are ready, so the blit below is the call
    // that meets the failure.
    kdxhost::FailCallback(Callback::BRUSHOBJ_pvAllocRbrush, 1);
    RECTL rect{10, 10, 30, 30};
    EXPECT_FALSE(display.DrvBitBlt(display.Screen(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr,
                                   &brush, nullptr, 0xF0F0));
    // Cleared before the checks that follow, so the forced failure cannot reach later calls.
    kdxhost::ClearCallbackFailures();
    EXPECT_EQ(kdxhost::ValuesOf(display.ScreenPixels()), before.values);
}

// Pattern fills with brush origins inside, before and far beyond the brush:
// destination pixel (x, y) takes brush pixel ((x - ox) mod w, (y - oy) mod h).
class BrushOrigin : public BlitTest, public ::testing::WithParamInterface<Kind> {};

// Draws 2 patterns at 8 origins with 2 raster operations, clipped and unclipped, which makes 64
// blits for each kind of surface. Each is compared with the reference model over the whole
// destination.
TEST_P(BrushOrigin, PhaseFollowsTheOrigin) {
    const Kind& kind = GetParam();
    // The seed is fixed for each kind, so a failure can be repeated; adding the screen flag
    // separates the screen from a bitmap kind with the same code.
    std::mt19937 random(kind.code * 3 + kind.screen);
    Surface dest(display, kind, 45, 29);
    // Both rectangles are 27 x 23, not a multiple of either brush size in any direction, so the
    // pattern repeats several times and is cut off at an edge.
    const RECTL rect = kind.screen ? RECTL{201, 101, 228, 124} : RECTL{5, 3, 32, 26};

    // An 8 x 8 pattern in the destination's own format (for 24 bits converted
    // to the 32-bit brush), and a 5 x 3 one in 8 bits translated by a table.
    const ULONG ownCode = kind.screen ? BMF_16BPP : kind.code;
    kdxhost::Bitmap own(8, 8, ownCode);
    kdxhost::Bitmap odd(5, 3, BMF_8BPP, true);
    for (kdxhost::Bitmap* p : {&own, &odd})
        for (int32_t y = 0; y < p->Height(); ++y)
            for (int32_t x = 0; x < p->Width(); ++x) p->Set(x, y, static_cast<uint32_t>(random()));
    std::vector<ULONG> values(256);
    for (ULONG& v : values) v = static_cast<ULONG>(random());
    // The values are passed without a move because the model copies them again below.
    kdxhost::Translation table = kdxhost::Translation::Table(values);
    blitref::ColourModel tableModel;
    tableModel.kind = blitref::ColourModel::Table;
    tableModel.table.assign(values.begin(), values.end());

    struct Pattern {
        const char* name;
        kdxhost::Bitmap* bitmap;
        kdxhost::Translation* translation;
        blitref::ColourModel model;
    };
    const Pattern patterns[] = {{"own", &own, nullptr, {}}, {"odd", &odd, &table, tableModel}};
    // Three separate pieces: the top 4 rows, the left 9 columns below them, and the lower right
    // part. The gaps between them, such as columns 9 to 11 of the rectangle below row 4, must keep
    // their old pixels.
    const std::vector<RECTL> clipRects = {RECTL{0, 0, 400, rect.top + 4}, RECTL{0, rect.top + 4, rect.left + 9, 400},
                                          RECTL{rect.left + 12, rect.top + 6, 400, 400}};
    struct Origin {
        const char* name;
        bool given;
        POINTL point;
    };
    // The modulus must come out non-negative. At x = 5 with origin 100 and width 8, 5 - 100 = -95
    // gives brush column 1, where the C++ remainder would be -7. Origin (8, -8) looks like zero to
    // the 8 x 8 brush but shifts the 5 x 3 one. The entry named none passes a null origin and
    // expects the same result as (0, 0).
    const Origin origins[] = {{"none", false, {0, 0}},     {"zero", true, {0, 0}},
                              {"inside", true, {3, 5}},    {"negative", true, {-3, -5}},
                              {"beyond", true, {-19, 27}}, {"farBeyond", true, {100, -100}},
                              {"oneBrush", true, {8, -8}}, {"pastTheRect", true, {rect.right + 9, rect.bottom + 4}}};

    for (const Pattern& p : patterns) {
        // Shared by all origins below, which lets the count after the loops show whether a changed
        // origin caused another realization.
        kdxhost::Brush brush(*p.bitmap, p.translation);
        for (const Origin& o : origins) {
            // 0xF0F0 copies the pattern; 0x5A5A combines it with the destination by exclusive or,
            // so the old pixels count too.
            for (ROP4 rop : {ROP4{0xF0F0}, ROP4{0x5A5A}}) {
                for (bool clipped : {false, true}) {
                    SCOPED_TRACE(std::string(p.name) + " origin " + o.name + (rop == 0xF0F0 ? " copy" : " xor") +
                                 (clipped ? " clipped" : ""));
                    // New contents for every blit, so pixels left by the previous one cannot pass
                    // for a correct result.
                    dest.Randomize(random);
                    blitref::Image expected = dest.Snapshot();
                    blitref::BlitModel model;
                    model.dest = rect;
                    model.rop4 = rop;
                    model.pattern.solid = false;
                    model.pattern.pixels = blitref::RealizedPattern(blitref::Snapshot(p.bitmap->Pixels()), p.model);
                    model.pattern.origin = o.point;
                    model.clip = clipRects;
                    model.clipped = clipped;
                    blitref::Apply(expected, model);

                    kdxhost::ClipRegion clip(clipRects);
                    // The call takes non-const pointers, so it gets copies and the shared
                    // rectangle and origin table stay as they are.
                    RECTL r = rect;
                    POINTL origin = o.point;
                    ASSERT_TRUE(display.DrvBitBlt(dest.Ref(), nullptr, nullptr, clipped ? &clip : nullptr, nullptr, &r,
                                                  nullptr, nullptr, &brush, o.given ? &origin : nullptr, rop));
                    ASSERT_TRUE(Matches(expected, dest, std::string(p.name) + "." + o.name));
                }
            }
        }
        // The origin is applied when drawing and is not part of the realized pixels, so one
        // realization serves all 32 blits of this brush.
        EXPECT_EQ(brush.RealizeCalls(), 1);
        EXPECT_TRUE(brush.RealizationGuardsIntact());
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrushOrigin, ::testing::ValuesIn(allKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
