// Every failure point of a representative session, failed one at a time.
//
// The session enables the device, creates device bitmaps, fills with an
// 8-bpp pattern brush through an indexed translation, shows a pointer,
// strokes a dashed path under 60 clip rectangles, fills a star and a path
// whose edge table must grow, stretches overlapping areas of the screen
// (through a temporary surface), copies 24 bpp to 8 bpp through a
// nearest-colour translation, sets palette entries, moves and hides the
// pointer, deletes the bitmaps and disables the device.
//
// A clean run counts the failure points: every allocation of the driver's
// heaps, every call of a core service that can fail, every engine callback
// that has a failure value. Then, for each point, the session runs in a
// child process with that one call failed, and must end with the failure
// its step gives for that call (or the step's clean result where the driver
// recovers), no sanitizer report or crash, the driver's heap blocks and
// reservations back to the start once it is unloaded, no misuse of the
// platform, and the screen (pointer hidden) equal to the clean run's when
// every drawing step gave its clean result (the pointer, hidden at the end,
// leaves no trace whether its shape was taken or not). The table of points
// and outcomes is printed.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform_control.h"

namespace {

using namespace kdxhost;

// The steps of the session, in order, and their results in a clean run.
enum Step {
    StepLoad,
    StepDisplayInit,
    StepEnableDriver,
    StepModes,
    StepEnablePDEV,
    StepEnableSurface,
    StepDeviceBitmap16,
    StepDeviceBitmap8,
    StepPatternFill,
    StepPointerShape,
    StepDashedStroke,
    StepStarFill,
    StepGrowingFill,
    StepOverlappingStretch,
    StepNearestColourBlit,
    StepSetPalette,
    StepPointerMoves,
    StepDeleteBitmaps,
    StepClose,
    stepCount
};
constexpr const char* stepNames[] = {
    "load",          "DisplayInit",     "DrvEnableDriver",      "DrvGetModes",          "DrvEnablePDEV",
    "DrvEnableSurface", "device bitmap 16", "device bitmap 8",   "pattern fill",         "pointer shape",
    "dashed stroke", "star fill",       "growing fill",         "overlapping stretch",  "nearest-colour blit",
    "DrvSetPalette", "pointer moves", "delete bitmaps",  "close",
};
static_assert(sizeof(stepNames) / sizeof(stepNames[0]) == stepCount, "one name per step");
// The steps without which the session cannot go on.
bool Essential(int step) { return step <= StepEnableSurface && step != StepDisplayInit; }

// What one run of the session ended with.
struct Outcome {
    int results[stepCount];  // 1 success, 0 failure, -1 not reached
    size_t liveAfter = 0, liveBefore = 0;
    size_t reservationsAfter = 0, reservationsBefore = 0;
    size_t misuses = 0;
    bool screenRead = false;
    uint32_t screenHash = 0;
};

const char* const services[] = {"RegOpenKeyExW", "RegQueryValueExW",         "VirtualAlloc", "VirtualCopy",
                                "VirtualFree",   "DisableThreadLibraryCalls"};
constexpr int serviceCount = 6;
// The callbacks whose result can say "failed".
const Callback failingCallbacks[] = {Callback::BRUSHOBJ_pvAllocRbrush, Callback::BRUSHOBJ_pvGetRbrush,
                                     Callback::PALOBJ_cGetColors,      Callback::XLATEOBJ_cGetPalette,
                                     Callback::EngCreateDeviceSurface, Callback::EngDeleteSurface,
                                     Callback::EngCreateDeviceBitmap,  Callback::EngCreatePalette};

uint64_t AllocationCalls() {
    return kdxplatform::CallCount("RuntimeHeapAlloc") + kdxplatform::CallCount("LocalAlloc") +
           kdxplatform::CallCount("LocalReAlloc");
}

uint32_t Hash(const uint8_t* bytes, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 16777619u;
    return h;
}

// Per step, the counts of every source after the step (clean run), so a
// point can be placed in its step.
struct Counts {
    uint64_t allocations;
    uint64_t services[serviceCount];
    uint64_t callbacks[callbackCount];
};

Counts CurrentCounts() {
    Counts c{};
    c.allocations = AllocationCalls();
    for (int i = 0; i < serviceCount; ++i) c.services[i] = kdxplatform::CallCount(services[i]);
    for (int i = 0; i < callbackCount; ++i) c.callbacks[i] = CallCount(static_cast<Callback>(i));
    return c;
}

// Runs the session; `arm` is called once the platform is set up and before
// the driver loads (it asks for the one failure). `after` receives the
// counts after each step.
Outcome RunSession(const std::function<void()>& arm, std::vector<Counts>* after) {
    Outcome o;
    for (int& r : o.results) r = -1;
    Display display;
    kdxplatform::ResetAll();
    ClearCallbackFailures();
    bool ok = display.SetUpPlatform();
    kdxplatform::ResetCallCounts();
    o.liveBefore = kdxplatform::LiveAllocations();
    o.reservationsBefore = kdxplatform::ReservationCount();
    arm();

    auto record = [&](Step step, bool result) {
        o.results[step] = result ? 1 : 0;
        if (after) after->push_back(CurrentCounts());
        return result;
    };
    ok = ok && record(StepLoad, display.Load() && display.Library().AttachResult() == 1);
    if (ok) record(StepDisplayInit, display.DisplayInit(display.Options().registryKey.c_str()) == 1);
    ok = ok && record(StepEnableDriver, display.EnableDriver() == 1);
    ok = ok && record(StepModes, display.QueryModes());
    ok = ok && record(StepEnablePDEV, display.EnablePDEV() != nullptr);
    ok = ok && record(StepEnableSurface, display.EnableSurface() != nullptr);
    if (ok) {
        SURFOBJ* screen = display.Screen();
        auto device16 = display.CreateDeviceBitmap(64, 48, BMF_16BPP);
        record(StepDeviceBitmap16, device16 != nullptr);
        auto device8 = display.CreateDeviceBitmap(33, 17, BMF_8BPP);
        record(StepDeviceBitmap8, device8 != nullptr);

        Bitmap pattern(8, 8, BMF_8BPP);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) pattern.Set(x, y, uint32_t((x * 37 + y * 11) & 0xFF));
        std::vector<ULONG> entries(256);
        for (size_t i = 0; i < entries.size(); ++i) entries[i] = ULONG(i * 0x010305);
        Translation indexed(PAL_INDEXED, entries, PAL_BITFIELDS, {0xF800, 0x07E0, 0x001F});
        Brush patternBrush(pattern, &indexed);
        RECTL fillRect{10, 10, 150, 110};
        POINTL origin{3, 5};
        record(StepPatternFill, display.DrvBitBlt(screen, nullptr, nullptr, nullptr, nullptr, &fillRect, nullptr,
                                                  nullptr, &patternBrush, &origin, 0xF0F0) == 1);

        Bitmap pointerMask(32, 64, BMF_1BPP);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 32; ++x) pointerMask.Set(x, y, uint32_t((x + y) % 3 == 0));
        record(StepPointerShape, display.DrvSetPointerShape(screen, &pointerMask, nullptr, nullptr, 2, 2, 60, 50,
                                                            nullptr, 0) == SPS_ACCEPT_NOEXCLUDE);

