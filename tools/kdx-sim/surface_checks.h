// Checks shared by the commands that touch pixels directly.
#pragma once

#include <cstdint>
#include <string>

#include "tools/kdx-sim/outcome.h"
#include "tools/kdx-sim/session.h"

namespace kdxsim {

// "icon (16 x 16, 4 bpp)".
std::string Describe(const SurfaceView& surface);

// A failure unless the surface holds pixels that can be read and written
// (the run-length formats hold opaque bytes).
Outcome CheckHasPixels(const Command& command, const SurfaceView& surface);

// A failure unless the rectangle [left, right) x [top, bottom) lies within
// the surface.
// The message is located at `at` when given (the argument of the first
// coordinate), at the command otherwise.
// Edges are 64-bit, so a run of pixels from near the end of the 32-bit
// coordinates is measured without overflow.
Outcome CheckInside(const Command& command, const SurfaceView& surface, int64_t left, int64_t top, int64_t right,
                    int64_t bottom, const Value* at = nullptr);

// The colour argument as a pixel value, or a failure when a raw value does
// not fit the format.
Outcome PixelValueOf(const Command& command, const Session& session, const Value& colour,
                     const SurfaceView& surface, uint32_t& value);

// The x, y and value arguments of the commands on one pixel: a failure
// unless the pixel lies within the surface and the value fits its format.
Outcome PixelArguments(const Command& command, const Session& session, const SurfaceView& surface, int& x, int& y,
                       uint32_t& value);

}  // namespace kdxsim
