// Draws the device's drawing cases through the host, as the graphics
// subsystem would call the driver. It measures nothing itself: run under an
// instruction counter it gives the instructions the driver spends per pixel
// on the device's architecture, whatever machine it runs on
// (scripts/device-cost.sh runs it under qemu-arm with the counter plugin of
// bench/qemu_counter).
//
//   kdx-draw-cases --list             the case names
//   kdx-draw-cases CASE COUNT         draw CASE COUNT times; prints the pixels
//                                     one drawing covers
//   kdx-draw-cases --measure CASE     for each item of CASE (one; the ROP3
//                                     sweep has one per code): the starting
//                                     screen, one drawing, counter window 2k+1
//                                     over two drawings, window 2k+2 over one
//                                     (its frame-buffer traffic), then a line
//     item NAME pixels P min_read R min_written W windows A B checksum C count N
//   P: the pixels one drawing covers; R and W: the fewest bytes one drawing
//   must read from and write to the frame buffer; C: the screen's checksum
//   after the four drawings; N: what the case counts from the screen (lit or
//   filled pixels), or 0. The pointer case also marks the rectangles it may
//   touch.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/draw_cases/case_inputs.h"
#include "bench/qemu_counter/counter_marks.h"
#include "host/host.h"

namespace {

using namespace kdxhost;
using kdxcases::screenPixels;

RECTL FullScreen() { return RECTL{0, 0, panelWidth, panelHeight}; }

// One measured item: a drawing repeated, what it covers and the least
// frame-buffer traffic it needs.
struct Item {
    std::string name;
    uint64_t pixels = 0;
    uint64_t minRead = 0, minWritten = 0;
    bool blackStart = false;     // starts from a black screen rather than random pixels
    std::vector<RECTL> allowed;  // rectangles the traffic window may touch (none: anywhere)
    uint64_t count = 0;
    std::function<bool()> draw;
};

struct Case {
    const char* name;
    // Prepares the case's items on an open display.
    std::function<std::vector<Item>(Display&)> prepare;
};

// The objects a case's drawings use; they live until the display closes.
struct Objects {
    std::vector<std::unique_ptr<Bitmap>> bitmaps;
    std::vector<std::unique_ptr<Brush>> brushes;
    std::vector<std::unique_ptr<Path>> paths;
    std::vector<std::unique_ptr<LineAttributes>> lines;
    std::vector<std::unique_ptr<RECTL>> rects;
};
Objects objects;

Bitmap& NewBitmap(const kdxcases::Pixels& pixels) {
    objects.bitmaps.push_back(std::make_unique<Bitmap>(pixels.width, pixels.height, BMF_16BPP));
    Bitmap& bitmap = *objects.bitmaps.back();
    for (int32_t y = 0; y < pixels.height; ++y)
        for (int32_t x = 0; x < pixels.width; ++x) bitmap.Set(x, y, pixels.At(x, y));
    return bitmap;
}
Brush& NewBrush(ULONG colour) {
    objects.brushes.push_back(std::make_unique<Brush>(colour));
    return *objects.brushes.back();
}
RECTL& NewRect(RECTL r) {
    objects.rects.push_back(std::make_unique<RECTL>(r));
    return *objects.rects.back();
}

void SetScreen(Display& display, bool black) {
    uint8_t* screen = display.FrameBuffer();
    if (black) {
        std::memset(screen, 0, kdxcases::screenBytes);
        return;
    }
    const kdxcases::Pixels start = kdxcases::StartingScreen();
    std::memcpy(screen, start.values.data(), kdxcases::screenBytes);
}

uint64_t CountScreen(Display& display, ULONG colour, RECTL r = FullScreen()) {
    uint64_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) n += display.ScreenPixel(x, y) == colour;
    return n;
}

