// Draws one drawing case a given number of times through the host, as the
// graphics subsystem would call the driver. It measures nothing itself: run
// under an instruction counter (scripts/arm-instructions.sh runs it under
// qemu-arm) it gives the instructions the driver spends per pixel on the
// device's architecture, whatever machine it runs on.
//
//   kdx-draw-cases CASE COUNT    draw CASE COUNT times; prints the pixels one
//                                drawing covers
//   kdx-draw-cases --list        the case names
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/host.h"

namespace {

using namespace kdxhost;

RECTL FullScreen() { return RECTL{0, 0, panelWidth, panelHeight}; }

// A text-like 4-bpp coverage mask: about 30 % empty, 30 % full and 40 %
// partial pixels, from a fixed seed.
void FillCoverage(Bitmap& mask, int bitsPerPixel) {
    // The fixed seed gives every run the same mask, so instruction counts can be compared between
    // runs.
    std::mt19937 random(7);
    const uint32_t full = bitsPerPixel == 1 ? 1 : 15;
    for (int32_t y = 0; y < mask.Height(); ++y) {
        for (int32_t x = 0; x < mask.Width(); ++x) {
            const uint32_t pick = random() % 10;
            // The class is picked per pixel. At one bit a partial pixel can only be a coin toss,
            // so about half of the mask ends up set (30 % full plus half of 40 %); at four bits it
            // is 1 to 14, never empty or full.
            uint32_t value = pick < 3 ? 0 : pick < 6 ? full : (bitsPerPixel == 1 ? random() % 2 : 1 + random() % 14);
            mask.Set(x, y, value);
        }
    }
}

// Splits a case into work done once and work repeated: prepare builds the operands, and the
// function it returns is what main calls COUNT times. That function returns false when the driver
// refuses the call.
struct Case {
    const char* name;
    // Prepares the case on an open display and returns the drawing to repeat
    // and the pixels it covers.
    std::function<std::function<bool()>(Display&, uint64_t& pixels)> prepare;
};

// Owns what the returned drawing functions refer to, since those outlive the prepare call that
// made them. The rectangles are single slots that each preparation overwrites, so only one case
// can be prepared at a time.
struct Objects {
    std::vector<std::unique_ptr<Bitmap>> bitmaps;
    std::vector<std::unique_ptr<Brush>> brushes;
    std::vector<std::unique_ptr<Path>> paths;
    std::vector<std::unique_ptr<LineAttributes>> lines;
    RECTL rect{};
    RECTL rect2{};
    POINTL point{};
};
Objects objects;

// The vector holds pointers, so the returned reference stays valid when later additions make it
// grow. It ends when main resets objects.
Bitmap& NewBitmap(int32_t width, int32_t height, ULONG format) {
    objects.bitmaps.push_back(std::make_unique<Bitmap>(width, height, format));
    return *objects.bitmaps.back();
}
Brush& NewBrush(ULONG colour) {
    objects.brushes.push_back(std::make_unique<Brush>(colour));
    return *objects.brushes.back();
}

// Black text through a screen-sized coverage mask of the given depth, as the
// simulator draws it (ROP4 0xAAF0).
std::function<bool()> TextCase(Display& display, uint64_t& pixels, ULONG format, int bitsPerPixel) {
    Bitmap& mask = NewBitmap(panelWidth, panelHeight, format);
    FillCoverage(mask, bitsPerPixel);
    Brush& brush = NewBrush(0x0000);
    objects.rect = FullScreen();
    // Counts the whole screen, empty mask pixels included, so a per-pixel figure is the cost of
    // walking the mask as well as of painting.
    pixels = panelWidth * panelHeight;
    return [&display, &mask, &brush] {
        POINTL origin{0, 0};
        // The low byte F0 applies where the mask is set and paints the brush; the high byte AA
        // applies elsewhere and keeps the destination.
        return display.DrvBitBlt(display.Screen(), nullptr, &mask, nullptr, nullptr, &objects.rect, nullptr, &origin,
                                 &brush, nullptr, 0xAAF0) != 0;
    };
}

// The order here is the order --list prints. Names have to be unique, because main's search keeps
// the last match.
const Case cases[] = {
    {"fill", [](Display& display, uint64_t& pixels) -> std::function<bool()> {
         Brush& brush = NewBrush(0x1234);
         objects.rect = FullScreen();
         pixels = panelWidth * panelHeight;
         return [&display, &brush] {
             // F0 in both bytes means the result is the brush alone, so no source or mask is
             // passed.
             return display.DrvBitBlt(display.Screen(), nullptr, nullptr, nullptr, nullptr, &objects.rect, nullptr,
                                      nullptr, &brush, nullptr, 0xF0F0) != 0;
         };
     }},
    {"copy", [](Display& display, uint64_t& pixels) -> std::function<bool()> {
         Bitmap& source = NewBitmap(panelWidth, panelHeight, BMF_16BPP);
         source.Fill(0x5A5A);
         objects.rect = FullScreen();
         pixels = panelWidth * panelHeight;
         return [&display, &source] {
             POINTL origin{0, 0};
             // CC in both bytes copies the source and ignores brush and destination.
             return display.DrvBitBlt(display.Screen(), &source, nullptr, nullptr, nullptr, &objects.rect, &origin,
                                      nullptr, nullptr, nullptr, 0xCCCC) != 0;
         };
     }},
    {"text1", [](Display& display, uint64_t& pixels) { return TextCase(display, pixels, BMF_1BPP, 1); }},
    {"text4", [](Display& display, uint64_t& pixels) { return TextCase(display, pixels, BMF_4BPP, 4); }},
    {"stretch", [](Display& display, uint64_t& pixels) -> std::function<bool()> {
         // Half the panel in each direction, so each source pixel is enlarged to 2 x 2 on the
         // screen. The pixel count below is that of the destination, four times the source's.
         Bitmap& source = NewBitmap(panelWidth / 2, panelHeight / 2, BMF_16BPP);
         std::mt19937 random(3);
         for (int32_t y = 0; y < source.Height(); ++y)
             for (int32_t x = 0; x < source.Width(); ++x) source.Set(x, y, random() & 0xFFFF);
         objects.rect = FullScreen();
         objects.rect2 = RECTL{0, 0, panelWidth / 2, panelHeight / 2};
         pixels = panelWidth * panelHeight;
         return [&display, &source] {
             return display.DrvAnyBlt(display.Screen(), &source, nullptr, nullptr, nullptr, nullptr, &objects.rect,
                                      &objects.rect2, nullptr, nullptr, nullptr, 0xCCCC, 0, 0) != 0;
         };
     }},
    {"rop3", [](Display& display, uint64_t& pixels) -> std::function<bool()> {
         Bitmap& source = NewBitmap(panelWidth, panelHeight, BMF_16BPP);
         Bitmap& pattern = NewBitmap(8, 8, BMF_16BPP);
         std::mt19937 random(5);
         for (int32_t y = 0; y < source.Height(); ++y)
             for (int32_t x = 0; x < source.Width(); ++x) source.Set(x, y, random() & 0xFFFF);
         for (int32_t y = 0; y < 8; ++y)
             for (int32_t x = 0; x < 8; ++x) pattern.Set(x, y, random() & 0xFFFF);
         // Made only after the pattern's pixels are set; objects keeps both the bitmap and the
         // brush while the drawing repeats.
         objects.brushes.push_back(std::make_unique<Brush>(pattern));
         Brush& brush = *objects.brushes.back();
         objects.rect = FullScreen();
         pixels = panelWidth * panelHeight;
         return [&display, &source, &brush] {
             POINTL origin{0, 0};
             // B8 needs all three operands: where a source bit is 1 the destination bit stays,
             // where it is 0 the brush bit is taken.
             return display.DrvBitBlt(display.Screen(), &source, nullptr, nullptr, nullptr, &objects.rect, &origin,
                                      nullptr, &brush, nullptr, 0xB8B8) != 0;
         };
     }},
    {"lines", [](Display& display, uint64_t& pixels) -> std::function<bool()> {
         // 100 random segments across the screen in one path; pixels counts
         // the pixels a one-pixel line lights (the major length of each).
         objects.paths.push_back(std::make_unique<Path>());
         Path& path = *objects.paths.back();
         std::mt19937 random(11);
         pixels = 0;
         for (int i = 0; i < 100; ++i) {
             const LONG x0 = random() % panelWidth, y0 = random() % panelHeight;
             const LONG x1 = random() % panelWidth, y1 = random() % panelHeight;
             path.MoveToPixel(x0, y0).LineToPixel(x1, y1);
             // A segment from (10, 20) to (110, 50) adds max(100, 30) = 100. The end pixel is left
             // out, a segment with equal ends adds 0, and a pixel crossed by two segments counts
             // twice.
             pixels += static_cast<uint64_t>(std::max(std::abs(x1 - x0), std::abs(y1 - y0)));
         }
         Brush& brush = NewBrush(0xFFFF);
         objects.lines.push_back(std::make_unique<LineAttributes>());
         LineAttributes& attributes = *objects.lines.back();
         return [&display, &path, &brush, &attributes] {
             // 0x0D is R2_COPYPEN, given in both bytes of the mix: the brush colour replaces what
             // is on the screen.
             return display.DrvStrokePath(display.Screen(), &path, nullptr, nullptr, &brush, nullptr, &attributes,
                                          0x0D0D) != 0;
         };
     }},
    {"star", [](Display& display, uint64_t& pixels) -> std::function<bool()> {
         // A five-point star across the screen, filled by the winding rule;
         // pixels is the area the fill covers, counted from the screen.
         objects.paths.push_back(std::make_unique<Path>());
         Path& path = *objects.paths.back();
         // The lines join every second tip, so they cross and enclose a pentagon in the middle.
         path.MoveToPixel(160, 0).LineToPixel(254, 240).LineToPixel(6, 90).LineToPixel(314, 90).LineToPixel(66, 240)
             .Close();
         Brush& brush = NewBrush(0xF800);
         Brush& clear = NewBrush(0x0000);
         objects.rect = FullScreen();
         // Clears the screen first, so that the count below finds the star's colour only where
         // this fill put it.
         display.DrvBitBlt(display.Screen(), nullptr, nullptr, nullptr, nullptr, &objects.rect, nullptr, nullptr,
                           &clear, nullptr, 0xF0F0);
         display.DrvFillPath(display.Screen(), &path, nullptr, &brush, nullptr, 0x0D0D, 0);
         pixels = 0;
         // Each comparison adds 0 or 1. Reading the screen back gives the pixels the driver really
         // painted, with no geometry to work out here. The clear, the first fill and this scan
         // happen once, outside the repeated drawing, but still inside the process being counted.
         for (int32_t y = 0; y < panelHeight; ++y)
             for (int32_t x = 0; x < panelWidth; ++x) pixels += display.ScreenPixel(x, y) == 0xF800;
         return [&display, &path, &brush] {
             return display.DrvFillPath(display.Screen(), &path, nullptr, &brush, nullptr, 0x0D0D, 0) !=
                    0;
         };
     }},
};

}  // namespace

