// Any three-operand raster operation on an 8-bit or 16-bit destination, row
// by row and a 32-bit word (four or two pixels) at a time, for the records
// the generic blit would otherwise draw pixel by pixel: no mask, no
// stretch, no colour key, no colour translation, a source (if any) and a
// brush (if any) of the destination's format, a normalised rectangle.
#pragma once

#include "engine/blt_params.h"

class DisplayEngine;

// Draws the record and returns true when it is one of those; otherwise
// returns false having done nothing (not even the engine's synchronisation).
bool DrawRop3Rows(DisplayEngine* engine, const BltParams& record);
