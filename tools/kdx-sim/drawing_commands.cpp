// bitblt, anyblt, transparentblt, paint, copybits, strokepath and fillpath:
// one driver entry point each, with the records the graphics subsystem would
// pass.
#include "tools/kdx-sim/call_result.h"
#include "tools/kdx-sim/command_handlers.h"
#include "tools/kdx-sim/script_parser.h"
#include "tools/kdx-sim/session.h"
#include "tools/kdx-sim/surface_checks.h"

namespace kdxsim {

namespace {

constexpr FLONG fillAlternate = 1;  // FP_ALTERNATEMODE
constexpr FLONG fillWinding = 2;    // FP_WINDINGMODE
// The low byte is the foreground mix and the high byte the background mix. Paint, strokepath and
// fillpath use this when mix= is absent.
constexpr MIX copyPen = 0x0D0D;     // R2_COPYPEN in both bytes

// A point option: its value kept in `storage`, or null when not given.
POINTL* PointOrNull(const Command& command, const std::string& option, POINTL& storage) {
    // When the option is missing, `storage` is left as it was. Callers can therefore declare it
    // without a value, as long as they reach it through the returned pointer. That pointer is good
    // while the caller's variable lives, which covers the driver call.
    if (!command.Has(option)) return nullptr;
    storage = command.Get(option).Point();
    return &storage;
}

// Works like PointOrNull, for a rectangle: null tells the driver that none was given, which
// differs from an empty rectangle.
RECTL* RectOrNull(const Command& command, const std::string& option, RECTL& storage) {
    if (!command.Has(option)) return nullptr;
    storage = command.Get(option).Rect();
    return &storage;
}

// Without rop4=: a copy of the source when there is one, otherwise the
// brush's pattern.
ROP4 Rop4Of(const Command& command) {
    if (command.Has("rop4")) return command.Uint("rop4");
    // The two values are the plain copy and the plain pattern operation, repeated in both bytes.
    // The low byte applies where a mask bit is set and the high byte where it is clear, so with
    // these defaults a mask selects the same operation either way.
    return command.Has("source") ? 0xCCCC : 0xF0F0;
}

// The value a refused area is reported at: the option that placed it when
// given, otherwise the one that named the surface, otherwise the command.
const Value* RefusedAt(const Command& command, kdxhost::CallRefusal::Reason reason) {
    // Each list is in order of preference and ends with a null, which stops the search below. For
    // a refused source with from= and source= but no at=, the loop passes over "at" and returns
    // the value of from=.
    const char* const* names = nullptr;
    static const char* const source[] = {"at", "from", "source", nullptr};
    static const char* const mask[] = {"mask-at", "mask", nullptr};
    static const char* const destination[] = {"left", nullptr};
    switch (reason) {
        case kdxhost::CallRefusal::Reason::Source: names = source; break;
        case kdxhost::CallRefusal::Reason::Mask: names = mask; break;
        // Stands for a refused destination. CheckBool does not call this when the reason is None.
        default: names = destination; break;
    }
    for (; *names; ++names)
        if (command.Has(*names)) return &command.Get(*names);
    // Null makes CheckBool place the message at the command as a whole, as when a destination is
    // refused for a command without a left argument.
    return nullptr;
}

// A call the host refused (the script asked for an area that cannot be
// drawn) is a bad script line; otherwise the driver's result is checked.
Outcome CheckBool(Session& session, const Command& command, kdxhost::Entry entry, BOOL result) {
    // Refused() is read after the driver entry point has been called through the display, so the
    // Run functions pass the result here straight after that call. The refusal goes first:
    // otherwise a mistake in the script would be reported as a failure of the driver.
    const kdxhost::CallRefusal& refused = session.Display().Refused();
    if (refused.reason != kdxhost::CallRefusal::Reason::None) {
        const char* what = refused.reason == kdxhost::CallRefusal::Reason::Mask ? "mask" : "source";
        const char* option = refused.reason == kdxhost::CallRefusal::Reason::Mask ? "mask" : "source";
        // A source or mask is named by the text of its option when there is one, and by the bare
        // word otherwise. For a refused destination both `what` and `option` are unused.
        const std::string message =
            refused.reason == kdxhost::CallRefusal::Reason::Destination
                ? DestinationTooLarge(refused.area)
                : AreaOutside(what, command.Has(option) ? command.Text(option) : what, refused.surfaceSize.cx,
                              refused.surfaceSize.cy, refused.area);
        const Value* at = RefusedAt(command, refused.reason);
        return at ? ScriptFailureAt(*at, command, message) : ScriptFailure(command, message);
    }
    // BOOL is a plain integer, so the test is for nonzero and not for equality with TRUE.
    return session.CheckCall(command, entry, static_cast<uint32_t>(result), result != 0,
                             BoolText(static_cast<uint32_t>(result)));
}

}  // namespace

Outcome RunBitBlt(Session& session, const Command& command) {
    const SurfaceView target = session.Surface(command.Text("target"));
    RECTL dest = command.PositionalRect();
    // These stay without a value unless PointOrNull fills them. The helpers run in no fixed order
    // as arguments of one call, which works because each fills a variable of its own.
    POINTL at, maskAt, origin;
    const BOOL result = session.Display().DrvBitBlt(
        target.ref, session.SurfaceOrNull(command, "source"), session.SurfaceOrNull(command, "mask"),
        session.ClipOrNull(command, "clip"), session.TranslationOrNull(command, "xlate"), &dest,
        PointOrNull(command, "at", at), PointOrNull(command, "mask-at", maskAt),
        session.BrushOrNull(command, "brush", target), PointOrNull(command, "origin", origin), Rop4Of(command));
    return CheckBool(session, command, kdxhost::Entry::DrvBitBlt, result);
}

// Differs from bitblt in taking a whole source rectangle instead of a point, so the source area
// can have another size than the destination. Without from= the driver gets a null rectangle, not
// a computed one as in transparentblt.
Outcome RunAnyBlt(Session& session, const Command& command) {
    const SurfaceView target = session.Surface(command.Text("target"));
    RECTL dest = command.PositionalRect();
    RECTL from;
    POINTL maskAt, origin;
    const BOOL result = session.Display().DrvAnyBlt(
        target.ref, session.SurfaceOrNull(command, "source"), session.SurfaceOrNull(command, "mask"),
        session.ClipOrNull(command, "clip"), session.TranslationOrNull(command, "xlate"), nullptr, &dest,
        RectOrNull(command, "from", from), PointOrNull(command, "mask-at", maskAt),
        session.BrushOrNull(command, "brush", target), PointOrNull(command, "origin", origin), Rop4Of(command),
        command.UintOr("mode", 0), command.UintOr("flags", 0));
    return CheckBool(session, command, kdxhost::Entry::DrvAnyBlt, result);
}

Outcome RunTransparentBlt(Session& session, const Command& command) {
    const SurfaceView target = session.Surface(command.Text("target"));
    // Source is not optional here: the key below is worked out for this surface, so its view is
    // needed before the driver call.
    const SurfaceView source = session.Surface(command.Text("source"));
    // The positional rectangle 10 20 42 36 is 32 wide and 16 high, so `from` starts as 0 0 32 16.
    RECTL dest = command.PositionalRect();
    // Without from=, the source's top-left area of the destination's size.
    RECTL from{0, 0, dest.right - dest.left, dest.bottom - dest.top};
    if (command.Has("from")) from = command.Get("from").Rect();
    // The key is a colour of the source.
    uint32_t key;
    // `key` has no value until this succeeds, so a failure has to return before the driver call.
    // The outcome already carries its message and is passed on as it is.
    Outcome fits = PixelValueOf(command, session, command.Get("key"), source, key);
    if (!fits.Succeeded()) return fits;
    const BOOL result =
        session.Display().DrvTransparentBlt(target.ref, source.ref, session.ClipOrNull(command, "clip"),
                                            session.TranslationOrNull(command, "xlate"), &dest, &from, key);
    return CheckBool(session, command, kdxhost::Entry::DrvTransparentBlt, result);
}

// Takes no rectangle: what is painted is described by the clip, which is null without clip=.
Outcome RunPaint(Session& session, const Command& command) {
    const SurfaceView target = session.Surface(command.Text("target"));
    POINTL origin;
    const BOOL result = session.Display().DrvPaint(target.ref, session.ClipOrNull(command, "clip"),
                                                   session.BrushOrNull(command, "brush", target),
                                                   PointOrNull(command, "origin", origin), command.UintOr("mix", copyPen));
    return CheckBool(session, command, kdxhost::Entry::DrvPaint, result);
}

// A missing source is passed on as null instead of being refused here. There is no raster
// operation, mask or brush to give.
Outcome RunCopyBits(Session& session, const Command& command) {
    const SurfaceView target = session.Surface(command.Text("target"));
    RECTL dest = command.PositionalRect();
    POINTL at;
    const BOOL result = session.Display().DrvCopyBits(target.ref, session.SurfaceOrNull(command, "source"),
                                                      session.ClipOrNull(command, "clip"),
                                                      session.TranslationOrNull(command, "xlate"), &dest,
                                                      PointOrNull(command, "at", at));
    return CheckBool(session, command, kdxhost::Entry::DrvCopyBits, result);
}

Outcome RunStrokePath(Session& session, const Command& command) {
    const SurfaceView target = session.Surface(command.Text("target"));
    POINTL origin;
    // The driver gets the address of the session's own path, the same object that move, line and
    // close extend. The null is the transform, which no option sets.
    const BOOL result = session.Display().DrvStrokePath(
        target.ref, &session.PathNamed(command.Text("path")), session.ClipOrNull(command, "clip"), nullptr,
        session.BrushOrNull(command, "brush", target), PointOrNull(command, "origin", origin),
        session.LineStyleOrNull(command, "style"), command.UintOr("mix", copyPen));
    return CheckBool(session, command, kdxhost::Entry::DrvStrokePath, result);
}

Outcome RunFillPath(Session& session, const Command& command) {
    const SurfaceView target = session.Surface(command.Text("target"));
    POINTL origin;
    // For alternate the presence of the word decides, not a value. Without it the fill uses the
    // winding rule, under which a figure inside another one drawn in the same direction is filled
    // too.
    const BOOL result = session.Display().DrvFillPath(
        target.ref, &session.PathNamed(command.Text("path")), session.ClipOrNull(command, "clip"),
        session.BrushOrNull(command, "brush", target), PointOrNull(command, "origin", origin),
        command.UintOr("mix", copyPen), command.Has("alternate") ? fillAlternate : fillWinding);
    return CheckBool(session, command, kdxhost::Entry::DrvFillPath, result);
}

}  // namespace kdxsim
