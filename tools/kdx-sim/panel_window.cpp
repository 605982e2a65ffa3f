#include "tools/kdx-sim/panel_window.h"

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/display.h"
#include "tools/kdx-sim/command_set.h"
#include "tools/kdx-sim/surface_image.h"

namespace kdxsim {

namespace {

// Set by SIGINT and SIGTERM while the window is open: the run ends as when
// the window is closed.
volatile std::sig_atomic_t endRequested = 0;

extern "C" void RequestEnd(int) { endRequested = 1; }

// The longest wait for window events before the request to end is looked
// at again.
constexpr int eventWaitSliceMs = 50;

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// What SDL and the display libraries beneath it print on the standard error
// while a window is opened ("XDG_RUNTIME_DIR is invalid or not set", X's
// authorisation notes) is theirs, not kdx-sim's: it goes to a temporary file
// instead, and kdx-sim's own message quotes it when the window cannot be
// opened.
class CapturedStandardError {
public:
    CapturedStandardError() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = file_ ? dup(STDERR_FILENO) : -1;
        if (saved_ >= 0) dup2(fileno(file_), STDERR_FILENO);
    }
    ~CapturedStandardError() { Release(); }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    // The standard error back; what was written meanwhile, its lines
    // joined by "; ".
    std::string Release() {
        std::string text;
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
            std::rewind(file_);
            char buffer[256];
            size_t n;
            std::string raw;
            while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0 && raw.size() < 4096) raw.append(buffer, n);
            size_t start = 0;
            while (start < raw.size()) {
                size_t end = raw.find('\n', start);
                if (end == std::string::npos) end = raw.size();
                std::string line = raw.substr(start, end - start);
                while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
                if (!line.empty()) text += (text.empty() ? "" : "; ") + line;
                start = end + 1;
            }
        }
        if (file_) std::fclose(file_);
        file_ = nullptr;
        return text;
    }

private:
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

}  // namespace

struct PanelWindow::Sdl {
    SDL_Window* window = nullptr;
    bool signalsTaken = false;  // SIGINT and SIGTERM end the run; put back as they were at the end
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
    ~Sdl() {
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        if (signalsTaken) {
            sigaction(SIGINT, &previousInterrupt, nullptr);
            sigaction(SIGTERM, &previousTerminate, nullptr);
        }
    }
};

std::unique_ptr<PanelWindow> PanelWindow::Open(const RunOptions& options, std::string& error) {
    // A real display only: SDL would otherwise fall back to drawing off the
    // screen, and the window would silently show nothing. Only the systems
    // the environment leads to are tried, so that a missing one says nothing.
    const std::string x11 = Environment("DISPLAY"), wayland = Environment("WAYLAND_DISPLAY");
    if (Environment("SDL_VIDEODRIVER").empty()) {
        if (x11.empty() && wayland.empty()) {
            error = "--window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set";
            return nullptr;
        }
        const std::string drivers = x11.empty() ? "wayland" : wayland.empty() ? "x11" : "x11,wayland";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    // kdx-sim ends the run itself on SIGINT and SIGTERM (below).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    auto sdl = std::make_unique<Sdl>();
    CapturedStandardError notes;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const std::string reason = SDL_GetError();
        const std::string said = notes.Release();
        std::string where;
        if (!x11.empty()) where += "DISPLAY=" + x11;
        if (!wayland.empty()) where += (where.empty() ? "" : ", ") + std::string("WAYLAND_DISPLAY=") + wayland;
        error = "--window needs a display, and none could be opened" + (where.empty() ? "" : " (" + where + ")") +
                ": " + reason + (said.empty() ? "" : " (the display library said: " + said + ")");
        return nullptr;
    }
    const int scale = options.windowScale;
    sdl->window = SDL_CreateWindow("kdx-sim", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   kdxhost::panelWidth * scale, kdxhost::panelHeight * scale, SDL_WINDOW_SHOWN);
    if (!sdl->window) {
        const std::string reason = SDL_GetError();
        const std::string said = notes.Release();
        error = "--window: cannot open a window (" + reason + ")" +
                (said.empty() ? "" : " (the display library said: " + said + ")");
        return nullptr;
    }
    notes.Release();
    // SIGINT (Ctrl-C) and SIGTERM end the run as closing the window does; a
    // signal the caller ignores (a background job's SIGINT) stays ignored.
    endRequested = 0;
    struct sigaction request {};
    request.sa_handler = RequestEnd;
    sigemptyset(&request.sa_mask);
    for (auto [signal, previous] : {std::pair{SIGINT, &sdl->previousInterrupt}, std::pair{SIGTERM, &sdl->previousTerminate}}) {
        sigaction(signal, nullptr, previous);
        if (previous->sa_handler != SIG_IGN) sigaction(signal, &request, nullptr);
    }
    sdl->signalsTaken = true;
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
        if (endRequested) return false;
        SDL_Event event;
        const int left = static_cast<int>(until - SDL_GetTicks());
        const bool got = milliseconds > 0 && left > 0
                             ? SDL_WaitEventTimeout(&event, left < eventWaitSliceMs ? left : eventWaitSliceMs) != 0
                             : SDL_PollEvent(&event) != 0;
        if (!got) {
            if (milliseconds > 0 && static_cast<int>(until - SDL_GetTicks()) > 0) continue;
            return !endRequested;
        }
        if (event.type == SDL_QUIT ||
            (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            return false;
        // Escape and q close the window, as in other viewers.
        if (event.type == SDL_KEYDOWN && (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_q))
            return false;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) Repaint(session);
        if (event.type == SDL_MOUSEMOTION && pointerShaped_ && session.DisplayStarted()) {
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
    out << "kdx-sim: the script has run; close the window (or press Escape or q) to end" << std::endl;
    while (HandleEvents(session, 1000)) {
    }
}

}  // namespace kdxsim
