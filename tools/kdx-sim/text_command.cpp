// text: a string rendered with FreeType and sent as the graphics subsystem
// sends a glyph run: one DrvBitBlt with ROP4 0xAAF0 (the brush colour where
// the mask is set, the destination kept elsewhere), no source, and the run's
// coverage mask: 4 bpp (platform format code 2, one coverage nibble 0..15
// per pixel) for antialiased text, 1 bpp for monochrome text.
#include "tools/kdx-sim/call_result.h"
#include "tools/kdx-sim/command_handlers.h"
#include "tools/kdx-sim/font_locator.h"
#include "tools/kdx-sim/session.h"
#include "tools/kdx-sim/text_renderer.h"

namespace kdxsim {

namespace {

constexpr int defaultTextSize = 12;
constexpr ROP4 glyphRop4 = 0xAAF0;

}  // namespace

Outcome RunText(Session& session, const Command& command) {
    const SurfaceView target = session.Surface(command.Text("target"));
    const std::string font = command.Has("font") ? command.Text("font") : session.Font();
    FontFile file;
    std::string error;
    if (!LocateFont(font, file, error)) return FileFailure(command, error);
    const bool mono = command.Has("mono");
    TextMask mask;
    if (!session.Text().Render(file, command.IntOr("size", defaultTextSize), command.Text("text"), mono, mask, error))
        return FileFailure(command, error);
    if (mask.width == 0) return Ok();  // nothing visible: the subsystem sends no glyphs

    kdxhost::Bitmap maskBitmap(mask.width, mask.height, mono ? BMF_1BPP : BMF_4BPP);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) maskBitmap.Set(x, y, mask.At(x, y));

    // (x, y) is the top-left corner of the line (its ascender line), or the
    // pen origin on the baseline with `baseline`.
    const int baseline = command.Int("y") + (command.Has("baseline") ? 0 : mask.ascender);
    RECTL dest{command.Int("x") + mask.left, baseline + mask.top, command.Int("x") + mask.left + mask.width,
               baseline + mask.top + mask.height};
    POINTL maskPoint{0, 0};
    Value colour;
    colour.kind = ValueKind::Colour;
    colour.isRgb = true;
    colour.numbers = {0x000000};
    if (command.Has("colour")) colour = command.Get("colour");
    kdxhost::Brush brush(session.PixelValue(colour, target));
    const BOOL result = session.Display().DrvBitBlt(target.ref, nullptr, &maskBitmap, session.ClipOrNull(command, "clip"),
                                                    nullptr, &dest, nullptr, &maskPoint, &brush, nullptr, glyphRop4);
    return session.CheckCall(command, kdxhost::Entry::DrvBitBlt, static_cast<uint32_t>(result), result != 0,
                             BoolText(static_cast<uint32_t>(result)));
}

}  // namespace kdxsim
