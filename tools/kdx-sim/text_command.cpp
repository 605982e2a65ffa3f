// text: a string rendered with FreeType and sent as the graphics subsystem
// sends a glyph run: one DrvBitBlt with ROP4 0xAAF0 (the brush colour where
// the mask is set, the destination kept elsewhere), no source, and the run's
// coverage mask: 4 bpp (platform format code 2, one coverage nibble 0..15
// per pixel) for antialiased text, 1 bpp for monochrome text.
#include "tools/kdx-sim/call_result.h"
#include "tools/kdx-sim/command_handlers.h"
#include "tools/kdx-sim/font_locator.h"
#include "tools/kdx-sim/script_parser.h"
#include "tools/kdx-sim/session.h"
#include "tools/kdx-sim/text_renderer.h"

namespace kdxsim {

namespace {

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
    // In 64 bits: a position near the end of the coordinates may put the
    // run's rectangle beyond what the platform's 32 bits hold.
    const int64_t baseline = int64_t{command.Int("y")} + (command.Has("baseline") ? 0 : mask.ascender);
    const int64_t left = int64_t{command.Int("x")} + mask.left;
    const kdxhost::Area run{left, baseline + mask.top, left + mask.width, baseline + mask.top + mask.height};
    if (run.left < INT32_MIN || run.top < INT32_MIN || run.right > INT32_MAX || run.bottom > INT32_MAX)
        return ScriptFailureAt(command.Get(run.left < INT32_MIN || run.right > INT32_MAX ? "x" : "y"), command,
                               "expected a position that keeps the text within 32-bit coordinates, found its "
                               "rectangle " +
                                   kdxhost::DescribeArea(run));
    RECTL dest{static_cast<LONG>(run.left), static_cast<LONG>(run.top), static_cast<LONG>(run.right),
               static_cast<LONG>(run.bottom)};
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
