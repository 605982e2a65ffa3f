#include "raster/draw_line.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/display_engine.h"
#include "engine/engine_surface.h"
#include "raster/inner_loops.h"
#include "raster/line_loops.h"
#include "raster/memory_access.h"
#include "raster/pixel_bits.h"
#include "raster/rop2_masks.h"

namespace {

static_assert(std::endian::native == std::endian::little,
              "destination words are little-endian, as on the device");

// Steps of one pixel along the major axis and, when the error term says so,
// along the minor axis, for each octant.
struct OctantSteps {
    int32_t majorX;
    int32_t majorY;
    int32_t minorX;
    int32_t minorY;
};

constexpr OctantSteps stepsByOctant[8] = {
    {+1, 0, 0, +1},  // 0: +x major, +y minor
    {0, +1, +1, 0},  // 1: +y major, +x minor
    {0, +1, -1, 0},  // 2: +y major, -x minor
    {-1, 0, 0, +1},  // 3: -x major, +y minor
    {-1, 0, 0, -1},  // 4: -x major, -y minor
    {0, -1, -1, 0},  // 5: -y major, -x minor
    {0, -1, +1, 0},  // 6: -y major, +x minor
    {+1, 0, 0, -1},  // 7: +x major, -y minor
};

// The two raster operations a line can use, indexed by the pixel's style bit
// (0: the foreground operation in the low byte of the mix, 1: the background
// one in the high byte). An invalid code is only an error once a pixel
// selects it.
struct PixelOperations {
    Rop2Masks masks[2];
    bool valid[2];
};

PixelOperations OperationsOfMix(uint16_t mix) {
    PixelOperations ops{};
    const uint32_t codes[2] = {mix & 0xFFu, static_cast<uint32_t>(mix >> 8)};
    for (int i = 0; i < 2; ++i) {
        ops.valid[i] = IsValidRop2(codes[i]);
        ops.masks[i] = ops.valid[i] ? rop2MasksByCode[codes[i]] : Rop2Masks{};
    }
    return ops;
}

// The Bresenham walk shared by both pixel layouts: the position lives in the
// caller's address (and word index); this only decides, per pixel, whether
// the minor step is taken. With no minor delta the error term is never read.
class MinorStepper {
public:
    MinorStepper(const LineParams& p) : error(p.errorTerm), minorDelta(p.minorDelta), majorDelta(p.majorDelta) {}

    bool TakeMinorStep() {
        if (minorDelta == 0) return false;
        error += minorDelta;
        if (error < 0) return false;
        error -= majorDelta;
        return true;
    }

private:
    // 64 bits, so that a record whose fields do not hold the usual relation
    // between error term and deltas still cannot overflow.
    int64_t error;
    int64_t minorDelta;
    int64_t majorDelta;
};

uint32_t LoadWord(const uint8_t* address) { return LoadFrom<uint32_t>(address); }

void StoreWord(uint8_t* address, uint32_t word) { StoreTo<uint32_t>(address, word); }

}  // namespace

// Each of the three bytes of a pixel is written back at once.
HRESULT DrawLine24(DisplayEngine*, const LoopRequest& request) {
    const LineParams& p = *request.line;
    const PixelOperations ops = OperationsOfMix(p.mix);
    const OctantSteps& steps = stepsByOctant[p.octant];
    const ptrdiff_t stride = p.dest->stride;
    const ptrdiff_t majorStep = 3 * steps.majorX + stride * steps.majorY;
    const ptrdiff_t minorStep = 3 * steps.minorX + stride * steps.minorY;
    const uint32_t pen[3] = {p.solidColor & 0xFFu, (p.solidColor >> 8) & 0xFFu, (p.solidColor >> 16) & 0xFFu};

    uint8_t* const bits = p.dest->bits;
    ptrdiff_t offset = static_cast<ptrdiff_t>(p.yStart) * stride + 3 * static_cast<ptrdiff_t>(p.xStart);
    uint32_t style = std::rotr(p.styleMask, static_cast<int>(p.stylePosition & 31));
    MinorStepper stepper(p);

    for (int32_t k = 0;;) {
        const uint32_t choice = style & 1;
        if (!ops.valid[choice]) return E_INVALIDARG;
        uint8_t* pixel = bits + offset;
        for (int b = 0; b < 3; ++b) {
            pixel[b] = static_cast<uint8_t>(ApplyRop2(ops.masks[choice], pen[b], pixel[b]));
        }
        if (++k == p.pixelCount) break;
        style = std::rotr(style, 1);
        offset += majorStep;
        if (stepper.TakeMinorStep()) offset += minorStep;
    }
    return S_OK;
}

