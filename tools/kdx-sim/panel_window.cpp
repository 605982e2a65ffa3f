/*
 * Shows the simulated panel in an SDL window and turns mouse motion over it into driver calls.
 * Open brings up SDL and the window; after that AfterCommand serves each command and UntilClosed
 * the time after the script, both repainting first and then going through HandleEvents. A false
 * from HandleEvents means the window was closed and is passed up to end the run. Repaint reads the
 * session's screen surface afresh at each call, so no picture is kept here between calls.
 */
#include "tools/kdx-sim/panel_window.h"

#include <SDL.h>

#include <vector>

#include "host/display.h"
#include "tools/kdx-sim/command_set.h"
#include "tools/kdx-sim/surface_image.h"

namespace kdxsim {

// Owns both the window and SDL's running state. The window has to be destroyed before SDL_Quit
// shuts the video system down, hence the order in the destructor.
struct PanelWindow::Sdl {
    SDL_Window* window = nullptr;
    ~Sdl() {
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

std::unique_ptr<PanelWindow> PanelWindow::Open(const RunOptions& options, std::string& error) {
    // A real display only: SDL would otherwise fall back to drawing off
    // the screen, and the window would silently show nothing.
    if (!SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("--window needs a display (DISPLAY or WAYLAND_DISPLAY) and none could be opened: ") +
                SDL_GetError();
        return nullptr;
    }
    // Made only once SDL has started, so every return from here on shuts SDL down through it. The
    // failure below copies SDL_GetError's text into error before that happens.
    auto sdl = std::make_unique<Sdl>();
    const int scale = options.windowScale;
    sdl->window = SDL_CreateWindow("kdx-sim", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   kdxhost::panelWidth * scale, kdxhost::panelHeight * scale, SDL_WINDOW_SHOWN);
    if (!sdl->window) {
        error = std::string("--window: cannot open a window (") + SDL_GetError() + ")";
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    auto window = std::unique_ptr<PanelWindow>(new PanelWindow(std::move(sdl), options));
    return window;
}

PanelWindow::PanelWindow(std::unique_ptr<Sdl> sdl, const RunOptions& options)
    : sdl_(std::move(sdl)), scale_(options.windowScale), delayMs_(options.delayMs) {}

// Defined here because the header only declares Sdl, and unique_ptr needs the complete type to
// delete it.
PanelWindow::~PanelWindow() = default;

void PanelWindow::Repaint(Session& session) {
    // SDL owns this surface and may replace it when the window changes, so it is fetched at each
    // repaint and not freed.
    SDL_Surface* target = SDL_GetWindowSurface(sdl_->window);
    if (!target) return;
    if (!session.DisplayStarted()) {
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        SDL_UpdateWindowSurface(sdl_->window);
        return;
    }
    // The colours a snapshot of the screen has, pixel for pixel.
    const RECTL whole{0, 0, kdxhost::panelWidth, kdxhost::panelHeight};
    kdxhost::RgbImage image = Scaled(ImageOfSurface(session.Surface("screen"), whole, nullptr), scale_);
    // The panel surface borrows the pixels of image instead of copying them, so image must outlive
    // it. Rows are packed: four bytes per pixel, no padding.
    SDL_Surface* panel = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                            image.width * 4, SDL_PIXELFORMAT_RGB888);
    if (!panel) return;
    SDL_BlitSurface(panel, nullptr, target, nullptr);
    SDL_FreeSurface(panel);
    SDL_UpdateWindowSurface(sdl_->window);
}

bool PanelWindow::HandleEvents(Session& session, int milliseconds) {
    const Uint32 until = SDL_GetTicks() + static_cast<Uint32>(milliseconds > 0 ? milliseconds : 0);
    for (;;) {
        SDL_Event event;
        // The signed difference stays right when the tick counter wraps: with until at 5 and the
        // clock 10 ticks before the wrap, 15 are left. Once the time is up, the poll below still
        // drains events that are already queued.
        const int left = static_cast<int>(until - SDL_GetTicks());
        const bool got = milliseconds > 0 && left > 0 ? SDL_WaitEventTimeout(&event, left) != 0
                                                        : SDL_PollEvent(&event) != 0;
        if (!got) {
            if (milliseconds > 0 && static_cast<int>(until - SDL_GetTicks()) > 0) continue;
            return true;
        }
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            return false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) Repaint(session);
        if (event.type == SDL_MOUSEMOTION && pointerShaped_ && session.DisplayStarted()) {
            // Window pixels become panel pixels: at scale 3, window x 100 is panel x 33.
            const int x = event.motion.x / scale_;
            const int y = event.motion.y / scale_;
            if (x >= 0 && y >= 0 && x < kdxhost::panelWidth && y < kdxhost::panelHeight) {
                kdxhost::Display& d = session.Display();
                d.DrvMovePointer(d.Screen(), x, y, nullptr);
                Repaint(session);
            }
        }
    }
}

bool PanelWindow::AfterCommand(Session& session, const Command& command) {
    if (std::string(command.definition->name) == "pointer") pointerShaped_ = true;
    Repaint(session);
    return HandleEvents(session, delayMs_);
}

void PanelWindow::UntilClosed(Session& session, std::ostream& out) {
    Repaint(session);
    out << "kdx-sim: the script has run; close the window to end" << std::endl;
    // True only means that the second has passed without a close, so waiting starts again.
    while (HandleEvents(session, 1000)) {
    }
}

}  // namespace kdxsim