        std::vector<RECTL> strips;
        for (int i = 0; i < 60; ++i) strips.push_back(RECTL{i * 5, 0, i * 5 + 4, 240});
        ClipRegion sixty(strips);
        Path zigzag;
        zigzag.MoveToPixel(5, 20);
        for (int i = 1; i < 12; ++i) zigzag.LineTo(i * 26 * 16 + 7, (i % 2 ? 200 : 20) * 16 + 3);
        LineAttributes dashes(LA_STYLED, {6, 3});
        Brush black(0x0000);
        record(StepDashedStroke, display.DrvStrokePath(screen, &zigzag, &sixty, nullptr, &black, nullptr, &dashes,
                                                       R2_COPYPEN | (R2_COPYPEN << 8)) == 1);

        Path star;
        star.MoveToPixel(160, 100).LineToPixel(190, 190).LineToPixel(110, 135).LineToPixel(210, 135);
        star.LineToPixel(130, 190).Close();
        Brush gold(0xFEA0);
        record(StepStarFill, display.DrvFillPath(screen, &star, nullptr, &gold, nullptr,
                                                 R2_COPYPEN | (R2_COPYPEN << 8), 0) == 1);

        // More segments than the path's curve count announces: the edge
        // table starts small and grows.
        Path many;
        many.MoveToPixel(200, 120);
        for (int i = 0; i < 260; ++i) many.LineTo((200 + (i * 7) % 110) * 16 + i % 16, (120 + (i * 13) % 110) * 16);
        many.Close();
        many.Record()->cCurves = 4;
        Brush teal(0x0410);
        record(StepGrowingFill, display.DrvFillPath(screen, &many, nullptr, &teal, nullptr,
                                                    R2_COPYPEN | (R2_COPYPEN << 8), 0) == 1);

        RECTL stretchDest{20, 20, 120, 90};
        RECTL stretchSource{40, 30, 90, 70};
        record(StepOverlappingStretch,
               display.DrvAnyBlt(screen, screen, nullptr, nullptr, nullptr, nullptr, &stretchDest, &stretchSource,
                                 nullptr, nullptr, nullptr, 0xCCCC, 0, 0) == 1);

