// The path entry points: DrvStrokePath draws a path's outline with
// one-pixel-wide lines, DrvFillPath paints its interior (non-zero winding)
// span by span through the engine's blit machinery, so fills get the same
// brushes, raster operations, fast paths and cursor protection as blits.
// Both read the path and the clip through the saved engine callbacks and hand
// plain records to the rasteriser.
#include "ddi/path_entries.h"

#include "ddi/blit_driver.h"
#include "ddi/clip_enumeration.h"
#include "ddi/module_state.h"
#include "ddi/surface_wrapper.h"
#include "engine/display_engine.h"
#include "engine/engine_surface.h"
#include "raster/brush_format.h"
#include "raster/edge_table.h"
#include "raster/kept_spans.h"
#include "raster/line_params.h"
#include "raster/stroke_path.h"
#include "raster/style_mask.h"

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

    PathStroker stroker(engine, path, callbacks, line, enumerated);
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

namespace {

// Adds the edges of the path's records; false when an edge could not be
// stored (enumeration then stops after the current record).
bool CollectEdges(EdgeTable* table, PATHOBJ* path) {
    engineCallbacks.PATHOBJ_vEnumStart(path);
    POINTFIX lastPoint{};
    POINTFIX figureStart{};
    bool started = false;
    bool more = true;
    bool ok = true;
    while (more && ok) {
        PATHDATA data{};
        more = engineCallbacks.PATHOBJ_bEnum(path, &data) != 0;
        if (data.count == 0 || !data.pptfx) break;
        const POINTFIX* points = data.pptfx;
        if (!started) {
            // A path that does not begin with a new subpath starts its first
            // figure, and its last point, at its first point.
            lastPoint = figureStart = points[0];
            started = true;
        }
        if (data.flags & PD_BEGINSUBPATH) {
            figureStart = points[0];
        } else if (FAILED(AddEdge(table, lastPoint.x, lastPoint.y, points[0].x, points[0].y))) {
            ok = false;
        }
        for (ULONG i = 0; i + 1 < data.count; ++i) {
            if (FAILED(AddEdge(table, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y))) ok = false;
        }
        const POINTFIX& end = points[data.count - 1];
        if (data.flags & PD_ENDSUBPATH) {
            // Every figure is filled closed, whether or not it asks for it.
            if (FAILED(AddEdge(table, end.x, end.y, figureStart.x, figureStart.y))) ok = false;
        } else {
            lastPoint = end;
        }
    }
    return ok;
}

class EdgeTableHolder {
public:
    explicit EdgeTableHolder(uint32_t n) { InitEdgeTable(&table, n); }
    ~EdgeTableHolder() { FreeEdgeTable(&table); }
    EdgeTable table;
};

}  // namespace

BOOL DrvFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG) {
    if (!surface || !path || !brush) return FALSE;
    EdgeTableHolder edges(path->cCurves);
    SurfaceWrapper wrapper(surface, nullptr, nullptr);
    DisplayEngine* engine = reinterpret_cast<DisplayEngine*>(surface->dhpdev);
    if (!engine || !wrapper.surface || BitsPerPixel(wrapper.surface->format) == 0) return FALSE;

    BltParams params{};
    params.dest = wrapper.surface;
    params.fillColor = brush->iSolidColor;
    params.rop4 = Rop4FromMix(mix);
    params.brushOrigin = brushOrigin;
    params.leftToRight = TRUE;
    params.topToBottom = TRUE;
    if (brush->iSolidColor == NoSolidColor) {
        void* realized = brush->pvRbrush;
        if (!realized) realized = engineCallbacks.BRUSHOBJ_pvGetRbrush(brush);
        if (!realized || !BrushSuits(*static_cast<EngineSurface*>(realized), *wrapper.surface)) return FALSE;
        params.brush = static_cast<EngineSurface*>(realized);
    }

    if (FAILED(engine->BeginBlit(&params))) return FALSE;

    const bool collected = CollectEdges(&edges.table, path);

    HRESULT fill = S_OK;
    if (!clip || clip->iDComplexity == DC_TRIVIAL) {
        fill = FillEdges(&edges.table, &params, nullptr, engine);
    } else if (clip->iDComplexity == DC_RECT) {
        fill = FillEdges(&edges.table, &params, &clip->rclBounds, engine);
    } else {
        // Each rectangle as FillEdges paints it; the spans of rows that
        // several rectangles of a batch share are found once.
        KeptSpans kept(&edges.table, &params, engine, clip->rclBounds);
        ForEachClipBatch(engineCallbacks.CLIPOBJ_bEnum, clip, [&](const RECTL* rects, ULONG count) {
            for (ULONG i = 0; i < count; ++i) {
                fill = kept.Fill(rects, count, i);
                if (FAILED(fill)) return false;
            }
            return true;
        });
    }

    const HRESULT end = engine->EndBlit(&params);
    return (FAILED(fill) || FAILED(end) || !collected) ? FALSE : TRUE;
}