// Text through a screen-sized coverage mask of the given depth, black, as
// the simulator draws it (ROP4 0xAAF0).
Item TextItem(Display& display, ULONG format, int bitsPerPixel) {
    const std::vector<uint8_t> coverage = kdxcases::TextCoverage(bitsPerPixel);
    objects.bitmaps.push_back(std::make_unique<Bitmap>(panelWidth, panelHeight, format));
    Bitmap& mask = *objects.bitmaps.back();
    const uint8_t full = bitsPerPixel == 1 ? 1 : 15;
    uint64_t partial = 0, covered = 0;
    for (int32_t y = 0; y < panelHeight; ++y)
        for (int32_t x = 0; x < panelWidth; ++x) {
            const uint8_t value = coverage[static_cast<size_t>(y) * panelWidth + x];
            mask.Set(x, y, value);
            covered += value != 0;
            partial += value != 0 && value != full;
        }
    Brush& brush = NewBrush(0x0000);
    RECTL& rect = NewRect(FullScreen());
    Item item;
    item.pixels = screenPixels;
    // Mixed pixels need the screen's pixel; empty ones are left alone.
    item.minRead = 2 * partial;
    item.minWritten = 2 * covered;
    item.draw = [&display, &mask, &brush, &rect] {
        POINTL origin{0, 0};
        return display.DrvBitBlt(display.Screen(), nullptr, &mask, nullptr, nullptr, &rect, nullptr, &origin, &brush,
                                 nullptr, 0xAAF0) != 0;
    };
    return item;
}

// Whether a three-operand code's result depends on the destination: the
// truth table's bit i is the result for P = i & 4, S = i & 2, D = i & 1.
bool UsesDestination(uint32_t rop3) { return (rop3 & 0x55) != ((rop3 >> 1) & 0x55); }

// The screen combined with a source of random pixels and an 8 x 8 pattern
// brush by one three-operand code.
std::vector<Item> Rop3Items(Display& display, const std::vector<uint32_t>& codes) {
    const kdxcases::Rop3Operands operands = kdxcases::Rop3Inputs();
    Bitmap& source = NewBitmap(operands.source);
    Bitmap& pattern = NewBitmap(operands.pattern);
    objects.brushes.push_back(std::make_unique<Brush>(pattern));
    Brush& brush = *objects.brushes.back();
    RECTL& rect = NewRect(FullScreen());
    std::vector<Item> items;
    for (uint32_t code : codes) {
        Item item;
        char name[16];
        std::snprintf(name, sizeof name, "rop3_%02X", code);
        item.name = name;
        item.pixels = screenPixels;
        item.minRead = UsesDestination(code) ? 2 * uint64_t{screenPixels} : 0;
        item.minWritten = code == 0xAA ? 0 : 2 * uint64_t{screenPixels};
        const ROP4 rop4 = code | code << 8;
        item.draw = [&display, &source, &brush, &rect, rop4] {
            POINTL origin{0, 0};
            return display.DrvBitBlt(display.Screen(), &source, nullptr, nullptr, nullptr, &rect, &origin, nullptr,
                                     &brush, nullptr, rop4) != 0;
        };
        items.push_back(std::move(item));
    }
    return items;
}

Path& PolygonPath(const std::vector<kdxcases::Point>& points) {
    objects.paths.push_back(std::make_unique<Path>());
    Path& path = *objects.paths.back();
    path.MoveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) path.LineTo(points[i].x, points[i].y);
    path.Close();
    return path;
}

// A polygon filled by the winding rule in one colour whose two bytes are
// equal (so that the peer can fill its spans with memset); the item counts
// the filled pixels on a black screen.
Item FillItem(Display& display, const std::vector<kdxcases::Point>& points) {
    constexpr ULONG colour = 0x3939;
    Path& path = PolygonPath(points);
    Brush& brush = NewBrush(colour);
    SetScreen(display, true);
    display.DrvFillPath(display.Screen(), &path, nullptr, &brush, nullptr, 0x0D0D, 0);
    Item item;
    item.blackStart = true;
    item.count = CountScreen(display, colour);
    item.pixels = item.count;
    item.minWritten = 2 * item.count;
    item.draw = [&display, &path, &brush] {
        return display.DrvFillPath(display.Screen(), &path, nullptr, &brush, nullptr, 0x0D0D, 0) != 0;
    };
    return item;
}

