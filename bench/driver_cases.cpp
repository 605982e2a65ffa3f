// The driver's side of the suite: every case calls the driver's entry points
// through the host, one call per operation, as the graphics subsystem would.
#include <memory>
#include <utility>
#include <vector>

#include "bench/bench_case.h"
#include "bench/bench_inputs.h"

namespace kdxbench {

namespace {

using kdxhost::Brush;
using kdxhost::ClipRegion;
using kdxhost::Display;
using kdxhost::Path;

constexpr MIX copyPen = R2_COPYPEN | (R2_COPYPEN << 8);
constexpr ULONG solidColour = 0x39E7;
constexpr RECTL fullScreen{0, 0, screenWidth, screenHeight};

Brush& SolidBrush() {
    static Brush brush(solidColour);
    return brush;
}

// One blit to the screen. The rectangle is passed by value, as the entry may
// normalise it in place.
BOOL Blit(kdxhost::SurfaceRef source, kdxhost::SurfaceRef mask, Brush* brush, ROP4 rop4, RECTL rect = fullScreen,
          POINTL sourcePoint = {0, 0}, ClipRegion* clip = nullptr) {
    Display& display = TheDisplay();
    POINTL maskPoint{0, 0};
    POINTL brushOrigin{3, 5};
    return display.DrvBitBlt(display.Screen(), source, mask, clip, nullptr, &rect, &sourcePoint, &maskPoint, brush,
                             &brushOrigin, rop4);
}

double ScreenUnits() { return screenPixels; }

// The pixels a fill paints: counted once on a cleared screen.
double FilledPixels(const std::shared_ptr<Path>& path) {
    Display& display = TheDisplay();
    Brush clear(0);
    Blit(nullptr, nullptr, &clear, 0xF0F0);
    display.DrvFillPath(display.Screen(), path.get(), nullptr, &SolidBrush(), nullptr, copyPen, 0);
    double count = 0;
    for (int32_t y = 0; y < screenHeight; ++y)
        for (int32_t x = 0; x < screenWidth; ++x) count += display.ScreenPixel(x, y) == solidColour;
    return count;
}

std::shared_ptr<Path> PathOf(const Polygon& polygon) {
    auto path = std::make_shared<Path>();
    path->MoveTo(polygon.points[0].x, polygon.points[0].y);
    for (size_t i = 1; i < polygon.points.size(); ++i) path->LineTo(polygon.points[i].x, polygon.points[i].y);
    path->Close();
    return path;
}

void RegisterFill(const char* name, const Polygon& polygon) {
    std::shared_ptr<Path> path = PathOf(polygon);
    RegisterCase(
        name, [path] { return FilledPixels(path); },
        [path] {
            Display& display = TheDisplay();
            display.DrvFillPath(display.Screen(), path.get(), nullptr, &SolidBrush(), nullptr, copyPen, 0);
        });
}

}  // namespace

void RegisterDriverCases() {
    RegisterCase("driver/fill", ScreenUnits, [] { Blit(nullptr, nullptr, &SolidBrush(), 0xF0F0); });
    // Everything moves up by one row.
    RegisterCase(
        "driver/scroll", [] { return double{screenWidth} * (screenHeight - 1); },
        [] {
            Blit(TheDisplay().Screen(), nullptr, nullptr, 0xCCCC, RECTL{0, 0, screenWidth, screenHeight - 1},
                 POINTL{0, 1});
        });
    RegisterCase("driver/copy", ScreenUnits, [] { Blit(&SourceBitmap(), nullptr, nullptr, 0xCCCC); });
    RegisterCase("driver/text1", ScreenUnits, [] { Blit(nullptr, &TextMask1(), &SolidBrush(), 0xAAF0); });
    RegisterCase("driver/text4", ScreenUnits, [] { Blit(nullptr, &TextMask4(), &SolidBrush(), 0xAAF0); });
    RegisterCase("driver/stretch", ScreenUnits, [] {
        Display& display = TheDisplay();
        RECTL dest = fullScreen;
        RECTL source{0, 0, screenWidth / 2, screenHeight / 2};
        display.DrvAnyBlt(display.Screen(), &SmallSourceBitmap(), nullptr, nullptr, nullptr, nullptr, &dest, &source,
                          nullptr, nullptr, nullptr, 0xCCCC, 0, 0);
    });

    // Three-operand operations with a pattern brush and a source.
    for (const auto& driver : {std::pair{"driver/rop3_B8", 0xB8u}, std::pair{"driver/rop3_E2", 0xE2u},
                               std::pair{"driver/rop3_96", 0x96u}}) {
        const ROP4 rop4 = driver.second | driver.second << 8;
        RegisterCase(driver.first, ScreenUnits, [rop4] { Blit(&SourceBitmap(), nullptr, &PatternBrush(), rop4); });
    }
    // Every one of the 256, one full screen each.
    RegisterCase(
        "driver/rop3_all", [] { return 256.0 * screenPixels; },
        [] {
            for (ROP4 rop3 = 0; rop3 < 256; ++rop3) Blit(&SourceBitmap(), nullptr, &PatternBrush(), rop3 | rop3 << 8);
        });

    // One stroke call per segment.
    auto segments = std::make_shared<std::vector<std::unique_ptr<Path>>>();
    for (const Segment& s : RandomSegments()) {
        auto path = std::make_unique<Path>();
        path->MoveToPixel(s.x0, s.y0).LineToPixel(s.x1, s.y1);
        segments->push_back(std::move(path));
    }
    RegisterCase(
        "driver/segments", [segments] { return static_cast<double>(segments->size()); },
        [segments] {
            Display& display = TheDisplay();
            for (const std::unique_ptr<Path>& path : *segments)
                display.DrvStrokePath(display.Screen(), path.get(), nullptr, nullptr, &SolidBrush(), nullptr, nullptr,
                                      copyPen);
        });

    RegisterFill("driver/fill_star5", FivePointStar());
    RegisterFill("driver/fill_poly50", FiftyVertexPolygon());
    RegisterFill("driver/fill_star1000", ThousandVertexStar());

    // The cost of one small call: an 8 x 8 copy through a clip of ten
    // rectangles (one-row bands, eight of which meet it), and without a clip.
    auto clip = std::make_shared<ClipRegion>([] {
        std::vector<RECTL> bands;
        for (LONG y = 99; y < 109; ++y) bands.push_back(RECTL{96, y, 112, y + 1});
        return bands;
    }());
    RegisterCase(
        "driver/copy8x8_clip10", [] { return 1.0; },
        [clip] { Blit(&SourceBitmap(), nullptr, nullptr, 0xCCCC, RECTL{100, 100, 108, 108}, POINTL{5, 7}, clip.get()); });
    RegisterCase(
        "driver/copy8x8", [] { return 1.0; },
        [] { Blit(&SourceBitmap(), nullptr, nullptr, 0xCCCC, RECTL{100, 100, 108, 108}, POINTL{5, 7}); });
}

}  // namespace kdxbench