        Bitmap rgb(24, 16, BMF_24BPP);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) rgb.Set(x, y, uint32_t(x * 0x0A0B0C + y * 0x100704));
        Bitmap indexed8(24, 16, BMF_8BPP);
        std::vector<ULONG> palette(256);
        for (size_t i = 0; i < palette.size(); ++i) palette[i] = ULONG((i * 0x2F1D0B) & 0xFFFFFF);
        Translation nearest(PAL_RGB, {}, PAL_INDEXED, palette);
        RECTL copyRect{0, 0, 24, 16};
        POINTL at{0, 0};
        bool copied = display.DrvBitBlt(&indexed8, &rgb, nullptr, nullptr, &nearest, &copyRect, &at, nullptr,
                                        nullptr, nullptr, 0xCCCC) == 1;
        // The 8-bit result is shown on the screen, so the screen compares it.
        Translation grey(PAL_INDEXED, palette, PAL_BITFIELDS, {0xF800, 0x07E0, 0x001F});
        RECTL showRect{280, 200, 304, 216};
        copied = display.DrvBitBlt(screen, &indexed8, nullptr, nullptr, &grey, &showRect, &at, nullptr, nullptr,
                                   nullptr, 0xCCCC) == 1 &&
                 copied;
        record(StepNearestColourBlit, copied);

        Palette colours(palette);
        record(StepSetPalette, display.DrvSetPalette(&colours, 0, 16, 32) == TRUE);

        display.DrvMovePointer(screen, 100, 60, nullptr);
        display.DrvMovePointer(screen, -1, -1, nullptr);
        record(StepPointerMoves, true);
        o.screenRead = true;
        o.screenHash = Hash(display.FrameBuffer(), size_t{panelStride} * panelHeight);

        if (device16) display.DeleteDeviceBitmap(*device16);
        if (device8) display.DeleteDeviceBitmap(*device8);
        record(StepDeleteBitmaps, true);
    }
    const bool closed = display.Close();
    o.results[StepClose] = closed ? 1 : 0;
    if (after) after->push_back(CurrentCounts());
    o.liveAfter = kdxplatform::LiveAllocations();
    o.reservationsAfter = kdxplatform::ReservationCount();
    o.misuses = kdxplatform::MisuseCount();
    ClearCallbackFailures();
    kdxplatform::ClearFailures();
    return o;
}

// One failure point: what fails, and the step its call belongs to.
struct Point {
    std::string name;  // e.g. "allocation 7", "VirtualCopy 1", "EngCreatePalette 1"
    std::function<void()> arm;
    int step = -1;
    std::string kind;  // "allocation", a service or a callback name
    bool firstInStep = false;  // the first call of its kind within its step
};

// The step a call belongs to: the first whose count after it reaches n.
template <typename Get>
void PlaceInStep(Point& p, const std::vector<Counts>& after, const std::vector<int>& stepIds, uint64_t n, Get get) {
    for (size_t i = 0; i < after.size(); ++i) {
        if (get(after[i]) >= n) {
            p.step = stepIds[i];
            p.firstInStep = n == (i == 0 ? 0 : get(after[i - 1])) + 1;
            return;
        }
    }
    p.step = StepClose;
}

// What the step holding the failed call gives: its failure result, except
// where the driver or the subsystem recovers.
bool StepRecovers(const Point& p) {
    // DllMain succeeds whatever DisableThreadLibraryCalls says; a released
    // reservation that cannot be freed is the platform's to keep; the
    // driver does not look at EngDeleteSurface's result. (A translation
    // whose palette cannot be read fails its blit: it is not among these.)
    // A fill whose first edge block cannot be had allocates it again when it
    // adds its first edge.
    if (p.kind == "allocation" && p.firstInStep && (p.step == StepStarFill || p.step == StepGrowingFill))
        return true;
    return p.kind == "DisableThreadLibraryCalls" || p.kind == "VirtualFree" || p.kind == "EngDeleteSurface" ||
           p.step == StepPointerMoves || p.step == StepDeleteBitmaps || p.step == StepClose;
}

// A child process runs the session with the point's failure and sends its
// outcome back; a crash or sanitizer report is an outcome of its own.
struct ChildResult {
    bool exited = false;
    int status = 0;
    Outcome outcome{};
};

ChildResult RunInChild(const Point& p) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Outcome o = RunSession(p.arm, nullptr);
        const ssize_t written = write(fds[1], &o, sizeof o);
        _exit(written == static_cast<ssize_t>(sizeof o) ? 0 : 3);
    }
    close(fds[1]);
    ChildResult r;
    ssize_t got = 0;
    while (got < static_cast<ssize_t>(sizeof r.outcome)) {
        const ssize_t n = read(fds[0], reinterpret_cast<char*>(&r.outcome) + got, sizeof r.outcome - got);
        if (n <= 0) break;
        got += n;
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == static_cast<ssize_t>(sizeof r.outcome);
    r.status = status;
    return r;
}

