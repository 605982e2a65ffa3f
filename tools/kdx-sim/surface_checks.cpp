/*
 * Turns a command's coordinates and colour into values that can be applied to a surface's pixels,
 * or into a failure tied to the script. The checks build on each other: a single pixel is tested
 * as a 1 x 1 rectangle, and the rectangle test first requires that the surface has pixels. The
 * first failure is returned unchanged.
 */
#include "tools/kdx-sim/surface_checks.h"

#include "engine/pixel_format.h"
#include "host/pixel_view.h"
#include "tools/kdx-sim/refusal_messages.h"

namespace kdxsim {

std::string Describe(const SurfaceView& surface) {
    return SurfaceDescription(surface.name, surface.pixels.width, surface.pixels.height, surface.bitsPerPixel);
}

Outcome CheckHasPixels(const Command& command, const SurfaceView& surface) {
    if (kdxhost::IsRunLengthFormat(surface.formatCode) || !surface.pixels.scan0 || surface.bitsPerPixel == 0)
        return ScriptFailure(command, SurfaceWithoutPixels(surface.name, surface.formatCode));
    return Ok();
}

Outcome CheckInside(const Command& command, const SurfaceView& surface, int64_t left, int64_t top, int64_t right,
                    int64_t bottom, const Value* at) {
    Outcome has = CheckHasPixels(command, surface);
    if (!has.Succeeded()) return has;
    const kdxhost::PixelView& p = surface.pixels;
    // Right and bottom are exclusive, so they may equal the size; an empty rectangle passes, even
    // at the far edge.
    if (left < 0 || top < 0 || right > p.width || bottom > p.height || right < left || bottom < top) {
        const std::string message = PixelsOutside(Describe(surface), left, top, right, bottom);
        return at ? ScriptFailureAt(*at, command, message) : ScriptFailure(command, message);
    }
    return Ok();
}

Outcome PixelValueOf(const Command& command, const Session& session, const Value& colour,
                     const SurfaceView& surface, uint32_t& value) {
    value = session.PixelValue(colour, surface);
    const uint32_t limit = PixelMask(surface.bitsPerPixel);
    // Only raw values are held to the limit; `value` is already set when this fails.
    if (!colour.isRgb && value > limit)
        return ScriptFailureAt(colour, command, PixelValueTooLarge(limit, Describe(surface), value));
    return Ok();
}

Outcome PixelArguments(const Command& command, const Session& session, const SurfaceView& surface, int& x, int& y,
                       uint32_t& value) {
    x = command.Int("x");
    y = command.Int("y");
    // On a 16-pixel-wide surface x = 15 gives right = 16 and passes, while x = 16 gives 17 and
    // fails. Widening before adding 1 keeps x = 2147483647 from overflowing. A bad y is also
    // reported at the x argument.
    Outcome inside = CheckInside(command, surface, x, y, int64_t{x} + 1, int64_t{y} + 1, &command.Get("x"));
    if (!inside.Succeeded()) return inside;
    return PixelValueOf(command, session, command.Get("value"), surface, value);
}

}  // namespace kdxsim
