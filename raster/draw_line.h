// Draws one single-pixel line segment given in Bresenham form.
#pragma once

#include "raster/line_params.h"

HRESULT DrawLine(DisplayEngine* engine, const LineParams* params);
