/*
 * Guards the commands that touch pixels directly: a check returns Ok or a failed Outcome whose
 * message names the surface, its size and what was found. The checks build on one another. The one
 * for a single pixel goes through the one for a rectangle, which first asks whether the surface
 * has pixels at all, so the first failure met is the one reported. The colour comes last, once the
 * position is known to be good.
 */
#include "tools/kdx-sim/surface_checks.h"

#include "engine/pixel_format.h"
#include "host/pixel_view.h"

namespace kdxsim {

std::string Describe(const SurfaceView& surface) {
    return surface.name + " (" + std::to_string(surface.pixels.width) + " x " +
           std::to_string(surface.pixels.height) + ", " + std::to_string(surface.bitsPerPixel) + " bpp)";
}

Outcome CheckHasPixels(const Command& command, const SurfaceView& surface) {
    // Tested before scan0, so that a run-length bitmap that does have bytes is still refused, and
    // with its own reason.
    if (kdxhost::IsRunLengthFormat(surface.formatCode))
        return ScriptFailure(command, surface.name + " is a run-length bitmap; its bytes are not pixels");
    if (!surface.pixels.scan0 || surface.bitsPerPixel == 0)
        return ScriptFailure(command, surface.name + " has no pixels (format code " +
                                          std::to_string(surface.formatCode) + ")");
    return Ok();
}

Outcome CheckInside(const Command& command, const SurfaceView& surface, int64_t left, int64_t top, int64_t right,
                    int64_t bottom, const Value* at) {
    Outcome has = CheckHasPixels(command, surface);
    if (!has.Succeeded()) return has;
    const kdxhost::PixelView& p = surface.pixels;
    // right and bottom are exclusive: on a surface 16 wide, the last column is left 15, right 16.
    // An empty rectangle (right == left) passes as long as its edges lie within the surface.
    if (left < 0 || top < 0 || right > p.width || bottom > p.height || right < left || bottom < top) {
        std::string what = right - left == 1 && bottom - top == 1
                               ? "pixel (" + std::to_string(left) + ", " + std::to_string(top) + ")"
                               : "pixels (" + std::to_string(left) + ", " + std::to_string(top) + ") to (" +
                                     std::to_string(right) + ", " + std::to_string(bottom) + ")";
        const std::string message = "expected pixels inside " + Describe(surface) + ", found " + what;
        return at ? ScriptFailureAt(*at, command, message) : ScriptFailure(command, message);
    }
    return Ok();
}

Outcome PixelValueOf(const Command& command, const Session& session, const Value& colour,
                     const SurfaceView& surface, uint32_t& value) {
    // Written even when the check below fails, so a caller must look at the Outcome before using
    // it.
    value = session.PixelValue(colour, surface);
    const uint32_t limit = PixelMask(surface.bitsPerPixel);
    if (!colour.isRgb && value > limit)
        return ScriptFailureAt(colour, command, "expected a pixel value from 0 to " + std::to_string(limit) + " for " +
                                          Describe(surface) + ", found " + std::to_string(value));
    return Ok();
}

Outcome PixelArguments(const Command& command, const Session& session, const SurfaceView& surface, int& x, int& y,
                       uint32_t& value) {
    x = command.Int("x");
    y = command.Int("y");
    // The sum is made in 64 bits because x + 1 would overflow an int at 2147483647. A failure
    // points at the x argument even when it is y that lies outside.
    Outcome inside = CheckInside(command, surface, x, y, int64_t{x} + 1, int64_t{y} + 1, &command.Get("x"));
    if (!inside.Succeeded()) return inside;
    return PixelValueOf(command, session, command.Get("value"), surface, value);
}

}  // namespace kdxsim