// 1, 2, 4, 8, 16 and 32 bits per pixel: the destination is read and written
// as aligned 32-bit little-endian words, one cached word at a time. Pixel i of
// a word occupies the bits mask(i); below 8 bits per pixel the first pixel of
// each byte is in its most significant bits.
HRESULT DrawLineWords(DisplayEngine*, const LoopRequest& request) {
    const LineParams& p = *request.line;
    const PixelOperations ops = OperationsOfMix(p.mix);
    const int32_t bpp = request.bitsPerPixel;
    const int32_t pixelsPerWord = 32 / bpp;
    const uint32_t pixelMask = PixelMask(bpp);
    uint32_t mask[32];
    uint32_t pen[32];
    for (int32_t i = 0; i < pixelsPerWord; ++i) {
        const uint32_t shift = static_cast<uint32_t>(i * bpp) ^ BitOrderCorrection(bpp);
        mask[i] = pixelMask << shift;
        pen[i] = (p.solidColor & pixelMask) << shift;
    }

    const OctantSteps& steps = stepsByOctant[p.octant];
    const ptrdiff_t stride = p.dest->stride;
    const ptrdiff_t majorStep = stride * steps.majorY;
    const ptrdiff_t minorStep = stride * steps.minorY;

    // The word that holds the first pixel, and the pixel's index in it (the
    // start index rounds toward minus infinity, so it is never negative).
    const int64_t startWord = (static_cast<int64_t>(p.xStart) * bpp) >> 5;
    int32_t index = static_cast<int32_t>(p.xStart - startWord * pixelsPerWord);
    ptrdiff_t offset = static_cast<ptrdiff_t>(p.yStart) * stride + static_cast<ptrdiff_t>(startWord) * 4;

    uint8_t* const bits = p.dest->bits;
    ptrdiff_t cachedOffset = offset;
    uint32_t cached = LoadWord(bits + cachedOffset);
    uint32_t style = std::rotr(p.styleMask, static_cast<int>(p.stylePosition & 31));
    MinorStepper stepper(p);

    for (int32_t k = 0;;) {
        const uint32_t choice = style & 1;
        // The pixels combined into the cached word since its last store are
        // dropped with it.
        if (!ops.valid[choice]) return E_INVALIDARG;
        const uint32_t result = ApplyRop2(ops.masks[choice], pen[index], cached);
        cached = (cached & ~mask[index]) | (result & mask[index]);
        if (++k == p.pixelCount) break;
        style = std::rotr(style, 1);

        index += steps.majorX;
        offset += majorStep;
        if (stepper.TakeMinorStep()) {
            index += steps.minorX;
            offset += minorStep;
        }
        if (index < 0) {
            offset -= 4;
            index += pixelsPerWord;
        } else if (index >= pixelsPerWord) {
            offset += 4;
            index -= pixelsPerWord;
        }
        if (offset != cachedOffset) {
            StoreWord(bits + cachedOffset, cached);
            cachedOffset = offset;
            cached = LoadWord(bits + cachedOffset);
        }
    }
    StoreWord(bits + cachedOffset, cached);
    return S_OK;
}

