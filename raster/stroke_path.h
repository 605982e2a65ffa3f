// Stroking a path with one-pixel-wide cosmetic lines: the walk over the
// path's segments within one clip rectangle at a time, each segment converted,
// clipped and handed to the line function of the line record.
#pragma once

#include "platform.h"
#include "raster/line_clipping.h"
#include "raster/line_params.h"

class DisplayEngine;

class PathStroker {
public:
    // The path is read through the two path callbacks; the line record is
    // ready (PrepareLine has installed its line function).
    PathStroker(DisplayEngine* engine, PATHOBJ* path, const ENGCALLBACKS& callbacks, LineParams& line)
        : engine_(engine), path_(path), callbacks_(callbacks), line_(line) {}

    // Strokes the whole path once, clipped to `rect` (not clipped when null).
    // False when the line function failed.
    bool StrokeWithin(const RECTL* rect);

private:
    bool DrawSegment(const POINTFIX& start, const POINTFIX& end);

    DisplayEngine* engine_;
    PATHOBJ* path_;
    const ENGCALLBACKS& callbacks_;
    LineParams& line_;
    const RECTL* rect_ = nullptr;
    // Built for each clip rectangle before it is read; left unset until then, as
    // clearing its 256 bytes for every call would cost more than a short line.
    OrientedClip orientedClip_;
};
