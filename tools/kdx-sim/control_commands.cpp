// pointer, move-pointer, set-palette, escape, contrast and power.
#include <algorithm>
#include <cstring>
#include <vector>

#include "tools/kdx-sim/call_result.h"
#include "tools/kdx-sim/command_handlers.h"
#include "tools/kdx-sim/session.h"

namespace kdxsim {

// Turns SPS_ERROR alone into a failure. The other results, SPS_DECLINE among them, count as
// success and show up in the text that goes to CheckCall.
Outcome RunPointer(Session& session, const Command& command) {
    kdxhost::Display& d = session.Display();
    const std::string& mask = command.Text("mask");
    // The word none gives a null mask, so a surface with that name cannot be reached through
    // mask=. The null is wrapped in SurfaceRef because both branches need the same type.
    kdxhost::SurfaceRef maskRef = mask == "none" ? kdxhost::SurfaceRef(nullptr) : session.Surface(mask).ref;
    const POINTL hot = command.Has("hot") ? command.Get("hot").Point() : POINTL{0, 0};
    // Without at=, the new shape stays off the screen until move-pointer.
    const POINTL at = command.Has("at") ? command.Get("at").Point() : POINTL{-1, -1};
    const ULONG result = d.DrvSetPointerShape(d.Screen(), maskRef, session.SurfaceOrNull(command, "colour"), nullptr,
                                              hot.x, hot.y, at.x, at.y, nullptr, 0);
    return session.CheckCall(command, kdxhost::Entry::DrvSetPointerShape, result, result != SPS_ERROR,
                             PointerResultText(result));
}

// DrvMovePointer returns nothing, so CheckVoidCall takes the place of CheckCall and there is no
// result to pass on.
Outcome RunMovePointer(Session& session, const Command& command) {
    kdxhost::Display& d = session.Display();
    d.DrvMovePointer(d.Screen(), command.Int("x"), command.Int("y"), nullptr);
    return session.CheckVoidCall(command, kdxhost::Entry::DrvMovePointer);
}

Outcome RunSetPalette(Session& session, const Command& command) {
    kdxhost::Palette& palette = session.PaletteNamed(command.Text("palette"));
    // Without count=, the number is the size of the whole palette, whatever first= says.
    const ULONG count = command.UintOr("count", static_cast<uint32_t>(palette.Entries().size()));
    const BOOL result = session.Display().DrvSetPalette(&palette, 0, command.UintOr("first", 0), count);
    return session.CheckCall(command, kdxhost::Entry::DrvSetPalette, static_cast<uint32_t>(result), result != 0,
                             BoolText(static_cast<uint32_t>(result)));
}

Outcome RunEscape(Session& session, const Command& command) {
    kdxhost::Display& d = session.Display();
    const uint32_t input = command.UintOr("in", 0);
    // An absent in-size= means 4 bytes when in= is given and none otherwise. With in=0x1234, the
    // default buffer holds 34 12 00 00, in-size=2 cuts it to 34 12, and in-size=6 adds two more
    // zero bytes.
    const size_t inSize = static_cast<size_t>(command.IntOr("in-size", command.Has("in") ? 4 : 0));
    const size_t outSize = static_cast<size_t>(command.IntOr("out-size", 4));
    // Buffers of exactly the sizes given: the input holds the value's bytes,
    // least significant first; the output starts cleared.
    std::vector<uint8_t> in(inSize), out(outSize);
    // The smaller of the two sizes bounds the copy: a longer buffer keeps its zeros at the end,
    // and a shorter one is not overrun.
    if (inSize > 0) std::memcpy(in.data(), &input, std::min(inSize, sizeof input));
    // A size of zero goes with a null pointer, chosen here because data() of an empty vector need
    // not be null.
    const ULONG result = d.DrvEscape(d.Screen(), command.Uint("code"), static_cast<ULONG>(inSize),
                                     inSize ? in.data() : nullptr, static_cast<ULONG>(outSize),
                                     outSize ? out.data() : nullptr);
    // No value counts as a failure by itself, hence the true: zero is a normal answer to an
    // escape, for example for a code that is not supported.
    Outcome checked = session.CheckCall(command, kdxhost::Entry::DrvEscape, result, true, NumberText(result));
    if (!checked.Succeeded()) return checked;
    session.Out() << "escape " << command.Uint("code") << ": returned " << NumberText(result);
    // A shorter output is left out of the line, and of a longer one the first four bytes are
    // shown. The copy avoids reading a number from a byte buffer that has no promised alignment.
    if (outSize >= 4) {
        uint32_t output;
        std::memcpy(&output, out.data(), sizeof output);
        session.Out() << ", output " << NumberText(output);
    }
    session.Out() << '\n';
    return Ok();
}

Outcome RunContrast(Session& session, const Command& command) {
    ULONG value = command.UintOr("value", 0);
    // The value is passed by address, so the line printed below shows what it holds after the
    // call, which may differ from value=.
    const ULONG result = session.Display().DrvContrastControl(command.Uint("command"), &value);
    Outcome checked = session.CheckCall(command, kdxhost::Entry::DrvContrastControl, result, true, NumberText(result));
    if (!checked.Succeeded()) return checked;
    session.Out() << "contrast " << command.Uint("command") << ": returned " << NumberText(result) << ", value "
                  << NumberText(value) << '\n';
    return Ok();
}

Outcome RunPower(Session& session, const Command& command) {
    // Any state other than zero becomes exactly TRUE, so state=2 and state=1 make the same call.
    session.Display().DrvPowerHandler(command.Uint("state") != 0 ? TRUE : FALSE);
    return session.CheckVoidCall(command, kdxhost::Entry::DrvPowerHandler);
}

}  // namespace kdxsim