namespace {

// Lines whose every pixel uses the same valid raster operation, on 8, 16 and
// 32 bits per pixel with the pixels aligned in memory: each pixel is read (if
// the operation needs the destination) and written on its own, which gives
// the same pixels as the word cache, since the operation works bit by bit and
// only the pixel's own bits change. The error term runs in 32 bits, which a
// record whose error term lies in [-majorDelta, 0) with
// 0 <= minorDelta <= majorDelta never leaves.
struct SolidLine {
    uint8_t* at;
    ptrdiff_t majorStep;
    ptrdiff_t minorStep;
    int32_t count;
    int32_t error;
    int32_t minorDelta;
    int32_t majorDelta;
};

// Runs `pixelAndStep` `steps` times: eight a turn of the loop, so that its
// count and branch are spent once for them, the turns counted down to zero
// (which the decrement itself tests), and the last 0 to 7 by a jump into a
// run of seven, with no count kept per pixel.
template <typename PixelAndStep>
inline void RunSteps(int32_t steps, PixelAndStep pixelAndStep) {
    for (int32_t turn = steps >> 3; turn != 0; --turn) {
        pixelAndStep();
        pixelAndStep();
        pixelAndStep();
        pixelAndStep();
        pixelAndStep();
        pixelAndStep();
        pixelAndStep();
        pixelAndStep();
    }
    switch (steps & 7) {
        case 7: pixelAndStep(); [[fallthrough]];
        case 6: pixelAndStep(); [[fallthrough]];
        case 5: pixelAndStep(); [[fallthrough]];
        case 4: pixelAndStep(); [[fallthrough]];
        case 3: pixelAndStep(); [[fallthrough]];
        case 2: pixelAndStep(); [[fallthrough]];
        case 1: pixelAndStep(); [[fallthrough]];
        default: break;
    }
}

template <typename Pixel, bool ReadsDest>
void DrawSolid(SolidLine line, Pixel andMask, Pixel xorMask) {
    // Every pixel address is aligned for the pixel (the caller checked the
    // surface), which the copies are told, so that they are single loads
    // and stores on a core without unaligned access.
    const auto plot = [&](uint8_t* at) {
        Pixel pixel = xorMask;
        if constexpr (ReadsDest) {
            pixel = static_cast<Pixel>((LoadAligned<Pixel>(at) & andMask) ^ xorMask);
        }
        StoreAligned<Pixel>(at, pixel);
    };
    // Every pixel but the last is followed by the step to the next one; the
    // last ends the line, so no address beyond it is ever formed. A line has
    // at least one pixel, so the steps are never negative.
    uint8_t* at = line.at;
    const int32_t steps = line.count - 1;
    if (line.minorDelta == 0) {
        RunSteps(steps, [&] { plot(at), at += line.majorStep; });
        plot(at);
        return;
    }
    int32_t error = line.error;
    RunSteps(steps, [&] {
        plot(at);
        at += line.majorStep;
        error += line.minorDelta;
        if (error >= 0) {
            at += line.minorStep;
            error -= line.majorDelta;
        }
    });
    plot(at);
}

template <typename Pixel>
void DrawSolidOfDepth(const SolidLine& line, const Rop2Masks& masks, uint32_t solidColor) {
    const uint32_t pen = solidColor & PixelMask(8 * sizeof(Pixel));
    const Pixel andMask = static_cast<Pixel>((pen & masks.andWithPen) ^ masks.andConstant);
    const Pixel xorMask = static_cast<Pixel>((pen & masks.xorWithPen) ^ masks.xorConstant);
    if (andMask == 0) {
        DrawSolid<Pixel, false>(line, andMask, xorMask);
    } else {
        DrawSolid<Pixel, true>(line, andMask, xorMask);
    }
}

}  // namespace

HRESULT DrawSolidLine(DisplayEngine*, const LoopRequest& request) {
    const LineParams& p = *request.line;
    const int32_t bpp = request.bitsPerPixel;
    const ptrdiff_t bytesPerPixel = bpp / 8;
    const ptrdiff_t stride = p.dest->stride;
    const OctantSteps& steps = stepsByOctant[p.octant];
    SolidLine line;
    line.at = p.dest->bits + static_cast<ptrdiff_t>(p.yStart) * stride + static_cast<ptrdiff_t>(p.xStart) * bytesPerPixel;
    line.majorStep = bytesPerPixel * steps.majorX + stride * steps.majorY;
    line.minorStep = bytesPerPixel * steps.minorX + stride * steps.minorY;
    line.count = p.pixelCount;
    line.error = p.errorTerm;
    line.minorDelta = p.minorDelta;
    line.majorDelta = p.majorDelta;
    const Rop2Masks& masks = rop2MasksByCode[LineOperationOfEveryPixel(p)];
    if (bpp == 8) {
        DrawSolidOfDepth<uint8_t>(line, masks, p.solidColor);
    } else if (bpp == 16) {
        DrawSolidOfDepth<uint16_t>(line, masks, p.solidColor);
    } else {
        DrawSolidOfDepth<uint32_t>(line, masks, p.solidColor);
    }
    return S_OK;
}

HRESULT DrawLine(DisplayEngine* engine, const LineParams* params) {
    if (params == nullptr || params->dest == nullptr) return E_INVALIDARG;
    const LineParams& p = *params;
    if (p.dest->needsSync && engine != nullptr) engine->SyncBeforeAccess();
    if (p.octant < 0 || p.octant > 7) return E_INVALIDARG;
    // Formats without a depth (and values outside the format table) cannot be
    // drawn on.
    const int32_t bpp = BitsPerPixel(p.dest->format);
    if (bpp == 0) return E_INVALIDARG;
    if (p.pixelCount <= 0) return S_OK;

    LoopRequest request{LoopKind::Line};
    request.line = params;
    request.bitsPerPixel = bpp;
    return ChooseInnerLoop(request).draw(engine, request);
}
