// The path entry points of the driver.
#pragma once

#include "platform.h"

class DisplayEngine;
class EngineSurface;

// Draws the outline of the path on the destination with the brush's solid
// colour, the mix and the style of the line attributes, within the clip. The
// transform and the brush origin are not used. TRUE when the whole path was
// processed.
BOOL DrvStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* attributes, MIX mix);

// The stroker behind DrvStrokePath, on a destination already wrapped as an
// engine surface and with the callbacks it reaches the path and the clip
// through.
BOOL StrokePath(DisplayEngine* engine, EngineSurface* dest, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                LINEATTRS* attributes, MIX mix, const ENGCALLBACKS& callbacks);

// Fills the interior of the path (non-zero winding, whatever the options ask)
// with the brush and the mix, within the clip.
BOOL DrvFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options);