// The 32 x 32 arrow as the pointer entry takes it: a 1-bit surface of the
// AND plane above the XOR plane.
Bitmap& CursorMask(const kdxcases::CursorShape& shape) {
    objects.bitmaps.push_back(std::make_unique<Bitmap>(shape.width, 2 * shape.height, BMF_1BPP));
    Bitmap& mask = *objects.bitmaps.back();
    for (int32_t y = 0; y < shape.height; ++y)
        for (int32_t x = 0; x < shape.width; ++x) {
            const size_t at = static_cast<size_t>(y) * shape.width + x;
            mask.Set(x, y, shape.andPlane[at]);
            mask.Set(x, y + shape.height, shape.xorPlane[at]);
        }
    return mask;
}

const Case cases[] = {
    {"fill",
     [](Display& display) {
         Brush& brush = NewBrush(0x1234);
         RECTL& rect = NewRect(FullScreen());
         Item item;
         item.pixels = screenPixels;
         item.minWritten = 2 * uint64_t{screenPixels};
         item.draw = [&display, &brush, &rect] {
             return display.DrvBitBlt(display.Screen(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr,
                                      &brush, nullptr, 0xF0F0) != 0;
         };
         return std::vector<Item>{item};
     }},
    {"scroll",
     [](Display& display) {
         // Everything moves up by one row: the screen is its own source.
         RECTL& rect = NewRect(RECTL{0, 0, panelWidth, panelHeight - 1});
         Item item;
         item.pixels = uint64_t{panelWidth} * (panelHeight - 1);
         item.minRead = 2 * item.pixels;
         item.minWritten = 2 * item.pixels;
         item.draw = [&display, &rect] {
             POINTL origin{0, 1};
             return display.DrvBitBlt(display.Screen(), display.Screen(), nullptr, nullptr, nullptr, &rect, &origin,
                                      nullptr, nullptr, nullptr, 0xCCCC) != 0;
         };
         return std::vector<Item>{item};
     }},
    {"copy",
     [](Display& display) {
         Bitmap& source = NewBitmap(kdxcases::CopySource());
         RECTL& rect = NewRect(FullScreen());
         Item item;
         item.pixels = screenPixels;
         item.minWritten = 2 * uint64_t{screenPixels};
         item.draw = [&display, &source, &rect] {
             POINTL origin{0, 0};
             return display.DrvBitBlt(display.Screen(), &source, nullptr, nullptr, nullptr, &rect, &origin, nullptr,
                                      nullptr, nullptr, 0xCCCC) != 0;
         };
         return std::vector<Item>{item};
     }},
    {"text1", [](Display& display) { return std::vector<Item>{TextItem(display, BMF_1BPP, 1)}; }},
    {"text4", [](Display& display) { return std::vector<Item>{TextItem(display, BMF_4BPP, 4)}; }},
    {"stretch",
     [](Display& display) {
         Bitmap& source = NewBitmap(kdxcases::StretchSource());
         RECTL& dest = NewRect(FullScreen());
         RECTL& from = NewRect(RECTL{0, 0, panelWidth / 2, panelHeight / 2});
         Item item;
         item.pixels = screenPixels;
         item.minWritten = 2 * uint64_t{screenPixels};
         item.draw = [&display, &source, &dest, &from] {
             return display.DrvAnyBlt(display.Screen(), &source, nullptr, nullptr, nullptr, nullptr, &dest, &from,
                                      nullptr, nullptr, nullptr, 0xCCCC, 0, 0) != 0;
         };
         return std::vector<Item>{item};
     }},
    {"rop3_B8", [](Display& display) { return Rop3Items(display, {0xB8}); }},
    {"rop3_96", [](Display& display) { return Rop3Items(display, {0x96}); }},
    {"rop3_all",
     [](Display& display) {
         std::vector<uint32_t> codes(256);
         for (uint32_t code = 0; code < 256; ++code) codes[code] = code;
         return Rop3Items(display, codes);
     }},
    {"lines",
     [](Display& display) {
         // 100 random segments across the screen in one path, white, copy pen.
         constexpr ULONG white = 0xFFFF;
         const std::vector<kdxcases::Segment> segments = kdxcases::RandomSegments();
         objects.paths.push_back(std::make_unique<Path>());
         Path& path = *objects.paths.back();
         Brush& brush = NewBrush(white);
         objects.lines.push_back(std::make_unique<LineAttributes>());
         LineAttributes& attributes = *objects.lines.back();
         Item item;
         item.blackStart = true;
         SetScreen(display, true);
         for (const kdxcases::Segment& s : segments) {
             path.MoveToPixel(s.x0, s.y0).LineToPixel(s.x1, s.y1);
             item.pixels += kdxcases::SegmentPixels(s);
             // What the driver lights for this segment alone, counted on a
             // black screen inside the segment's box, which is then cleared.
             Path alone;
             alone.MoveToPixel(s.x0, s.y0).LineToPixel(s.x1, s.y1);
             display.DrvStrokePath(display.Screen(), &alone, nullptr, nullptr, &brush, nullptr, &attributes, 0x0D0D);
             const RECTL box{std::min(s.x0, s.x1), std::min(s.y0, s.y1), std::max(s.x0, s.x1) + 1,
                             std::max(s.y0, s.y1) + 1};
             item.count += CountScreen(display, white, box);
             for (int32_t y = box.top; y < box.bottom; ++y)
                 std::memset(display.FrameBuffer() + y * panelStride + box.left * 2, 0,
                             static_cast<size_t>(box.right - box.left) * 2);
         }
         item.minWritten = 2 * item.pixels;
         item.draw = [&display, &path, &brush, &attributes] {
             return display.DrvStrokePath(display.Screen(), &path, nullptr, nullptr, &brush, nullptr, &attributes,
                                          0x0D0D) != 0;
         };
         return std::vector<Item>{item};
     }},
    {"star", [](Display& display) { return std::vector<Item>{FillItem(display, kdxcases::FivePointStar())}; }},
    {"poly50", [](Display& display) { return std::vector<Item>{FillItem(display, kdxcases::FiftyVertexPolygon())}; }},
    {"pointer",
     [](Display& display) {
         // The 32 x 32 arrow moved back and forth between two places whose
         // rectangles do not meet; one drawing is one move.
         const kdxcases::CursorShape shape = kdxcases::ArrowCursor();
         Bitmap& mask = CursorMask(shape);
         constexpr LONG ax = 100, ay = 100, bx = 150, by = 130;
         display.DrvSetPointerShape(display.Screen(), &mask, nullptr, nullptr, 0, 0, ax, ay, nullptr, 0);
         auto atB = std::make_shared<bool>(false);
         Item item;
         item.pixels = static_cast<uint64_t>(shape.width) * shape.height;
         // Only the pixels the arrow changes need saving, restoring and drawing.
         item.minRead = 2 * uint64_t{shape.ChangedPixels()};
         item.minWritten = 4 * uint64_t{shape.ChangedPixels()};
         item.allowed = {RECTL{ax, ay, ax + shape.width, ay + shape.height},
                         RECTL{bx, by, bx + shape.width, by + shape.height}};
         item.draw = [&display, atB] {
             *atB = !*atB;
             display.DrvMovePointer(display.Screen(), *atB ? bx : ax, *atB ? by : ay, nullptr);
             return true;
         };
         return std::vector<Item>{item};
     }},
};

// The driver's own mapping of the frame buffer: the mapping of the video
// memory that is not the host's view of it.
const uint8_t* DriverFrameBuffer(const Display& display) {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return nullptr;
    const uintptr_t hostView = reinterpret_cast<uintptr_t>(display.FrameBuffer());
    const uint8_t* found = nullptr;
    char line[512];
    while (std::fgets(line, sizeof line, maps)) {
        if (!std::strstr(line, "kdx-video-memory")) continue;
        const uintptr_t start = std::strtoull(line, nullptr, 16);
        if (start != hostView) found = reinterpret_cast<const uint8_t*>(start);
    }
    std::fclose(maps);
    return found;
}

int Measure(Display& display, const Case& chosen) {
    std::vector<Item> items = chosen.prepare(display);
    const uint8_t* frameBuffer = DriverFrameBuffer(display);
    if (!frameBuffer) {
        std::fprintf(stderr, "kdx-draw-cases: the driver's mapping of the frame buffer was not found\n");
        return 4;
    }
    kdxcounter::MarkFrameBuffer(frameBuffer, kdxcases::screenBytes, panelStride);
    uint32_t window = 0;
    for (Item& item : items) {
        if (item.name.empty()) item.name = chosen.name;
        SetScreen(display, item.blackStart);
        bool ok = item.draw();
        const uint32_t instructions = ++window;
        kdxcounter::BeginWindow(instructions);
        ok = item.draw() && ok;
        ok = item.draw() && ok;
        kdxcounter::EndWindow(instructions);
        for (const RECTL& r : item.allowed)
            kdxcounter::MarkAllowed(static_cast<uint32_t>(r.left * 2), static_cast<uint32_t>(r.top),
                                    static_cast<uint32_t>(r.right * 2), static_cast<uint32_t>(r.bottom));
        const uint32_t traffic = ++window;
        kdxcounter::BeginWindow(traffic);
        ok = item.draw() && ok;
        kdxcounter::EndWindow(traffic);
        if (!ok) {
            std::fprintf(stderr, "kdx-draw-cases: %s: the driver refused the call\n", item.name.c_str());
            return 4;
        }
        std::printf("item %s pixels %" PRIu64 " min_read %" PRIu64 " min_written %" PRIu64
                    " windows %u %u checksum %08x count %" PRIu64 "\n",
                    item.name.c_str(), item.pixels, item.minRead, item.minWritten, instructions, traffic,
                    kdxcases::ScreenChecksum(display.FrameBuffer(), panelStride), item.count);
    }
    return 0;
}

int Repeat(Display& display, const Case& chosen, long count) {
    std::vector<Item> items = chosen.prepare(display);
    uint64_t pixels = 0;
    for (Item& item : items) {
        pixels += item.pixels;
        for (long i = 0; i < count; ++i) {
            if (!item.draw()) {
                std::fprintf(stderr, "kdx-draw-cases: %s: the driver refused the call\n", chosen.name);
                return 4;
            }
        }
    }
    std::printf("%s %" PRIu64 "\n", chosen.name, pixels);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Case& c : cases) std::printf("%s\n", c.name);
        return 0;
    }
    const bool measure = argc == 3 && std::strcmp(argv[1], "--measure") == 0;
    if (argc != 3) {
        std::fprintf(stderr, "usage: kdx-draw-cases CASE COUNT | --measure CASE | --list\n");
        return 2;
    }
    const char* name = measure ? argv[2] : argv[1];
    const Case* chosen = nullptr;
    for (const Case& c : cases)
        if (std::strcmp(c.name, name) == 0) chosen = &c;
    if (!chosen) {
        std::fprintf(stderr, "kdx-draw-cases: no case \"%s\" (--list names them)\n", name);
        return 2;
    }
    Display display;
    if (!display.Open()) {
        std::fprintf(stderr, "kdx-draw-cases: the display did not start: %s\n", display.Error().c_str());
        return 4;
    }
    const int status = measure ? Measure(display, *chosen) : Repeat(display, *chosen, std::strtol(argv[2], nullptr, 10));
    objects = Objects{};
    if (!display.Close()) return 4;
    return status;
}
