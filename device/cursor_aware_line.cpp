// The line function for lines on the screen: the cursor comes off when the
// segment's bounding box meets it and goes back once the segment is drawn.
#include <algorithm>
#include <cstdint>

#include "device/kaveltadisp.h"
#include "raster/draw_line.h"
#include "raster/line_params.h"

namespace {

// A box in 64 bits, so that no start position or pixel count can wrap it.
struct Box {
    int64_t left, top, right, bottom;
};

// Extent of the segment along its minor axis, in pixels: a segment without
// minor steps covers one row (or column); otherwise it climbs about
// N * minorDelta / majorDelta pixels, and two more are added as margin, so
// the box errs towards taking the cursor off. N * minorDelta needs 64 bits
// for long lines. A record with minor steps but no major length (the stroker
// never builds one) gets the largest extent a line of N pixels can have.
int64_t MinorExtent(const LineParams& line) {
    const int64_t n = line.pixelCount;
    if (line.minorDelta == 0) return 1;
    if (line.majorDelta == 0) return n + 2;
    return n * line.minorDelta / line.majorDelta + 2;
}

RECTL ToRect(const Box& box) {
    // Clamped into 32 bits for the rectangle test; a box edge beyond the
    // 32-bit range lies beyond any cursor the screen can show.
    const auto clamp = [](int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return RECTL{clamp(box.left), clamp(box.top), clamp(box.right), clamp(box.bottom)};
}

// The segment's bounding box: N + 1 pixels along the major direction and m
// along the minor one; right and bottom are exclusive, so a box that grows
// towards negative coordinates ends one past the start pixel.
Box BoundingBox(const LineParams& params) {
    const int64_t x = params.xStart;
    const int64_t y = params.yStart;
    const int64_t n = params.pixelCount;
    const int64_t m = MinorExtent(params);
    switch (params.octant) {
        case 0: return {x, y, x + n + 1, y + m};              // +x, +y
        case 1: return {x, y, x + m, y + n + 1};              // +y, +x
        case 2: return {x + 1 - m, y, x + 1, y + n + 1};      // +y, -x
        case 3: return {x - n, y, x + 1, y + m};              // -x, +y
        case 4: return {x - n, y + 1 - m, x + 1, y + 1};      // -x, -y
        case 5: return {x + 1 - m, y - n, x + 1, y + 1};      // -y, -x
        case 6: return {x, y - n, x + m, y + 1};              // -y, +x
        default: return {x, y + 1 - m, x + n + 1, y + 1};     // 7: +x, -y
    }
}

}  // namespace

HRESULT CursorAwareLine(DisplayEngine* engine, const LineParams* params) {
    // Installed by the panel's PrepareLine only, so the engine is the panel.
    KAVELTADISP* const device = static_cast<KAVELTADISP*>(engine);
    if (params->octant < 0 || params->octant > 7) return E_INVALIDARG;

    // The box only matters while the cursor is on the screen.
    if (device->cursorShown == 1 && device->cursorDisabled == 0 && device->MeetsCursor(ToRect(BoundingBox(*params)))) {
        device->EraseCursor();
        device->cursorRemoved = 1;
    }
    const HRESULT status = DrawLine(engine, params);
    if (device->cursorRemoved == 1) {
        device->cursorRemoved = 0;
        device->DrawCursor();
    }
    return status;
}