TEST(FaultSweep, EveryFailurePointEndsWithItsResultAndLeavesNothingBehind) {
    // The clean run, with the counts after every step.
    std::vector<Counts> after;
    const Outcome clean = RunSession([] {}, &after);
    std::vector<int> stepIds;
    for (int s = 0; s < stepCount; ++s)
        if (clean.results[s] != -1) stepIds.push_back(s);
    ASSERT_EQ(after.size(), stepIds.size());
    for (int s = 0; s < stepCount; ++s) ASSERT_EQ(clean.results[s], 1) << "clean run: " << stepNames[s] << " failed";
    ASSERT_TRUE(clean.screenRead);
    const Counts total = after.back();

    std::vector<Point> points;
    for (uint64_t n = 1; n <= total.allocations; ++n) {
        Point p{"allocation " + std::to_string(n), [n] { kdxplatform::FailNthAllocation(int(n)); }, -1,
                "allocation"};
        PlaceInStep(p, after, stepIds, n, [](const Counts& c) { return c.allocations; });
        points.push_back(p);
    }
    for (int i = 0; i < serviceCount; ++i) {
        for (uint64_t n = 1; n <= total.services[i]; ++n) {
            const std::string name = services[i];
            Point p{name + " " + std::to_string(n), [name, n] { kdxplatform::FailNthCall(name, int(n)); }, -1, name};
            PlaceInStep(p, after, stepIds, n, [i](const Counts& c) { return c.services[i]; });
            points.push_back(p);
        }
    }
    for (Callback cb : failingCallbacks) {
        const int i = static_cast<int>(cb);
        for (uint64_t n = 1; n <= total.callbacks[i]; ++n) {
            Point p{std::string(CallbackName(cb)) + " " + std::to_string(n), [cb, n] { FailCallback(cb, int(n)); },
                    -1, CallbackName(cb)};
            PlaceInStep(p, after, stepIds, n, [i](const Counts& c) { return c.callbacks[i]; });
            points.push_back(p);
        }
    }
    ASSERT_GT(points.size(), 20u);

    std::ostringstream table;
    table << "failure point                    step                  outcome\n";
    int failures = 0;
    for (const Point& p : points) {
        const ChildResult r = RunInChild(p);
        std::string outcome;
        std::vector<std::string> wrong;
        if (!r.exited) {
            wrong.push_back("the session did not end normally (status " + std::to_string(r.status) + ")");
            outcome = "crashed";
        } else {
            const Outcome& o = r.outcome;
            const bool recovers = StepRecovers(p);
            for (int s = 0; s < stepCount; ++s) {
                int expected = clean.results[s];
                if (s == p.step && !recovers) expected = 0;
                if (!recovers && Essential(p.step) && s > p.step && s != StepClose) expected = -1;
                if (o.results[s] != expected)
                    wrong.push_back(std::string(stepNames[s]) + " gave " + std::to_string(o.results[s]) +
                                    ", expected " + std::to_string(expected));
            }
            if (o.liveAfter != o.liveBefore)
                wrong.push_back("live allocations " + std::to_string(o.liveAfter) + " after unloading, " +
                                std::to_string(o.liveBefore) + " before");
            if (o.reservationsAfter != o.reservationsBefore && p.kind != "VirtualFree")
                wrong.push_back("reservations " + std::to_string(o.reservationsAfter) + " after unloading");
            if (o.misuses != 0) wrong.push_back(std::to_string(o.misuses) + " platform misuses");
            // The pointer is hidden at the end, so whether its shape was
            // taken or not, the screen must be the clean run's whenever
            // every drawing step gave its clean result.
            bool drawingClean = true;
            for (int s = 0; s < stepCount; ++s)
                drawingClean = drawingClean && (s == StepPointerShape || o.results[s] == clean.results[s]);
            if (drawingClean && o.screenHash != clean.screenHash)
                wrong.push_back("the drawing steps succeeded but the screen differs from the clean run's");
            outcome = recovers ? "recovered" : std::string(stepNames[p.step]) + " failed";
        }
        if (!wrong.empty()) {
            ++failures;
            for (const std::string& w : wrong) ADD_FAILURE() << p.name << " (in " << stepNames[p.step] << "): " << w;
            outcome += " -- WRONG";
        }
        char line[160];
        std::snprintf(line, sizeof line, "%-32s %-21s %s\n", p.name.c_str(), p.step >= 0 ? stepNames[p.step] : "?",
                      outcome.c_str());
        table << line;
    }
    std::printf("%s%zu failure points, %d with a wrong outcome\n", table.str().c_str(), points.size(), failures);
}

}  // namespace
