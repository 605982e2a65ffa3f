// One pass of the software cursor over the frame buffer: its image taken off
// one place, put on another, or both at once.
#pragma once

#include <cstdint>

#include "platform.h"

// The screen the cursor is drawn on.
struct CursorScreen {
    uint8_t* bits;
    intptr_t stride;
    int32_t width, height;
    int32_t bitsPerPixel;
};

// The cursor's masks, one byte per pixel (0x00 or 0xFF), and its save-under,
// bitsPerPixel / 8 bytes per pixel; all three row by row, width cells a row.
struct CursorBuffers {
    const uint8_t* andMask;
    const uint8_t* xorMask;
    uint8_t* saveUnder;
    int32_t width, height;
};

// Takes the cursor image shown at `from` off the screen and draws it at `to`
// (either may be null: then the pass only erases, or only draws). The screen
// ends exactly as erasing every pixel at `from` and then drawing every pixel
// at `to` would leave it, but only pixels the cursor changes are touched:
// a cell with AND 0xFF and XOR 0x00 leaves its pixel as it is, so it is
// neither saved, nor drawn, nor restored, and its save-under bytes are left
// as they are. Each screen pixel is read at most once and written at most
// once; a pixel covered at both places is not read at all (its value under
// the old image is in the save-under already) and is written only when the
// two cells over it differ.
void CursorPass(const CursorScreen& screen, const CursorBuffers& cursor, const RECTL* from, const RECTL* to);