// Exit codes tell the script what went wrong: 2 for a bad command line, 4 for a display or driver
// failure.
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Case& c : cases) std::printf("%s\n", c.name);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: kdx-draw-cases CASE COUNT | --list\n");
        return 2;
    }
    const Case* chosen = nullptr;
    for (const Case& c : cases)
        if (std::strcmp(c.name, argv[1]) == 0) chosen = &c;
    if (!chosen) {
        std::fprintf(stderr, "kdx-draw-cases: no case \"%s\" (--list names them)\n", argv[1]);
        return 2;
    }
    // A count of 0 or less prepares the case, draws nothing and still prints the result line,
    // which isolates the cost of start-up and preparation.
    const long count = std::strtol(argv[2], nullptr, 10);
    Display display;
    if (!display.Open()) {
        std::fprintf(stderr, "kdx-draw-cases: the display did not start: %s\n", display.Error().c_str());
        return 4;
    }
    uint64_t pixels = 0;
    // The returned function holds a reference to display, so display has to outlive it.
    std::function<bool()> draw = chosen->prepare(display, pixels);
    for (long i = 0; i < count; ++i) {
        if (!draw()) {
            std::fprintf(stderr, "kdx-draw-cases: %s: the driver refused the call\n", chosen->name);
            return 4;
        }
    }
    // The pixels of a single drawing, not multiplied by COUNT; a reader of the output has to
    // divide by both.
    std::printf("%s %llu\n", chosen->name, static_cast<unsigned long long>(pixels));
    // Releases the bitmaps, brushes and paths while the display is still open. From here on draw
    // refers to destroyed objects and must not be called.
    objects = Objects{};
    return display.Close() ? 0 : 4;
}
