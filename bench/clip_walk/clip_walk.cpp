// Times one path fill or one path stroke of a zig-zag across the screen under
// a square grid of clip rectangles, called through the host as the graphics
// subsystem would call the driver, to show how the time grows with the
// path's points and the clip's rectangles.
//
//   kdx-clip-walk fill|stroke POINTS GRID
//
// The zig-zag runs from the left edge of the screen to the right, its points
// alternately near the top and near the bottom, so every segment crosses
// nearly every row. GRID x GRID rectangles tile the screen, listed band by
// band from the top, left to right within a band, as the subsystem's regions
// are; GRID 0 draws without a clip. Prints the seconds the call took (on the
// clock and of the process's processor time, which other work on a busy
// machine disturbs less) and a hash of the screen afterwards, so that two
// builds can be compared.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "host/host.h"

namespace {

using namespace kdxhost;

constexpr MIX copyPen = R2_COPYPEN | (R2_COPYPEN << 8);

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

uint32_t Hash(const uint8_t* bytes, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 16777619u;
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    const bool fill = argc == 4 && std::strcmp(argv[1], "fill") == 0;
    const bool stroke = argc == 4 && std::strcmp(argv[1], "stroke") == 0;
    const long points = argc == 4 ? std::strtol(argv[2], nullptr, 10) : 0;
    const long grid = argc == 4 ? std::strtol(argv[3], nullptr, 10) : -1;
    if ((!fill && !stroke) || points < 2 || grid < 0 || grid > panelHeight) {
        std::fprintf(stderr, "usage: kdx-clip-walk fill|stroke POINTS GRID  (POINTS >= 2, GRID 0 to %d)\n",
                     panelHeight);
        return 2;
    }

    Path path;
    const int64_t span = int64_t{panelWidth} * 16 - 1;
    for (long i = 0; i < points; ++i) {
        const FIX x = static_cast<FIX>(span * i / (points - 1));
        const FIX y = i % 2 ? (panelHeight - 3) * 16 + 5 : 2 * 16 + 3;
        if (i == 0)
            path.MoveTo(x, y);
        else
            path.LineTo(x, y);
    }
    if (fill) path.Close();

    std::unique_ptr<ClipRegion> clip;
    if (grid > 0) {
        std::vector<RECTL> rects;
        for (long j = 0; j < grid; ++j)
            for (long i = 0; i < grid; ++i)
                rects.push_back(RECTL{static_cast<LONG>(i * panelWidth / grid),
                                      static_cast<LONG>(j * panelHeight / grid),
                                      static_cast<LONG>((i + 1) * panelWidth / grid),
                                      static_cast<LONG>((j + 1) * panelHeight / grid)});
        clip = std::make_unique<ClipRegion>(std::move(rects));
    }

    Display display;
    if (!display.Open()) {
        std::fprintf(stderr, "kdx-clip-walk: the display did not start: %s\n", display.Error().c_str());
        return 4;
    }
    Brush pen(0x39E7);
    const auto start = std::chrono::steady_clock::now();
    const double processorStart = ProcessorSeconds();
    const BOOL drawn = fill ? display.DrvFillPath(display.Screen(), &path, clip.get(), &pen, nullptr, copyPen, 0)
                            : display.DrvStrokePath(display.Screen(), &path, clip.get(), nullptr, &pen, nullptr,
                                                    nullptr, copyPen);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double processor = ProcessorSeconds() - processorStart;
    if (!drawn) {
        std::fprintf(stderr, "kdx-clip-walk: the driver refused the call\n");
        return 4;
    }
    std::printf("%s of %ld points under %ld rectangles: %.3f s (processor %.3f s), screen %08x\n", argv[1], points,
                grid * grid, seconds, processor, Hash(display.FrameBuffer(), size_t{panelStride} * panelHeight));
    return display.Close() ? 0 : 4;
}
