#include "raster/stroke_path.h"

#include "engine/display_engine.h"
#include "raster/segment_conversion.h"

// Defined ahead of the walks that call it for every segment, so that the
// compiler can put it in line with them rather than call it.
inline bool PathStroker::DrawSegment(const POINTFIX& start, const POINTFIX& end) {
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

template <typename Visit>
bool PathStroker::ForEachSegment(Visit visit) {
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
            if (!visit(from, points[next])) return false;
            from = points[next];
        }
        lastPoint = points[data.count - 1];
        havePoint = true;
        if ((data.flags & PD_CLOSEFIGURE) && !visit(lastPoint, figureStart)) return false;
        if (!more) return true;
    }
}

bool PathStroker::StrokeWithin(const RECTL* rect) {
    rect_ = rect;
    if (rect != nullptr) BuildOrientedClip(*rect, &orientedClip_);
    line_.stylePosition = 0;
    const auto draw = [this](const POINTFIX& start, const POINTFIX& end) { return DrawSegment(start, end); };

    // A segment whose bounds miss the rectangle lights nothing in it and
    // leaves the style alone, so passing it over changes nothing.
    if (kept_ && rect != nullptr) return segments_.ForEachMeeting(*rect, draw);

    // Counted up to the number that makes keeping the path worth trying, so
    // that the count stays in 32 bits however long the path.
    int32_t segments = 0;
    const bool drawn = ForEachSegment([&](const POINTFIX& start, const POINTFIX& end) {
        if (segments < keptPathMinimumSegments) ++segments;
        return draw(start, end);
    });
    if (drawn && manyRectangles_ && !keepTried_ && segments >= keptPathMinimumSegments) {
        keepTried_ = true;
        kept_ = ForEachSegment(
            [this](const POINTFIX& start, const POINTFIX& end) { return segments_.Append(start, end); });
    }
    return drawn;
}
