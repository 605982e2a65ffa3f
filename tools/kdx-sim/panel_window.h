// kdx-sim --window: the panel in a window of its own (SDL2), scaled by a
// whole factor. It is repainted after every command once the display runs,
// with an optional pause after each, and stays open when the script has run
// until it is closed. Mouse moves over it go to the driver as the graphics
// subsystem would send them, DrvMovePointer with the position of the
// pointer's hot spot, once the script has given the pointer a shape.
//
// The window only reads the panel; what the driver draws is the same with
// it as without it, as long as the mouse is not moved over it.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "tools/kdx-sim/script.h"
#include "tools/kdx-sim/session.h"

namespace kdxsim {

class PanelWindow {
public:
    // Null with a message when no window can be shown (no display).
    static std::unique_ptr<PanelWindow> Open(const RunOptions& options, std::string& error);
    ~PanelWindow();
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    // After each command: repaints, handles the mouse, pauses for the
    // delay. False once the window was closed: the run ends.
    bool AfterCommand(Session& session, const Command& command);
    // When the script has run: shows the panel until the window is closed.
    void UntilClosed(Session& session, std::ostream& out);

private:
    struct Sdl;
    explicit PanelWindow(std::unique_ptr<Sdl> sdl, const RunOptions& options);
    void Repaint(Session& session);
    // Handles what happened in the window for up to `milliseconds` (0: what
    // is pending); false once the window was closed.
    bool HandleEvents(Session& session, int milliseconds);

    std::unique_ptr<Sdl> sdl_;
    int scale_ = 1;
    int delayMs_ = 0;
    bool pointerShaped_ = false;
};

}  // namespace kdxsim
