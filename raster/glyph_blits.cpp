#include "raster/glyph_blits.h"

#include "engine/engine_surface.h"
#include "raster/fast_rows.h"
#include "raster/gamma_blend.h"
#include "raster/gamma_blend_table.h"
#include "raster/glyph_tables.h"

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

// Where the channel fields of a 16-bit pixel lie for the table lookup. The
// screen's 5-6-5 layout is fixed, so its shifts and offsets are constants;
// any other layout reads them from the lookup.
struct Rgb565Fields {
    explicit Rgb565Fields(const GammaBlendLookup& lookup) : entries(lookup.entries) {}
    static bool Matches(const GammaBlendLookup& lookup) {
        return lookup.rowSize == 128 && lookup.fieldShift[0] == 11 && lookup.fieldMask[0] == 31 &&
               lookup.rowOffset[0] == 0 && lookup.fieldShift[1] == 5 && lookup.fieldMask[1] == 63 &&
               lookup.rowOffset[1] == 32 && lookup.fieldShift[2] == 0 && lookup.fieldMask[2] == 31 &&
               lookup.rowOffset[2] == 96;
    }
    uint32_t Blend(uint32_t pixel, uint32_t k) const {
        const uint16_t* row = entries + k * 128;
        const uint16_t* const red = row;
        const uint16_t* const green = row + 32;
        const uint16_t* const blue = row + 96;
        return red[pixel >> 11] | green[(pixel >> 5) & 63] | blue[pixel & 31];
    }
    const uint16_t* entries;
};

struct LookupFields {
    explicit LookupFields(const GammaBlendLookup& lookup) : lookup(lookup) {}
    uint32_t Blend(uint32_t pixel, uint32_t k) const { return lookup.Blend(pixel, k); }
    const GammaBlendLookup lookup;  // a copy the compiler may keep in registers
};

template <typename Fields>
inline void BlendPixel16(uint8_t* at, uint32_t k, const Fields fields) {
    StorePixel<uint16_t>(at, static_cast<uint16_t>(fields.Blend(LoadPixel<uint16_t>(at), k)));
}

// Pixel pairs under whole mask bytes, high nibble first.
template <typename Fields>
void BlendPairs16(uint8_t* at, const uint8_t* mask, int32_t pairs, const Fields fields) {
    for (int32_t p = 0; p < pairs; ++p) {
        const uint32_t pair = mask[p];
        BlendPixel16(at + 4 * p, pair >> 4, fields);
        BlendPixel16(at + 4 * p + 2, pair & 0x0F, fields);
    }
}

// A 16-bit row, looked up with no branch on coverage: the table's row 0 gives
// back the pixel's own bits and row 15 the text colour, which is exact when
// the three masks together cover all 16 bits (as the 5-6-5 masks do). The
// mask bytes at either end of the row that hold only uncovered pixels (the
// margins of the glyph cells) are passed over, their pixels neither read nor
// written.
template <typename Fields>
void BlendRow16Covering(uint8_t* at, const uint8_t* mask, bool startsWithLowNibble, int32_t width,
                        const Fields fields) {
    if (width <= 0) return;
    if (startsWithLowNibble) {
        BlendPixel16(at, *mask++ & 0x0F, fields);
        at += 2;
        --width;
    }
    const int32_t pairs = width / 2;
    int32_t begin = 0, end = pairs;
    while (begin < end && mask[begin] == 0) ++begin;
    while (end > begin && mask[end - 1] == 0) --end;
    BlendPairs16(at + 4 * begin, mask + begin, end - begin, fields);
    // An odd pixel at the end takes the high nibble of the byte after the pairs.
    if ((width & 1) != 0) BlendPixel16(at + 4 * pairs, mask[pairs] >> 4, fields);
}

// The same for masks that leave bits of the pixel out: uncovered pixels are
// not written at all and fully covered ones get the text colour itself.
template <typename Fields>
void BlendRow16Partial(uint8_t* at, const uint8_t* mask, bool startsWithLowNibble, int32_t width, uint16_t text,
                       const Fields fields) {
    CoverageRow coverage(mask, startsWithLowNibble);
    for (int32_t i = 0; i < width; ++i, at += 2) {
        const uint32_t k = coverage.Next();
        if (k == 0) continue;
        if (k == 15) StorePixel<uint16_t>(at, text);
        else BlendPixel16(at, k, fields);
    }
}

template <typename Fields>
void BlendRectangle16(const BltParams& params, uint16_t text, bool masksCoverThePixel, const Fields fields) {
    const RECTL& rect = *params.destRect;
    const RECTL& maskRect = *params.maskRect;
    const RectSize size = SizeOf(rect);
    const bool startsWithLowNibble = (maskRect.left & 1) != 0;
    for (int32_t row = 0; row < size.rows; ++row) {
        const uint8_t* mask = PackedRow(params.mask, maskRect.left, maskRect.top + row, 4);
        uint8_t* at = PixelRow(params.dest, rect.left, rect.top + row, 2);
        if (masksCoverThePixel) BlendRow16Covering(at, mask, startsWithLowNibble, size.width, fields);
        else BlendRow16Partial(at, mask, startsWithLowNibble, size.width, text, fields);
    }
}

}  // namespace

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

// Looks the blend up in the table of the text colour when the pixels lie
// along the rows and the masks suit a table; otherwise blends pixel by pixel.
HRESULT GlyphAlphaGamma16(DisplayEngine*, BltParams* params) {
    PrepareGammaState(Pixels16::depth);
    const uint32_t text = params->fillColor & Pixels16::colorBits;
    SetGammaTarget(text);
    const bool byAddress = params->dest->NeedsPixelAddress();
    const RectSize size = SizeOf(*params->destRect);
    GammaBlendLookup lookup;
    if (byAddress || !PrepareGammaBlendTable(text, int64_t{size.width} * size.rows, &lookup)) {
        BlendGlyphPixels<Pixels16>(*params, text, byAddress);
        return S_OK;
    }
    const GammaBlendState& state = gammaBlendState;
    const bool masksCoverThePixel = ((state.redMask | state.greenMask | state.blueMask) & 0xFFFF) == 0xFFFF;
    if (Rgb565Fields::Matches(lookup))
        BlendRectangle16(*params, static_cast<uint16_t>(text), masksCoverThePixel, Rgb565Fields(lookup));
    else
        BlendRectangle16(*params, static_cast<uint16_t>(text), masksCoverThePixel, LookupFields(lookup));
    return S_OK;
}

HRESULT GlyphAlphaGamma24(DisplayEngine*, BltParams* params) { return GlyphAlphaGamma<Pixels24>(*params); }
HRESULT GlyphAlphaGamma32(DisplayEngine*, BltParams* params) { return GlyphAlphaGamma<Pixels32>(*params); }
