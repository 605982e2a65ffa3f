#include "raster/glyph_blits.h"

#include "engine/engine_surface.h"
#include "raster/fast_rows.h"
#include "raster/gamma_blend.h"
#include "raster/gamma_blend_table.h"
#include "raster/glyph_loops.h"
#include "raster/glyph_tables.h"
#include "raster/inner_loops.h"
#include "raster/row_parts.h"

namespace {

// Walks the coverage values of one mask row. Mask column x is the high
// nibble of byte x / 2 when x is even and the low nibble when x is odd.
class CoverageRow {
public:
    CoverageRow(const BltParams& params, int32_t row) {
        const RECTL& maskRect = *params.maskRect;
        at_ = PackedRow(params.mask, maskRect.left, maskRect.top + row, 4);
        lowNibble_ = (maskRect.left & 1) != 0;
    }
    // From the byte that holds the row's first coverage.
    CoverageRow(const uint8_t* at, bool startsWithLowNibble) : at_(at), lowNibble_(startsWithLowNibble) {}

    uint32_t Next() {
        const uint32_t coverage = lowNibble_ ? (*at_++ & 0x0F) : (*at_ >> 4);
        lowNibble_ = !lowNibble_;
        return coverage;
    }

private:
    const uint8_t* at_;
    bool lowNibble_;
};

// Finds destination pixels: along the row, or through PixelAddress for every
// pixel when the surface asks for it. The surface is asked once per blit.
class DestinationPixels {
public:
    DestinationPixels(const BltParams& params, int32_t bytesPerPixel)
        : DestinationPixels(params, bytesPerPixel, params.dest->NeedsPixelAddress()) {}
    // With the surface's answer already known.
    DestinationPixels(const BltParams& params, int32_t bytesPerPixel, bool byAddress)
        : dest_(params.dest), bytesPerPixel_(bytesPerPixel), byAddress_(byAddress) {}

    void StartRow(int32_t y) {
        y_ = y;
        if (!byAddress_) row_ = PixelRow(dest_, 0, y, bytesPerPixel_);
    }

    uint8_t* At(int32_t x) const {
        return byAddress_ ? dest_->PixelAddress(x, y_) : row_ + static_cast<intptr_t>(x) * bytesPerPixel_;
    }

private:
    const EngineSurface* dest_;
    int32_t bytesPerPixel_;
    bool byAddress_;
    int32_t y_ = 0;
    uint8_t* row_ = nullptr;
};

// Pixel access of the per-channel blend's depths.
struct Pixels16 {
    static constexpr int32_t depth = 16;
    static constexpr uint32_t colorBits = 0xFFFF;
    static uint32_t Load(const uint8_t* at) { return LoadPixel<uint16_t>(at); }
    static void Store(uint8_t* at, uint32_t value) { StorePixel<uint16_t>(at, static_cast<uint16_t>(value)); }
};

// Three bytes, least significant first.
struct Pixels24 {
    static constexpr int32_t depth = 24;
    static constexpr uint32_t colorBits = 0xFFFFFF;
    static uint32_t Load(const uint8_t* at) { return at[0] | (at[1] << 8) | (static_cast<uint32_t>(at[2]) << 16); }
    static void Store(uint8_t* at, uint32_t value) {
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>(value >> 8);
        at[2] = static_cast<uint8_t>(value >> 16);
    }
};

struct Pixels32 {
    static constexpr int32_t depth = 32;
    static constexpr uint32_t colorBits = 0xFFFFFFFF;
    static uint32_t Load(const uint8_t* at) { return LoadPixel<uint32_t>(at); }
    static void Store(uint8_t* at, uint32_t value) { StorePixel<uint32_t>(at, value); }
};

// Uncovered pixels are left (and not addressed), fully covered ones get the
// text colour itself, the others are blended channel by channel. The blend
// state is prepared for the blit's depth and text colour by the caller.
template <typename Pixels>
void BlendGlyphPixels(const BltParams& params, uint32_t text, bool byAddress) {
    const RECTL& rect = *params.destRect;
    const RectSize size = SizeOf(rect);
    DestinationPixels dest(params, Pixels::depth / 8, byAddress);
    for (int32_t row = 0; row < size.rows; ++row) {
        CoverageRow coverage(params, row);
        dest.StartRow(rect.top + row);
        for (int32_t i = 0; i < size.width; ++i) {
            const uint32_t k = coverage.Next();
            if (k == 0) continue;
            uint8_t* at = dest.At(rect.left + i);
            Pixels::Store(at, k == 15 ? text : BlendPixelGamma(Pixels::Load(at), k));
        }
    }
}

template <typename Pixels>
HRESULT GlyphAlphaGamma(const BltParams& params) {
    PrepareGammaState(Pixels::depth);
    const uint32_t text = params.fillColor & Pixels::colorBits;
    SetGammaTarget(text);
    BlendGlyphPixels<Pixels>(params, text, params.dest->NeedsPixelAddress());
    return S_OK;
}

// A 16-bit pixel loaded and stored as aligned (every row of the destination
// starts at an even address) or at any address.
template <bool aligned>
struct Pixel16 {
    static uint32_t Load(const uint8_t* at) {
        if constexpr (aligned) return LoadAligned<uint16_t>(at);
        return LoadFrom<uint16_t>(at);
    }
    static void Store(uint8_t* at, uint32_t value) {
        if constexpr (aligned) {
            StoreAligned<uint16_t>(at, static_cast<uint16_t>(value));
        } else {
            StoreTo<uint16_t>(at, static_cast<uint16_t>(value));
        }
    }
};

// Rows of the blend looked up in the text colour's table, through the
// table's layout of the channels.
template <typename Layout, bool aligned>
class TableBlendRows {
public:
    TableBlendRows(const GammaBlendLookup& lookup, const Layout& layout, uint16_t text)
        : entries_(lookup.entries), layout_(layout), text_(text), pair_(text | static_cast<uint32_t>(text) << 16) {}

