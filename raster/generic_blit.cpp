#include "raster/generic_blit.h"

#include <algorithm>
#include <utility>

#include "engine/display_engine.h"
#include "engine/engine_surface.h"
#include "raster/blit_walk.h"
#include "raster/destination_cursor.h"
#include "raster/fast_rows.h"
#include "raster/inner_loops.h"
#include "raster/pattern_cursor.h"
#include "raster/pixel_cursor.h"
#include "raster/rop3.h"
#include "raster/stretch.h"

namespace {

bool Drawable(const EngineSurface& surface) { return BitsPerPixel(surface.format) > 0; }

// Source pixel value to destination format: the table first, then the
// function on its result.
uint32_t Translate(const BltParams& record, uint32_t raw) {
    uint32_t value = raw;
    if (record.lookupTable) value = record.lookupTable[value];
    if (record.convertFunction) value = record.convertFunction(record.converterState, value);
    return value;
}

}  // namespace

bool PrepareBlitWalk(DisplayEngine* engine, const BltParams& record, BlitWalk& walk, HRESULT& status) {
    status = S_OK;
    const EngineSurface* dest = record.dest;
    const EngineSurface* source = record.source;
    const EngineSurface* mask = record.mask;
    const EngineSurface* brush = record.brush;

    // Surfaces without a pixel depth (FormatNone, FormatRunLength), operands
    // without their rectangle and empty brushes cannot be walked.
    status = E_INVALIDARG;
    if (!dest || !record.destRect || !Drawable(*dest)) return false;
    if (source && (!record.sourceRect || !Drawable(*source))) return false;
    if (mask && (!record.maskRect || !Drawable(*mask))) return false;
    if (brush && (!Drawable(*brush) || brush->width <= 0 || brush->height <= 0)) return false;
    status = S_OK;

    if (engine && (dest->needsSync || (source && source->needsSync) || (mask && mask->needsSync))) {
        engine->SyncBeforeAccess();
    }

    // An inverted destination rectangle mirrors the image: only the
    // destination walks against the record's directions.
    walk.leftToRight = record.leftToRight != 0;
    walk.topToBottom = record.topToBottom != 0;
    walk.destLeftToRight = walk.leftToRight;
    walk.destTopToBottom = walk.topToBottom;
    RECTL& area = walk.area;
    area = *record.destRect;
    int64_t width = int64_t{area.right} - area.left;
    int64_t height = int64_t{area.bottom} - area.top;
    if (width < 0) {
        std::swap(area.left, area.right);
        width = -width;
        walk.destLeftToRight = !walk.destLeftToRight;
    }
    if (height < 0) {
        std::swap(area.top, area.bottom);
        height = -height;
        walk.destTopToBottom = !walk.destTopToBottom;
    }

    // Stretching and clipping. The destination pixels and rows cut off by the
    // clip at the start of the walk still consume source pixels and rows, so
    // the drawn part equals that part of the unclipped stretch.
    walk.horizontal = StretchAxis();
    walk.vertical = StretchAxis();
    walk.drawn = area;
    walk.sourceSkipX = 0;
    walk.sourceSkipY = 0;
    walk.cutX = 0;
    walk.cutY = 0;
    if (record.flags & BltStretch) {
        // What is stretched onto the destination: the source, or without one
        // the mask placed by a source rectangle. It must have pixels: an
        // empty or inverted rectangle would be stepped through outside
        // itself (mirroring is the destination's business).
        const RECTL* stretched = source ? record.sourceRect : mask ? record.maskRect : nullptr;
        if (stretched) {
            const RECTL& from = *stretched;
            if (from.right <= from.left || from.bottom <= from.top) {
                status = E_INVALIDARG;
                return false;
            }
            if (width > 0 && height > 0) {
                walk.horizontal = StretchAxis(width, int64_t{from.right} - from.left);
                walk.vertical = StretchAxis(height, int64_t{from.bottom} - from.top);
                walk.sourceSkipX = walk.horizontal.PrepareReduction();
            }
        }
        if (record.clipRect) {
            const RECTL& clip = *record.clipRect;
            RECTL& drawn = walk.drawn;
            drawn.left = std::max(area.left, clip.left);
            drawn.top = std::max(area.top, clip.top);
            drawn.right = std::min(area.right, clip.right);
            drawn.bottom = std::min(area.bottom, clip.bottom);
            if (drawn.left >= drawn.right || drawn.top >= drawn.bottom) return false;
            walk.cutX = walk.destLeftToRight ? int64_t{drawn.left} - area.left : int64_t{area.right} - drawn.right;
            walk.cutY = walk.destTopToBottom ? int64_t{drawn.top} - area.top : int64_t{area.bottom} - drawn.bottom;
            width = int64_t{drawn.right} - drawn.left;
            height = int64_t{drawn.bottom} - drawn.top;
            walk.sourceSkipX += walk.horizontal.ConsumePixels(walk.cutX);
            walk.sourceSkipY += walk.vertical.ConsumeRows(walk.cutY);
        }
    }
    walk.width = width;
    walk.height = height;
    return true;
}

