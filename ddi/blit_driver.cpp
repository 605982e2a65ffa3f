#include "ddi/blit_driver.h"

#include <algorithm>
#include <cstdint>

#include "ddi/clip_enumeration.h"
#include "ddi/module_state.h"
#include "ddi/normalised_rect.h"
#include "ddi/surface_wrapper.h"
#include "engine/color_translation.h"
#include "engine/display_engine.h"
#include "engine/engine_surface.h"
#include "raster/brush_format.h"

namespace {

bool Overlaps(const RECTL& a, const RECTL& b) {
    return a.bottom > b.top && a.top < b.bottom && a.right > b.left && a.left < b.right;
}

bool Drawable(const EngineSurface* surface) { return surface && BitsPerPixel(surface->format) != 0; }

bool Inverted(const RECTL& r) { return r.right < r.left || r.bottom < r.top; }

int64_t WidthOf(const RECTL& r) { return int64_t{r.right} - r.left; }
int64_t HeightOf(const RECTL& r) { return int64_t{r.bottom} - r.top; }
int64_t AbsoluteWidth(const RECTL& r) { return WidthOf(r) < 0 ? -WidthOf(r) : WidthOf(r); }
int64_t AbsoluteHeight(const RECTL& r) { return HeightOf(r) < 0 ? -HeightOf(r) : HeightOf(r); }

// True when the area of width x height pixels at (left, top) lies inside the
// surface; an empty area is inside.
bool AreaInside(const EngineSurface& surface, int64_t left, int64_t top, int64_t width, int64_t height) {
    if (width == 0 || height == 0) return true;
    return left >= 0 && top >= 0 && left + width <= surface.width && top + height <= surface.height;
}

// A rectangle from 64-bit edges, when every edge is a 32-bit coordinate.
bool MakeRect(int64_t left, int64_t top, int64_t right, int64_t bottom, RECTL* out) {
    for (int64_t edge : {left, top, right, bottom})
        if (edge < INT32_MIN || edge > INT32_MAX) return false;
    *out = RECTL{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
    return true;
}

// The temporary copy of an overlapping stretch's source; freed on every path.
class TemporarySurface {
public:
    ~TemporarySurface() { delete surface; }
    EngineSurface* surface = nullptr;
    SURFOBJ record{};
};

// Enumeration direction that makes a copy within one surface safe: the clip
// rectangles are visited starting on the side the image moves towards, so
// that no rectangle is drawn over source pixels a later one still has to read.
//   source below and right of dest (moving up-left):    0 (right-down)
//   source below, not right (moving up, up-right):      1 (left-down)
//   source not below, right (moving left, down-left):   2 (right-up)
//   otherwise (moving right, down, down-right):         3 (left-up)
ULONG OverlapDirection(const RECTL& source, const RECTL& dest) {
    if (source.top > dest.top) return source.left > dest.left ? CD_RIGHTDOWN : CD_LEFTDOWN;
    return source.left > dest.left ? CD_RIGHTUP : CD_LEFTUP;
}

}  // namespace

HRESULT ClipAndBlit(DisplayEngine* engine, BltParams* params) {
    if (!params->clipRect || (params->flags & BltStretch)) return params->blitFunction(engine, params);

    BltParams copy = *params;
    const RECTL& dest = *params->destRect;
    const RECTL& clip = *params->clipRect;
    RECTL r = Normalised(dest);
    r.left = std::max(r.left, clip.left);
    r.top = std::max(r.top, clip.top);
    r.right = std::min(r.right, clip.right);
    r.bottom = std::min(r.bottom, clip.bottom);
    if (r.right <= r.left || r.bottom <= r.top) return S_OK;

    const int64_t dl = int64_t{r.left} - dest.left;
    const int64_t dt = int64_t{r.top} - dest.top;
    const int64_t dr = int64_t{r.right} - dest.right;
    const int64_t db = int64_t{r.bottom} - dest.bottom;
    copy.destRect = &r;
    RECTL movedSource;
    RECTL movedMask;
    if (dl != 0 || dt != 0 || dr != 0 || db != 0) {
        // Rectangles of the destination's size move within themselves; one
        // that would leave the coordinate range has no pixels to give.
        if (params->sourceRect) {
            const RECTL& s = *params->sourceRect;
            if (!MakeRect(s.left + dl, s.top + dt, s.right + dr, s.bottom + db, &movedSource)) return E_INVALIDARG;
            copy.sourceRect = &movedSource;
        }
        if (params->maskRect) {
            const RECTL& m = *params->maskRect;
            if (!MakeRect(m.left + dl, m.top + dt, m.right + dr, m.bottom + db, &movedMask)) return E_INVALIDARG;
            copy.maskRect = &movedMask;
        }
    }
    copy.clipRect = nullptr;
    return params->blitFunction(engine, &copy);
}

BOOL ExecuteBlit(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                 RECTL* sourceRect, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4,
                 ULONG flags) {
    if (!target || !destRect) return FALSE;
    DisplayEngine* engine = reinterpret_cast<DisplayEngine*>(target->dhpdev);
    if (!engine) return FALSE;

    SurfaceWrapper destWrapper(target, nullptr, nullptr);
    SurfaceWrapper sourceWrapper(source, target, &destWrapper);
    SurfaceWrapper maskWrapper(mask, nullptr, nullptr);
    if (!Drawable(destWrapper.surface)) return FALSE;

    BltParams params{};

    // Source, and whether the operation is a stretch. The source rectangle
    // places the source when the operation reads it, and the mask when no
    // mask point is given; whatever it places is stretched to the
    // destination when the sizes differ, and mirrored when the destination is
    // inverted, whether or not the caller said so. What it places must have
    // pixels then: an empty or inverted source rectangle is refused.
    const bool usesSource = RopUsesSource(rop4);
    const bool usesMask = RopUsesMask(rop4);
    if (usesSource) {
        // A source the operation reads must exist and have a depth.
        if (!sourceRect || !Drawable(sourceWrapper.surface)) return FALSE;
        params.source = sourceWrapper.surface;
        params.sourceRect = sourceRect;
    }
    const bool maskBySource = usesMask && !maskPoint && sourceRect;
    if (usesSource || maskBySource) {
        if (WidthOf(*destRect) != WidthOf(*sourceRect) || HeightOf(*destRect) != HeightOf(*sourceRect) ||
            Inverted(*destRect)) {
            flags |= BltStretch;
        }
        if ((flags & BltStretch) && (WidthOf(*sourceRect) <= 0 || HeightOf(*sourceRect) <= 0)) return FALSE;
    } else {
        // Nothing is stretched: the operation is an ordinary blit of the
        // normalised destination.
        flags &= ~BltStretch;
        if (Inverted(*destRect)) *destRect = Normalised(*destRect);
    }

    // Mask rectangle: at the mask point with the destination's size, or the
    // source rectangle.
    RECTL maskRect{};
    if (maskPoint) {
        if (!MakeRect(maskPoint->x, maskPoint->y, maskPoint->x + WidthOf(*destRect),
                      maskPoint->y + HeightOf(*destRect), &maskRect) &&
            usesMask) {
            return FALSE;
        }
    } else if (sourceRect) {
        maskRect = *sourceRect;
    } else if (usesMask) {
        // Neither a mask point nor a source rectangle: the mask's position is
        // undefined.
        return FALSE;
    }
    // The mask is walked exactly like the source: at a mask point, a stretch
    // that reads a source reads the mask at the source's scale, over the
    // source rectangle's size rather than the destination's. Whatever the
    // caller passes, all of that area must lie inside the mask, or nothing is
    // read or drawn.
    if (usesMask && maskWrapper.surface) {
        if (!Drawable(maskWrapper.surface)) return FALSE;
        const RECTL& sized = maskPoint && usesSource ? *sourceRect : maskPoint ? *destRect : maskRect;
        if (!AreaInside(*maskWrapper.surface, maskRect.left, maskRect.top, AbsoluteWidth(sized),
                        AbsoluteHeight(sized)))
            return FALSE;
    }

    params.fillColor = NoSolidColor;
    params.dest = destWrapper.surface;
    params.leftToRight = TRUE;
    params.topToBottom = TRUE;
    params.destRect = destRect;
    params.flags = flags;
    params.rop4 = rop4;

    // Pattern.
    if (RopUsesPattern(rop4)) {
        params.brushOrigin = brushOrigin;
        if (!brush) return FALSE;
        if (brush->iSolidColor == NoSolidColor) {
            void* realized = brush->pvRbrush;
            if (!realized) realized = engineCallbacks.BRUSHOBJ_pvGetRbrush(brush);
            if (!realized) return FALSE;
            // The pattern loops walk the brush at the destination's depth: a
            // brush realized for another format cannot be drawn here.
            if (!BrushSuits(*static_cast<EngineSurface*>(realized), *params.dest)) return FALSE;
            params.brush = static_cast<EngineSurface*>(realized);
        } else {
            params.brushOrigin = nullptr;
            params.fillColor = brush->iSolidColor;
        }
    } else {
        params.brushOrigin = nullptr;
        if (brush) params.fillColor = brush->iSolidColor;
    }

    // Mask.
    if (usesMask) {
        params.maskRect = &maskRect;
        params.mask = maskWrapper.surface;
    }

    ULONG direction = CD_ANY;
    TemporarySurface temporary;
    RECTL temporaryRect{};

    if (params.source && params.source == params.dest) {
        if (flags & BltStretch) {
            const RECTL n = Normalised(*destRect);
            if (Overlaps(*sourceRect, n)) {
                // Read the source from a copy, so that drawing cannot overwrite
                // pixels that are still to be read.
                const LONG w = sourceRect->right - sourceRect->left;
                const LONG h = sourceRect->bottom - sourceRect->top;
                DisplayEngine* sourceEngine = reinterpret_cast<DisplayEngine*>(source->dhpdev);
                if (!sourceEngine) return FALSE;
                const PixelFormat format = PixelFormatOfPlatformCode(source->iBitmapFormat);
                if (FAILED(sourceEngine->CreateSurface(&temporary.surface, w, h, format, SurfaceSystemMemory)) ||
                    !temporary.surface) {
                    temporary.surface = nullptr;
                    return FALSE;
                }
                SURFOBJ& record = temporary.record;
                record.dhsurf = nullptr;
                record.hsurf = reinterpret_cast<HSURF>(&record);
                record.dhpdev = source->dhpdev;
                record.hdev = nullptr;
                record.sizlBitmap = SIZEL{w, h};
                record.pvBits = temporary.surface->bits;
                record.pvScan0 = temporary.surface->bits;
                record.lDelta = temporary.surface->stride;
                record.iBitmapFormat = source->iBitmapFormat;
                record.iType = STYPE_BITMAP;
                temporaryRect = RECTL{0, 0, w, h};
                RECTL copyDest = temporaryRect;
                if (!ExecuteBlit(&record, source, nullptr, nullptr, nullptr, &copyDest, sourceRect, nullptr, nullptr,
                                 nullptr, 0xCCCC, 0)) {
                    return FALSE;
                }
                params.source = temporary.surface;
                params.sourceRect = &temporaryRect;
            }
        } else if (Overlaps(*sourceRect, *destRect)) {
            if (sourceRect->top == destRect->top) {
                params.leftToRight = sourceRect->left >= destRect->left ? TRUE : FALSE;
            } else {
                params.topToBottom = sourceRect->top >= destRect->top ? TRUE : FALSE;
            }
            direction = OverlapDirection(*sourceRect, *destRect);
        }
    } else if (params.source) {
        // A translation that cannot be built leaves nothing to draw with.
        if (!SetupColorTranslation(xlate, &params.converterState, &params.convertFunction, &params.lookupTable))
            return FALSE;
    }

    params.clipRect = (clip && clip->iDComplexity == DC_RECT) ? &clip->rclBounds : nullptr;

    if (FAILED(engine->BeginBlit(&params))) return FALSE;

    HRESULT drawing = S_OK;
    if (clip && clip->iDComplexity == DC_COMPLEX) {
        engineCallbacks.CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, direction, 0);
        ForEachClipRectangle(engineCallbacks.CLIPOBJ_bEnum, clip, [&](RECTL& rect) {
            params.clipRect = &rect;
            drawing = ClipAndBlit(engine, &params);
            return SUCCEEDED(drawing);
        });
    } else {
        drawing = ClipAndBlit(engine, &params);
    }

    const HRESULT end = engine->EndBlit(&params);
    return (FAILED(drawing) || FAILED(end)) ? FALSE : TRUE;
}