    // A row of width pixels from at on under the coverage from mask on.
    // Mask bytes are taken whole where the row allows (raster/row_parts.h),
    // two pixels each, high nibble first: an empty byte passes both pixels
    // over, a full one stores the text colour into both, with one word store
    // when the pair fills an aligned word.
    void Row(uint8_t* at, const uint8_t* mask, bool startsWithLowNibble, int32_t width) const {
        const int32_t low = startsWithLowNibble ? 1 : 0;
        const bool pairsAligned = IsAlignedFor<uint32_t>(at + 2 * low);
        WalkRow(
            SplitRow(low, 2, width),
            [&](int32_t first, int32_t n) {
                // Pixel i is mask nibble i + low from the row's first byte on.
                for (int32_t i = first; i < first + n; ++i) {
                    const uint32_t byte = mask[(i + low) / 2];
                    Cover(at + 2 * i, ((i + low) & 1) != 0 ? (byte & 0x0F) : (byte >> 4));
                }
            },
            [&](int32_t first, int32_t pairs) {
                uint8_t* pixel = at + 2 * first;
                const uint8_t* byte = mask + (first + low) / 2;
                for (; pairs > 0; --pairs, ++byte, pixel += 4) {
                    const uint32_t m = *byte;
                    if (m == 0) continue;
                    if (m == 0xFF && pairsAligned) {
                        StoreAligned<uint32_t>(pixel, pair_);
                        continue;
                    }
                    Cover(pixel, m >> 4);
                    Cover(pixel + 2, m & 0x0F);
                }
            });
    }

private:
    // One pixel by its coverage: left alone at 0, the text colour at 15 (the
    // pixel not read), looked up otherwise.
    void Cover(uint8_t* at, uint32_t k) const {
        if (k == 0) return;
        if (k == 15) {
            Pixel16<aligned>::Store(at, text_);
            return;
        }
        Pixel16<aligned>::Store(at, BlendFromRow(entries_ + k * layout_.rowSize, layout_, Pixel16<aligned>::Load(at)));
    }

    const uint16_t* entries_;
    const Layout layout_;  // a copy the compiler may keep in registers
    uint16_t text_;
    uint32_t pair_;
};

template <typename Layout, bool aligned>
void BlendRectangleByTable(const BltParams& params, const GammaBlendLookup& lookup, const Layout& layout,
                           uint16_t text) {
    const TableBlendRows<Layout, aligned> rows(lookup, layout, text);
    const RECTL& rect = *params.destRect;
    const RECTL& maskRect = *params.maskRect;
    const RectSize size = SizeOf(rect);
    const bool startsWithLowNibble = (maskRect.left & 1) != 0;
    for (int32_t row = 0; row < size.rows; ++row) {
        const uint8_t* mask = PackedRow(params.mask, maskRect.left, maskRect.top + row, 4);
        rows.Row(PixelRow(params.dest, rect.left, rect.top + row, 2), mask, startsWithLowNibble, size.width);
    }
}

template <typename Layout>
void BlendByTable(const BltParams& params, const GammaBlendLookup& lookup, const Layout& layout, uint16_t text) {
    const EngineSurface& dest = *params.dest;
    if (((reinterpret_cast<uintptr_t>(dest.bits) | static_cast<uintptr_t>(dest.stride)) & 1) == 0) {
        BlendRectangleByTable<Layout, true>(params, lookup, layout, text);
    } else {
        BlendRectangleByTable<Layout, false>(params, lookup, layout, text);
    }
}

}  // namespace

