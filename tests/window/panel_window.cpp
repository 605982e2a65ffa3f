// kdx-sim --window on a virtual X display of its own (Xvfb): the window shows
// exactly the panel a snapshot of the same run holds, a mouse move made
// through XTest (xdotool) moves the drawn pointer, closing the window,
// Escape, q, SIGINT and SIGTERM end the run with status 0, the window changes
// no snapshot, nothing but kdx-sim's own messages reaches its output, and
// without a display --window fails with status 2 and one line that says why.
// The headless recipe of docs/kdx-sim.md runs as written there (xvfb-run).
// Screenshots are taken with xwd.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/image_compare.h"
#include "tools/kdx-sim/png_loader.h"
#include "tools/kdx-sim/surface_image.h"

// Last: Xlib's macros (None, True, Status...) would clash with GoogleTest's names.
#include <X11/Xlib.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream s;
    s << file.rdbuf();
    return s.str();
}

// A program started in the background with its output in files.
struct Child {
    pid_t pid = -1;
    ~Child() { Stop(); }
    bool Start(const std::vector<std::string>& words, const fs::path& out, const fs::path& err) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<char*> argv;
        for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed) pid = -1;
        return !failed;
    }
    // The exit status, -1 when it did not end within the time.
    int Wait(std::chrono::milliseconds limit) {
        const auto end = Clock::now() + limit;
        while (pid > 0) {
            int raw = 0;
            if (waitpid(pid, &raw, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            }
            if (Clock::now() > end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    void Stop() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

// An X server of the test's own, on the first free display number.
class VirtualDisplay {
public:
    // Ended with SIGTERM, the server removes its lock file and socket; a
    // killed one leaves them behind, and servers that start at the same time
    // beside other tests may then race to take the stale lock over.
    ~VirtualDisplay() {
        if (server_.pid <= 0) return;
        kill(server_.pid, SIGTERM);
        if (server_.Wait(std::chrono::seconds(5)) < 0) server_.Stop();
    }
    bool Start(std::string& error) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                              nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int failed = posix_spawnp(&server_.pid, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c;
        while (!failed && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (failed || number.empty()) {
            error = "Xvfb did not start (is the xvfb package installed?)";
            server_.pid = failed ? -1 : server_.pid;
            return false;
        }
        name_ = ":" + number;
        return true;
    }
    const std::string& Name() const { return name_; }

private:
    Child server_;
    std::string name_;
};

kdxhost::RgbImage LoadRgb(const fs::path& file) {
    kdxsim::RgbaImage image;
    std::string error;
    EXPECT_TRUE(kdxsim::LoadPng(file.string(), image, error)) << error;
    return kdxsim::RgbOf(image);
}

uint32_t BigEndian32(const std::string& data, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(data[at + i]);
    return v;
}

// A TrueColor screenshot in X's window dump format (xwd): a header of 32-bit
// big-endian fields, the window's name, the colour map, then the rows.
bool ReadXwd(const fs::path& file, kdxhost::RgbImage& image, std::string& error) {
    const std::string data = ReadAll(file);
    if (data.size() < 100) {
        error = "no window dump in " + file.string();
        return false;
    }
    auto field = [&](int index) { return BigEndian32(data, static_cast<size_t>(index) * 4); };
    const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
    const uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const uint32_t masks[3] = {field(14), field(15), field(16)};
    const uint32_t colours = field(19);
    const size_t start = headerSize + static_cast<size_t>(colours) * 12;
    if (format != 2 /* ZPixmap */ || bitsPerPixel != 32 || masks[0] != 0xFF0000 || masks[1] != 0xFF00 ||
        masks[2] != 0xFF || data.size() < start + static_cast<size_t>(bytesPerLine) * height) {
        error = "unexpected window dump layout in " + file.string();
        return false;
    }
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = start + static_cast<size_t>(y) * bytesPerLine + static_cast<size_t>(x) * 4;
            uint32_t v = 0;
            for (size_t i = 0; i < 4; ++i) {
                const uint32_t byte = static_cast<uint8_t>(data[at + i]);
                v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            image.pixels[static_cast<size_t>(y) * width + x] = v & 0xFFFFFF;
        }
    return true;
}

// The top-left width x height of an image.
kdxhost::RgbImage Crop(const kdxhost::RgbImage& image, int width, int height) {
    kdxhost::RgbImage part{width, height, {}};
    for (int y = 0; y < height && y < image.height; ++y)
        for (int x = 0; x < width && x < image.width; ++x) part.pixels.push_back(image.At(x, y));
    return part;
}

class PanelWindow : public ::testing::Test {
protected:
    void SetUp() override {
        work = fs::path(TestOutputDirectory()) / "window" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work);
        std::string error;
        ASSERT_TRUE(display.Start(error)) << error;
        setenv("DISPLAY", display.Name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("KDX_DRIVER");
        // SDL's Wayland attempt would complain of this on the standard error;
        // kdx-sim must keep such notes out of its output.
        unsetenv("XDG_RUNTIME_DIR");
        // In the sanitizer build: the display libraries SDL loads (D-Bus, X)
        // keep allocations until the process ends that no SDL call frees, so
        // the programs run here leave leak checking to the runs without a
        // window, which draw the same.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", ((asan ? std::string(asan) + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
        // Keep the X pointer off the window until a test moves it.
        ASSERT_EQ(Shell("xdotool mousemove 1000 700"), 0);
    }

    int Shell(const std::string& command) {
        const int raw = std::system(("{ " + command + "; } >> '" + (work / "shell.txt").string() + "' 2>&1").c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // Starts kdx-sim --window on the demo, output to `folder`; waits until
    // the script has run and returns the window's id.
    std::string StartWindow(const std::vector<std::string>& options) {
        std::vector<std::string> words{KDX_SIM_BINARY, "--window", "-o", (work / "window").string()};
        words.insert(words.end(), options.begin(), options.end());
        EXPECT_TRUE(sim.Start(words, work / "out.txt", work / "err.txt"));
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (ReadAll(work / "out.txt").find("kdx-sim: the script has run;") == std::string::npos) {
            if (Clock::now() > end || sim.Wait(std::chrono::milliseconds(0)) != -1) {
                ADD_FAILURE() << "kdx-sim --window did not finish its script:\n" << ReadAll(work / "err.txt");
                return "";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::string id;
        if (FILE* search = popen("xdotool search --name '^kdx-sim$' 2>/dev/null", "r")) {
            char line[64] = {};
            if (fgets(line, sizeof line, search)) id = line;
            pclose(search);
        }
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        return id;
    }

    bool Screenshot(const std::string& id, kdxhost::RgbImage& image) {
        const fs::path file = work / "window.xwd";
        if (Shell("xwd -silent -id " + id + " -out '" + file.string() + "'") != 0) return false;
        std::string error;
        const bool read = ReadXwd(file, image, error);
        EXPECT_TRUE(read) << error;
        return read;
    }

    // Screenshots until the window's panel area shows `expected` (a repaint
    // may still be on its way), at most a few seconds.
    ::testing::AssertionResult WindowShows(const std::string& id, const kdxhost::RgbImage& expected,
                                           const std::string& name) {
        kdxhost::RgbImage panel;
        const auto end = Clock::now() + std::chrono::seconds(5);
        do {
            kdxhost::RgbImage shot;
            if (!Screenshot(id, shot)) return ::testing::AssertionFailure() << "no screenshot of window " << id;
            panel = Crop(shot, expected.width, expected.height);
            if (panel.pixels == expected.pixels) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        } while (Clock::now() < end);
        return ImagesEqual(expected, panel, name);
    }

    // Closes the window as a window manager does: WM_DELETE_WINDOW.
    void CloseWindow(const std::string& id) {
        Display* x = XOpenDisplay(display.Name().c_str());
        ASSERT_NE(x, nullptr);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = static_cast<Window>(std::stoul(id));
        event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
        XFlush(x);
        XCloseDisplay(x);
    }

    // kdx-sim without a window: the demo, then `extra` script lines.
    kdxhost::RgbImage PanelWithoutWindow(const std::string& extra) {
        const fs::path folder = work / "plain";
        fs::create_directories(folder);
        const std::string script = (folder / "scene.kdx").string();
        EXPECT_EQ(Shell("'" + std::string(KDX_SIM_BINARY) + "' --print-demo > '" + script + "'"), 0);
        std::ofstream(script, std::ios::app) << extra;
        EXPECT_EQ(Shell("'" + std::string(KDX_SIM_BINARY) + "' -o '" + folder.string() + "' '" + script + "'"), 0);
        return LoadRgb(folder / "panel.png");
    }

    fs::path work;
    VirtualDisplay display;
    Child sim;
};

TEST_F(PanelWindow, ShowsThePanelOfTheSnapshotAndClosingEndsTheRunWithStatusZero) {
    const std::string id = StartWindow({});
    ASSERT_FALSE(id.empty()) << ReadAll(work / "shell.txt");
    const kdxhost::RgbImage snapshot = LoadRgb(work / "window" / "panel.png");
    ASSERT_EQ(snapshot.width, 320);
    EXPECT_TRUE(WindowShows(id, snapshot, "window_demo"));
    CloseWindow(id);
    EXPECT_EQ(sim.Wait(std::chrono::seconds(10)), 0) << ReadAll(work / "err.txt");
    EXPECT_EQ(ReadAll(work / "err.txt"), "");
    EXPECT_EQ(ReadAll(work / "out.txt"), "kdx-sim: wrote " + (work / "window" / "panel.png").string() +
                                             " (320 x 240)\n"
                                             "kdx-sim: the script has run; close the window (or press Escape or q) "
                                             "to end\n");
}

// Escape and q close the window; SIGINT and SIGTERM end the run as closing
// does: status 0, nothing on the standard error.
TEST_F(PanelWindow, EscapeQAndTheSignalsEndTheRunAsClosingDoes) {
    const struct {
        const char* name;
        const char* key;  // or the signal below
        int signal;
    } endings[] = {{"Escape", "Escape", 0}, {"q", "q", 0}, {"SIGINT", nullptr, SIGINT}, {"SIGTERM", nullptr, SIGTERM}};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        const std::string id = StartWindow({});
        ASSERT_FALSE(id.empty()) << ReadAll(work / "shell.txt");
        // The press alone: the window closes on it, before a release could
        // reach it.
        if (ending.key) ASSERT_EQ(Shell("xdotool keydown --window " + id + " " + ending.key), 0);
        else ASSERT_EQ(kill(sim.pid, ending.signal), 0);
        EXPECT_EQ(sim.Wait(std::chrono::seconds(10)), 0) << ReadAll(work / "err.txt");
        EXPECT_EQ(ReadAll(work / "err.txt"), "");
        sim.Stop();
    }
}

// Other keys leave the window open.
TEST_F(PanelWindow, OtherKeysLeaveItOpen) {
    const std::string id = StartWindow({});
    ASSERT_FALSE(id.empty()) << ReadAll(work / "shell.txt");
    ASSERT_EQ(Shell("xdotool key --window " + id + " a space Return"), 0);
    EXPECT_EQ(sim.Wait(std::chrono::milliseconds(1500)), -1) << "the window closed";
    CloseWindow(id);
    EXPECT_EQ(sim.Wait(std::chrono::seconds(10)), 0);
}

// A signal while the script runs ends the run there: the demo's last line,
// its snapshot, is never reached, and the status is still 0.
TEST_F(PanelWindow, ASignalWhileTheScriptRunsEndsTheRunThere) {
    ASSERT_TRUE(sim.Start({KDX_SIM_BINARY, "--window", "--delay", "100", "-o", (work / "window").string()},
                          work / "out.txt", work / "err.txt"));
    // Once the window is there, the script is running (at 100 ms a line, the
    // demo takes half a minute).
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Shell("xdotool search --name '^kdx-sim$'") != 0 && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(kill(sim.pid, SIGTERM), 0);
    EXPECT_EQ(sim.Wait(std::chrono::seconds(5)), 0) << ReadAll(work / "err.txt");
    EXPECT_EQ(ReadAll(work / "err.txt"), "");
    EXPECT_FALSE(fs::exists(work / "window" / "panel.png")) << "the script went on to its end";
}

TEST_F(PanelWindow, LeavesTheSnapshotsAsTheyAreWithoutIt) {
    const std::string id = StartWindow({});
    ASSERT_FALSE(id.empty()) << ReadAll(work / "shell.txt");
    EXPECT_TRUE(ImagesEqual(PanelWithoutWindow(""), LoadRgb(work / "window" / "panel.png"), "window_same_snapshot"));
    CloseWindow(id);
    EXPECT_EQ(sim.Wait(std::chrono::seconds(10)), 0);
}

TEST_F(PanelWindow, MouseMovesTheDrawnPointerThroughDrvMovePointer) {
    const std::string id = StartWindow({});
    ASSERT_FALSE(id.empty()) << ReadAll(work / "shell.txt");
    // XTest moves the X pointer to (200, 150) in the window; the driver's
    // pointer must end up where move-pointer 200 150 puts it.
    const kdxhost::RgbImage moved = PanelWithoutWindow("move-pointer 200 150\nsnapshot screen panel.png\n");
    ASSERT_TRUE(moved.pixels != LoadRgb(work / "window" / "panel.png").pixels) << "the move must show";
    ASSERT_EQ(Shell("xdotool mousemove --window " + id + " 200 150"), 0);
    EXPECT_TRUE(WindowShows(id, moved, "window_pointer_moved"));
    CloseWindow(id);
    EXPECT_EQ(sim.Wait(std::chrono::seconds(10)), 0);
}

TEST_F(PanelWindow, ScalesThePanelByTheFactor) {
    const std::string id = StartWindow({"--scale", "2"});
    ASSERT_FALSE(id.empty()) << ReadAll(work / "shell.txt");
    EXPECT_TRUE(WindowShows(id, kdxsim::Scaled(LoadRgb(work / "window" / "panel.png"), 2), "window_scale_2"));
    CloseWindow(id);
    EXPECT_EQ(sim.Wait(std::chrono::seconds(10)), 0);
}

TEST(PanelWindowWithoutDisplay, FailsWithStatusTwoAndSaysWhy) {
    const fs::path work = fs::path(TestOutputDirectory()) / "window" / "no-display";
    fs::create_directories(work);
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR '" +
                                std::string(KDX_SIM_BINARY) + "' --window -o '" + work.string() + "' 2> '" +
                                (work / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    // kdx-sim's own line only: nothing of SDL's.
    EXPECT_EQ(ReadAll(work / "err.txt"),
              "kdx-sim: --window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set\n");
    EXPECT_FALSE(fs::exists(work / "panel.png")) << "nothing runs without the window";
}

// A display that is named but cannot be opened is named in the one line.
TEST(PanelWindowWithoutDisplay, NamesTheDisplayThatCannotBeOpened) {
    const fs::path work = fs::path(TestOutputDirectory()) / "window" / "bad-display";
    fs::create_directories(work);
    // In the sanitizer build: D-Bus, which SDL starts while it looks for a
    // display, keeps an allocation no SDL call frees (as in the fixture).
    const std::string noLeakCheck = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";
    // An X display number no server uses: its socket does not exist.
    int number = 8000;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    const std::string command = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR " + noLeakCheck + "DISPLAY=:" +
                                std::to_string(number) + " '" + std::string(KDX_SIM_BINARY) + "' --window -o '" +
                                work.string() + "' 2> '" + (work / "err.txt").string() + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    const std::string err = ReadAll(work / "err.txt");
    const std::string start = "kdx-sim: --window needs a display, and none could be opened (DISPLAY=:" +
                              std::to_string(number) + "): ";
    EXPECT_EQ(err.rfind(start, 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;

    // With a Wayland display named too, the Wayland library complains on the
    // standard error (of XDG_RUNTIME_DIR): its words are quoted in the one
    // line, not printed beside it.
    const std::string both = "env -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR " + noLeakCheck + "WAYLAND_DISPLAY=kdx-none DISPLAY=:" +
                             std::to_string(number) + " '" + std::string(KDX_SIM_BINARY) + "' --window -o '" +
                             work.string() + "' 2> '" + (work / "err-both.txt").string() + "'";
    const int bothRaw = std::system(both.c_str());
    ASSERT_TRUE(WIFEXITED(bothRaw));
    EXPECT_EQ(WEXITSTATUS(bothRaw), 2);
    const std::string bothErr = ReadAll(work / "err-both.txt");
    EXPECT_EQ(bothErr.rfind("kdx-sim: --window needs a display, and none could be opened (DISPLAY=:" +
                                std::to_string(number) + ", WAYLAND_DISPLAY=kdx-none): ",
                            0),
              0u)
        << bothErr;
    EXPECT_NE(bothErr.find(" (the display library said: "), std::string::npos) << bothErr;
    EXPECT_EQ(bothErr.find('\n'), bothErr.size() - 1) << "one line: " << bothErr;
}

// The block of shell lines that follows `heading` in docs/kdx-sim.md.
std::string DocumentedRecipe(const std::string& heading) {
    const std::string docs = ReadAll(fs::path(KDX_SOURCE_DIR) / "docs" / "kdx-sim.md");
    const size_t at = docs.find("\n" + heading + "\n");
    if (at == std::string::npos) return "";
    const size_t start = docs.find("```sh\n", at);
    const size_t end = docs.find("```\n", start + 6);
    if (start == std::string::npos || end == std::string::npos) return "";
    return docs.substr(start + 6, end - start - 6);
}

// The headless recipe, exactly as docs/kdx-sim.md gives it, with this
// build's kdx-sim first on the PATH: it ends with kdx-sim's status 0 and a
// screenshot whose panel is the demo's snapshot.
TEST(HeadlessRecipe, RunsAsDocumented) {
    const std::string recipe = DocumentedRecipe("### Without a display: a virtual one");
    ASSERT_NE(recipe.find("xvfb-run"), std::string::npos) << "no recipe found in docs/kdx-sim.md";
    const fs::path work = fs::path(TestOutputDirectory()) / "window" / "headless-recipe";
    fs::remove_all(work);
    fs::create_directories(work);
    fs::create_directory_symlink(fs::path(KDX_SOURCE_DIR) / "examples", work / "examples");
    std::ofstream(work / "recipe.sh") << recipe;
    const std::string path = fs::path(KDX_SIM_BINARY).parent_path().string() + ":" + std::getenv("PATH");
    const std::string command = "cd '" + work.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "
                                "ASAN_OPTIONS=detect_leaks=0 PATH='" + path + "' timeout 120 sh recipe.sh > shell.txt 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << ReadAll(work / "shell.txt");
    EXPECT_EQ(ReadAll(work / "shell.txt"), "") << "the recipe prints nothing of its own";
    kdxhost::RgbImage shot;
    std::string error;
    ASSERT_TRUE(ReadXwd(work / "out" / "window.xwd", shot, error)) << error;
    const kdxhost::RgbImage panel = LoadRgb(work / "out" / "panel.png");
    ASSERT_EQ(panel.width, 320);
    EXPECT_TRUE(ImagesEqual(panel, Crop(shot, panel.width, panel.height), "window_headless_recipe"));
}

}  // namespace
