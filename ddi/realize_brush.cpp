// Brush realization: a brush pattern converted into the pixel format of the
// surface it will be drawn on, in memory the graphics subsystem owns.
#include <cstdint>
#include <new>

#include "ddi/blit_driver.h"
#include "ddi/module_state.h"
#include "ddi/surface_wrapper.h"
#include "engine/color_translation.h"
#include "engine/engine_surface.h"
#include "raster/brush_format.h"
#include "raster/generic_blit.h"

namespace {

// The realized brush starts with its surface object; converted pixels follow
// at the first 4-byte-aligned address after it.
uint8_t* ConvertedPixels(void* memory) {
    const uintptr_t end = reinterpret_cast<uintptr_t>(memory) + sizeof(EngineSurface);
    return reinterpret_cast<uint8_t*>((end + 3) & ~uintptr_t{3});
}

// Room for the alignment of the converted pixels after the surface object.
constexpr uint64_t alignmentPadding = 3;

}  // namespace

BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ*, XLATEOBJ* xlate, ULONG) {
    if (!brush || !target || !pattern) return FALSE;
    SurfaceWrapper patternWrapper(pattern, nullptr, nullptr);
    SurfaceWrapper targetWrapper(target, pattern, &patternWrapper);
    EngineSurface* patternSurface = patternWrapper.surface;
    EngineSurface* targetSurface = targetWrapper.surface;
    if (!patternSurface || !targetSurface) return FALSE;

    const int32_t width = patternSurface->width;
    const int32_t height = patternSurface->height;
    if (width <= 0 || height <= 0) return FALSE;

    // Brushes for 24-bit destinations are held at 32 bits per pixel.
    const PixelFormat format = BrushFormatFor(targetSurface->format);
    const int32_t bpp = BitsPerPixel(format);
    if (bpp == 0 || BitsPerPixel(patternSurface->format) == 0) return FALSE;

    // No translation record means a trivial translation.
    const bool trivial = !xlate || xlate->flXlate == XO_TRIVIAL;
    const bool convert = !(patternSurface->format == format && trivial);

    int32_t stride = patternSurface->stride;
    uint64_t size = sizeof(EngineSurface);
    if (convert) {
        stride = EngineSurface::AllocationStride(width, format);
        if (stride < 0) return FALSE;
        size += alignmentPadding + static_cast<uint64_t>(stride) * static_cast<uint64_t>(height);
        if (size > UINT32_MAX) return FALSE;
    }

    void* memory = engineCallbacks.BRUSHOBJ_pvAllocRbrush(brush, static_cast<ULONG>(size));
    if (!memory) return FALSE;

    uint8_t* bits = convert ? ConvertedPixels(memory) : patternSurface->bits;
    EngineSurface* realized = new (memory) EngineSurface(width, height, bits, stride, format);

    if (convert) {
        BltParams params{};
        // A pattern whose colours cannot be translated cannot be realized.
        if (!SetupColorTranslation(xlate, &params.converterState, &params.convertFunction, &params.lookupTable))
            return FALSE;
        RECTL rect{0, 0, width, height};
        RECTL sourceRect = rect;
        params.dest = realized;
        params.source = patternSurface;
        params.destRect = &rect;
        params.sourceRect = &sourceRect;
        params.fillColor = NoSolidColor;
        params.flags = 0;
        params.rop4 = 0xCCCC;
        params.leftToRight = TRUE;
        params.topToBottom = TRUE;
        DefaultBlit(reinterpret_cast<DisplayEngine*>(target->dhpdev), &params);
    }
    return TRUE;
}
