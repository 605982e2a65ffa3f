// registry, font and print.
#include "tools/kdx-sim/command_handlers.h"
#include "tools/kdx-sim/font_locator.h"
#include "tools/kdx-sim/session.h"

namespace kdxsim {

// Nothing reaches the registry yet; the session holds the value until the display starts. Of
// number and text, the one that does not apply is passed as 0 or empty.
Outcome RunRegistry(Session& session, const Command& command) {
    const Value& data = command.Get("data");
    session.AddRegistryValue(Widen(command.Text("key")), Widen(command.Text("value-name")), data.isString,
                             data.isString ? 0 : data.Uint(), data.isString ? Widen(data.text) : std::u16string());
    return Ok();
}

// The font is located first, so a failed lookup leaves the previous font set. The session stores
// the name, not the file found.
Outcome RunFont(Session& session, const Command& command) {
    FontFile file;
    std::string error;
    if (!LocateFont(command.Text("font"), file, error)) return FileFailure(command, error);
    session.SetFont(command.Text("font"));
    return Ok();
}

Outcome RunPrint(Session& session, const Command& command) {
    session.Out() << command.Text("message") << '\n';
    return Ok();
}

}  // namespace kdxsim