// The screen's 5-6-5 layout with its shifts and offsets as constants; any
// other layout read from the lookup.
HRESULT BlendGlyphRowsByTable16(DisplayEngine*, const LoopRequest& request) {
    const GammaBlendLookup& lookup = *request.lookup;
    const uint16_t text = static_cast<uint16_t>(request.text);
    if (Rgb565BlendLayout::Matches(lookup)) {
        BlendByTable(*request.blit, lookup, Rgb565BlendLayout{}, text);
    } else {
        BlendByTable(*request.blit, lookup, lookup, text);
    }
    return S_OK;
}

HRESULT BlendGlyphPixels16(DisplayEngine*, const LoopRequest& request) {
    BlendGlyphPixels<Pixels16>(*request.blit, request.text, request.byAddress);
    return S_OK;
}

HRESULT GlyphAlpha8(DisplayEngine*, BltParams* params) {
    const uint8_t p = static_cast<uint8_t>(params->fillColor);
    const uint8_t* ramp = p == 0 ? BlackTextRamp : p == 255 ? WhiteTextRamp : nullptr;
    const RECTL& rect = *params->destRect;
    const RectSize size = SizeOf(rect);
    DestinationPixels dest(*params, 1);
    for (int32_t row = 0; row < size.rows; ++row) {
        CoverageRow coverage(*params, row);
        dest.StartRow(rect.top + row);
        for (int32_t i = 0; i < size.width; ++i) {
            const uint32_t k = coverage.Next();
            if (ramp && k != 0) *dest.At(rect.left + i) = ramp[k];
            else if (!ramp && k > 8) *dest.At(rect.left + i) = p;
        }
    }
    return S_OK;
}

// Uncovered pixels are left and fully covered ones get the text colour. The
// others take, for each channel mask m, ((D AND m) * (255 - a) + (T AND m) *
// a) >> 8, cut to the channel's field, with a the coverage through the gamma
// curve. (The division is by 256, not 255: applied at the ends too, it would
// darken every uncovered pixel by one step and never reach the text colour.)
HRESULT GlyphAlphaTable16(DisplayEngine*, BltParams* params) {
    static constexpr uint32_t channelMasks[3] = {0xF800, 0x07E0, 0x001F};
    const uint32_t text = params->fillColor & 0xFFFF;
    const RECTL& rect = *params->destRect;
    const RectSize size = SizeOf(rect);
    for (int32_t row = 0; row < size.rows; ++row) {
        CoverageRow coverage(*params, row);
        uint8_t* at = PixelRow(params->dest, rect.left, rect.top + row, 2);
        for (int32_t i = 0; i < size.width; ++i, at += 2) {
            const uint32_t k = coverage.Next();
            if (k == 0) continue;
            if (k == 15) {
                StorePixel<uint16_t>(at, static_cast<uint16_t>(text));
                continue;
            }
            const uint32_t a = CoverageGammaTable[17 * k];
            const uint32_t d = LoadPixel<uint16_t>(at);
            uint32_t result = 0;
            for (const uint32_t m : channelMasks) result |= (((d & m) * (255 - a) + (text & m) * a) >> 8) & m;
            StorePixel<uint16_t>(at, static_cast<uint16_t>(result));
        }
    }
    return S_OK;
}

// The blend of the text colour is looked up in its table when the pixels
// lie along the rows and a table suits the masks; otherwise each pixel is
// blended on its own (the table of inner loops chooses).
HRESULT GlyphAlphaGamma16(DisplayEngine* engine, BltParams* params) {
    PrepareGammaState(Pixels16::depth);
    const uint32_t text = params->fillColor & Pixels16::colorBits;
    SetGammaTarget(text);
    LoopRequest request{LoopKind::Glyph16};
    request.blit = params;
    request.text = text;
    request.byAddress = params->dest->NeedsPixelAddress();
    const RectSize size = SizeOf(*params->destRect);
    GammaBlendLookup lookup;
    if (!request.byAddress && PrepareGammaBlendTable(text, int64_t{size.width} * size.rows, &lookup))
        request.lookup = &lookup;
    return ChooseInnerLoop(request).draw(engine, request);
}

HRESULT GlyphAlphaGamma24(DisplayEngine*, BltParams* params) { return GlyphAlphaGamma<Pixels24>(*params); }
HRESULT GlyphAlphaGamma32(DisplayEngine*, BltParams* params) { return GlyphAlphaGamma<Pixels32>(*params); }
