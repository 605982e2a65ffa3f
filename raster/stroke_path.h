// Stroking a path with one-pixel-wide cosmetic lines: the walk over the
// path's segments within one clip rectangle at a time, each segment converted,
// clipped and handed to the line function of the line record.
//
// Under a clip of many rectangles, a long path is read from the subsystem
// once more after the first rectangle and kept (PathSegments), and every
// later rectangle visits, in path order, only the segments that can light a
// pixel inside it instead of every segment of the path. The lines drawn,
// their order and their style are the same either way; a path that cannot be
// kept (no memory) is read again for every rectangle.
#pragma once

#include <cstdint>

#include "platform.h"
#include "raster/line_clipping.h"
#include "raster/line_params.h"
#include "raster/path_segments.h"

class DisplayEngine;

// Paths of fewer segments are read again for every clip rectangle.
constexpr int64_t keptPathMinimumSegments = 64;

class PathStroker {
public:
    // The path is read through the two path callbacks; the line record is
    // ready (PrepareLine has installed its line function). `manyRectangles`:
    // the path is to be stroked within several clip rectangles, so a long
    // one is worth keeping.
    PathStroker(DisplayEngine* engine, PATHOBJ* path, const ENGCALLBACKS& callbacks, LineParams& line,
                bool manyRectangles = false)
        : engine_(engine), path_(path), callbacks_(callbacks), line_(line), manyRectangles_(manyRectangles) {}

    // Strokes the whole path once, clipped to `rect` (not clipped when null).
    // False when the line function failed.
    bool StrokeWithin(const RECTL* rect);

private:
    // Calls visit(start, end) for each segment of the path as the subsystem
    // hands it over, until visit returns false; false when visit did.
    template <typename Visit>
    bool ForEachSegment(Visit visit);
    bool DrawSegment(const POINTFIX& start, const POINTFIX& end);

    DisplayEngine* engine_;
    PATHOBJ* path_;
    const ENGCALLBACKS& callbacks_;
    LineParams& line_;
    const RECTL* rect_ = nullptr;
    // Built for each clip rectangle before it is read; left unset until then, as
    // clearing its 256 bytes for every call would cost more than a short line.
    OrientedClip orientedClip_;

    bool manyRectangles_;
    bool keepTried_ = false;
    bool kept_ = false;
    PathSegments segments_;
};
