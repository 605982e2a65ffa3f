#include "raster/stroke_path.h"

#include "ddi/clip_enumeration.h"
#include "ddi/module_state.h"
#include "ddi/surface_wrapper.h"
#include "engine/display_engine.h"
#include "engine/engine_surface.h"
#include "raster/line_params.h"
#include "raster/segment_conversion.h"
#include "raster/style_mask.h"


namespace {

// One stroke call: the line record, and the walk of the whole path within one
// clip rectangle at a time.
class PathStroker {
public:
    PathStroker(DisplayEngine* engine, PATHOBJ* path, const ENGCALLBACKS& callbacks, LineParams& line)
        : engine_(engine), path_(path), callbacks_(callbacks), line_(line) {}

    // Strokes the whole path once, clipped to `rect` (not clipped when null).
    // False when the line function failed.
    bool StrokeWithin(const RECTL* rect) {
        rect_ = rect;
        if (rect != nullptr) BuildOrientedClip(*rect, &orientedClip_);
        line_.stylePosition = 0;

        callbacks_.PATHOBJ_vEnumStart(path_);
        bool havePoint = false;
        POINTFIX lastPoint{};
        POINTFIX figureStart{};
        for (;;) {
            PATHDATA data{};
            const BOOL more = callbacks_.PATHOBJ_bEnum(path_, &data);
            if (data.count == 0 || data.pptfx == nullptr) return true;
            const POINTFIX* points = data.pptfx;

            POINTFIX from;
            ULONG next;
            if (data.flags & PD_BEGINSUBPATH) {
                figureStart = points[0];
                from = points[0];
                next = 1;
            } else {
                // A path that does not open with a new subpath starts at its
                // own first point.
                if (!havePoint) {
                    lastPoint = points[0];
                    figureStart = points[0];
                }
                from = lastPoint;
                next = 0;
            }
            for (; next < data.count; ++next) {
                if (!DrawSegment(from, points[next])) return false;
                from = points[next];
            }
            lastPoint = points[data.count - 1];
            havePoint = true;
            if ((data.flags & PD_CLOSEFIGURE) && !DrawSegment(lastPoint, figureStart)) return false;
            if (!more) return true;
        }
    }

private:
    bool DrawSegment(const POINTFIX& start, const POINTFIX& end) {
        SegmentLine segment;
        if (!ConvertSegment(start, end, rect_ != nullptr ? &orientedClip_ : nullptr, &segment)) return true;
        line_.xStart = segment.xStart;
        line_.yStart = segment.yStart;
        line_.pixelCount = segment.pixelCount;
        line_.majorDelta = segment.majorDelta;
        line_.minorDelta = segment.minorDelta;
        line_.errorTerm = segment.errorTerm;
        line_.octant = segment.octant;
        line_.clipRect = rect_;
        if (FAILED(line_.lineFunction(engine_, &line_))) return false;
        // The style runs on by the whole segment, clipped or not.
        line_.stylePosition = (line_.stylePosition + static_cast<uint32_t>(segment.unclippedCount)) & 31;
        return true;
    }

    DisplayEngine* engine_;
    PATHOBJ* path_;
    const ENGCALLBACKS& callbacks_;
    LineParams& line_;
    const RECTL* rect_ = nullptr;
    // Built for each clip rectangle before it is read; left unset until then, as
    // clearing its 256 bytes for every call would cost more than a short line.
    OrientedClip orientedClip_;
};

}  // namespace

BOOL StrokePath(DisplayEngine* engine, EngineSurface* dest, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                LINEATTRS* attributes, MIX mix, const ENGCALLBACKS& callbacks) {
    if (engine == nullptr || path == nullptr || brush == nullptr) return FALSE;
    if (callbacks.PATHOBJ_vEnumStart == nullptr || callbacks.PATHOBJ_bEnum == nullptr) return FALSE;
    const bool enumerated = clip != nullptr && clip->iDComplexity != DC_TRIVIAL && clip->iDComplexity != DC_RECT;
    if (enumerated && callbacks.CLIPOBJ_bEnum == nullptr) return FALSE;
    // Only surfaces with a pixel depth can be drawn on.
    if (dest == nullptr || BitsPerPixel(dest->format) == 0) return FALSE;

    LineParams line{};
    line.dest = dest;
    line.solidColor = brush->iSolidColor;
    line.mix = static_cast<uint16_t>(mix & 0xFFFF);
    line.styleMask = BuildStyleMask(attributes, mix);
    line.stylePosition = 0;
    line.lineFunction = nullptr;

    if (FAILED(engine->PrepareLine(&line, LinePhaseBegin)) || line.lineFunction == nullptr) return FALSE;

    PathStroker stroker(engine, path, callbacks, line);
    if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) {
        if (!stroker.StrokeWithin(nullptr)) return FALSE;
    } else if (clip->iDComplexity == DC_RECT) {
        if (!stroker.StrokeWithin(&clip->rclBounds)) return FALSE;
    } else if (!ForEachClipRectangle(callbacks.CLIPOBJ_bEnum, clip,
                                     [&](const RECTL& rect) { return stroker.StrokeWithin(&rect); })) {
        return FALSE;
    }

    engine->PrepareLine(&line, LinePhaseEnd);
    return TRUE;
}

BOOL DrvStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ*, BRUSHOBJ* brush, POINTL*,
                   LINEATTRS* attributes, MIX mix) {
    if (surface == nullptr) return FALSE;
    DisplayEngine* engine = reinterpret_cast<DisplayEngine*>(surface->dhpdev);
    SurfaceWrapper destination(surface, nullptr, nullptr);
    return StrokePath(engine, destination.surface, path, clip, brush, attributes, mix, engineCallbacks);
}