HRESULT DrawPixelByPixel(DisplayEngine*, const LoopRequest& request) {
    const BltParams& record = *request.blit;
    const BlitWalk& walk = *request.walk;
    const uint32_t rop4 = record.rop4 & 0xFFFF;
    const uint32_t foreground = rop4 & 0xFF;  // where the mask is 1
    const uint32_t background = rop4 >> 8;    // where the mask is 0
    const bool readsDest = RopUsesDest(rop4);

    const EngineSurface* dest = record.dest;
    const EngineSurface* source = record.source;
    const EngineSurface* mask = record.mask;
    const EngineSurface* brush = record.brush;
    const bool leftToRight = walk.leftToRight;
    const bool topToBottom = walk.topToBottom;
    const RECTL& area = walk.area;
    const RECTL& drawn = walk.drawn;
    const int64_t width = walk.width;
    const int64_t height = walk.height;
    StretchAxis horizontal = walk.horizontal;
    StretchAxis vertical = walk.vertical;

    // The pattern is aligned to the brush origin: destination pixel (x, y),
    // walked in the record's directions, shows pattern pixel
    // ((x - ox) mod w, (y - oy) mod h). It advances once per destination
    // pixel and row, so a mirrored destination mirrors it too, and the pixels
    // cut off by a clip move it on as they would have.
    PatternCursor pattern;
    if (brush) {
        const int64_t originX = record.brushOrigin ? record.brushOrigin->x : 0;
        const int64_t originY = record.brushOrigin ? record.brushOrigin->y : 0;
        const int64_t startX = FirstColumn(area, leftToRight, 0) + (leftToRight ? walk.cutX : -walk.cutX);
        const int64_t startY = FirstRow(area, topToBottom, 0) + (topToBottom ? walk.cutY : -walk.cutY);
        pattern.Setup(*brush, leftToRight, topToBottom, PositiveRemainder(startX - originX, brush->width),
                      PositiveRemainder(startY - originY, brush->height));
    }

    PixelCursor sourcePixels;
    if (source) {
        const RECTL& from = *record.sourceRect;
        sourcePixels.Setup(*source, leftToRight, topToBottom, FirstColumn(from, leftToRight, walk.sourceSkipX),
                           FirstRow(from, topToBottom, walk.sourceSkipY));
    }

    // The mask is walked, stretched and skipped exactly like the source.
    if (foreground != background && !mask) return E_INVALIDARG;
    PixelCursor maskPixels;
    if (mask) {
        const RECTL& from = *record.maskRect;
        maskPixels.Setup(*mask, leftToRight, topToBottom, FirstColumn(from, leftToRight, walk.sourceSkipX),
                         FirstRow(from, topToBottom, walk.sourceSkipY));
    }

    if (width == 0 || height == 0) return S_OK;

    DestinationCursor destPixels;
    destPixels.Setup(*dest, walk.destLeftToRight, walk.destTopToBottom, FirstColumn(drawn, walk.destLeftToRight, 0),
                     FirstRow(drawn, walk.destTopToBottom, 0));

    const int32_t bpp = BitsPerPixel(dest->format);
    const uint32_t pixelMask = PixelMask(bpp);
    const uint32_t fill = rop4 == 0 ? 0 : rop4 == 0xFFFF ? pixelMask : record.fillColor & pixelMask;
    const bool transparent = (record.flags & BltTransparent) != 0;
    const bool scalesHorizontally = horizontal.Scaling() != StretchAxis::Unscaled;

    // Plain copies, solid fills and the constant fills only move values.
    bool perPixel = foreground != background || transparent || scalesHorizontally ||
                    (foreground != 0xCC && foreground != 0xF0) || (foreground == 0xF0 && brush);
    if (rop4 == 0 || rop4 == 0xFFFF) perPixel = false;
    const bool copiesSource = foreground == 0xCC && source;

    const int64_t rowStartError = horizontal.Error();
    for (int64_t y = 0; y < height; ++y) {
        bool repeatRow = false;
        const int64_t passedRows = vertical.StepRow(repeatRow);
        if (source) {
            sourcePixels.SkipRows(passedRows);
            sourcePixels.BeginRow(!repeatRow);
        }
        if (mask) {
            maskPixels.SkipRows(passedRows);
            maskPixels.BeginRow(!repeatRow);
        }
        if (brush) pattern.BeginRow();
        destPixels.BeginRow();

        if (!perPixel) {
            for (int64_t x = 0; x < width; ++x) {
                const uint32_t value = copiesSource ? Translate(record, sourcePixels.Read()) : fill;
                destPixels.Write(value, x + 1 < width);
            }
            destPixels.EndRow();
            continue;
        }

        horizontal.SetError(rowStartError);
        PixelCursor::Position sourceBefore = sourcePixels.Save();
        PixelCursor::Position maskBefore = maskPixels.Save();
        for (int64_t x = 0; x < width; ++x) {
            const bool morePixels = x + 1 < width;
            uint32_t raw = 0;
            uint32_t s = fill;
            uint32_t p = fill;
            uint32_t operation = foreground;
            if (source) {
                raw = sourcePixels.Read();
                s = Translate(record, raw);
            }
            if (brush) p = pattern.Read();
            if (mask) operation = (maskPixels.Read() & 1) ? foreground : background;

            switch (horizontal.Scaling()) {
                case StretchAxis::Expansion:
                    if (horizontal.StepPixel() < 0) {
                        sourcePixels.Restore(sourceBefore);
                        maskPixels.Restore(maskBefore);
                    } else {
                        sourceBefore = sourcePixels.Save();
                        maskBefore = maskPixels.Save();
                    }
                    break;
                case StretchAxis::Reduction:
                    for (int64_t passed = horizontal.StepPixel(); passed > 0; --passed) {
                        if (source) sourcePixels.Skip();
                        if (mask) maskPixels.Skip();
                    }
                    break;
                case StretchAxis::Unscaled:
                    break;
            }

            const uint32_t d = readsDest ? destPixels.Read() : 0;
            const uint32_t value = CombineRop3(d, s, p, operation, bpp) & pixelMask;
            // The colour key is compared with the source value as read, before
            // any translation, over all 32 bits.
            if (operation == Rop3Nop || (transparent && source && raw == record.fillColor)) {
                destPixels.Pass(morePixels);
            } else {
                destPixels.Write(value, morePixels);
            }
        }
        destPixels.EndRow();
    }
    return S_OK;
}

HRESULT GenericBlit(DisplayEngine* engine, BltParams* params) {
    BlitWalk walk;
    HRESULT status = S_OK;
    if (!PrepareBlitWalk(engine, *params, walk, status)) return status;
    LoopRequest request{LoopKind::Blit};
    request.blit = params;
    request.walk = &walk;
    return ChooseInnerLoop(request).draw(engine, request);
}

HRESULT GenericBlitPixelByPixel(DisplayEngine* engine, BltParams* params) {
    BlitWalk walk;
    HRESULT status = S_OK;
    if (!PrepareBlitWalk(engine, *params, walk, status)) return status;
    LoopRequest request{LoopKind::Blit};
    request.blit = params;
    request.walk = &walk;
    return DrawPixelByPixel(engine, request);
}
