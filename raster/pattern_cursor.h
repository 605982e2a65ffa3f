// A cursor over a brush that repeats it in both directions: it reads one
// pattern pixel per destination pixel and one pattern row per destination
// row, wrapping from the brush's last column (row) to its first walking right
// (down), and from its first to its last walking left (up).
#pragma once

#include <cstdint>

#include "engine/engine_surface.h"
#include "raster/pixel_cursor.h"

class PatternCursor {
public:
    // Starts at pattern pixel (column, row), both within the brush. The brush
    // must have a drawable depth and a positive width and height.
    void Setup(const EngineSurface& brush, bool leftToRight, bool topToBottom, int64_t column, int64_t row) {
        width = brush.width;
        height = brush.height;
        pixels.Setup(brush, leftToRight, topToBottom, column, row);
        startPixelsLeft = leftToRight ? width - column : column + 1;
        rowsLeft = topToBottom ? height - row : row + 1;
        wrapColumn = leftToRight ? 0 : width - 1;
        wrapRow = topToBottom ? 0 : height - 1;
    }

    void BeginRow() {
        if (rowsLeft == 0) {
            pixels.SetNextRow(wrapRow);
            rowsLeft = height;
        }
        pixels.BeginRow();
        --rowsLeft;
        pixelsLeft = startPixelsLeft;
    }

    uint32_t Read() {
        if (pixelsLeft == 0) {
            pixels.PlaceInRow(wrapColumn);
            pixelsLeft = width;
        }
        --pixelsLeft;
        return pixels.Read();
    }

private:
    PixelCursor pixels;
    int64_t width = 0;
    int64_t height = 0;
    int64_t startPixelsLeft = 0;  // pixels before the first horizontal wrap of every row
    int64_t pixelsLeft = 0;
    int64_t rowsLeft = 0;         // rows before the next vertical wrap
    int64_t wrapColumn = 0;
    int64_t wrapRow = 0;
};
