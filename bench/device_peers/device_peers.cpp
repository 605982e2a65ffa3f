// The peers of the device's drawing cases (bench/draw_cases): what a
// programmer would otherwise write or call for the same work on the same
// inputs and sizes, measured the same way under the counter. (pixman_blt is
// not among them: on an ARMv5 core pixman has no copy of its own and refuses
// the call.)
//
//   kdx-device-peers --list            the case names
//   kdx-device-peers CASE COUNT        draw CASE COUNT times; prints the
//                                      pixels one drawing covers
//   kdx-device-peers --measure CASE    for each item of CASE: the starting
//                                      screen, one drawing, counter window
//                                      2k+1 over two drawings, window 2k+2
//                                      over one, then a line
//     item NAME pixels P windows A B checksum C count N
//   as kdx-draw-cases prints it: P the pixels one drawing covers, C the
//   screen's checksum after the four drawings, N what the case counts from
//   the screen (lit or filled pixels), or 0.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/device_peers/peer_loops.h"
#include "bench/draw_cases/case_inputs.h"
#include "bench/qemu_counter/counter_marks.h"
#if KDX_PEERS_WITH_PIXMAN
#include "bench/device_peers/pixman_peers.h"
#endif

namespace {

using namespace kdxcases;

// The peers' screen: 320 x 240 pixels of 5-6-5, rows 640 bytes apart.
alignas(8) uint32_t screenWords[screenPixels / 2];
uint8_t* ScreenBytes() { return reinterpret_cast<uint8_t*>(screenWords); }
uint16_t* ScreenPixels() { return reinterpret_cast<uint16_t*>(screenWords); }
// A word holds two pixels, so a row is 640 / 4 = 160 words; with no gap between rows this is the
// row's width in words as well.
constexpr int32_t strideWords = screenStride / 4;

// Repacks pixels two to a word with their order in memory unchanged, which gives the loops a
// source aligned to 4 bytes. An odd last pixel would be dropped, since the size is halved rounding
// down.
std::vector<uint32_t> Words(const Pixels& pixels) {
    std::vector<uint32_t> words(pixels.values.size() / 2);
    std::memcpy(words.data(), pixels.values.data(), words.size() * 4);
    return words;
}

// One drawing to be measured. The defaults suit a case that covers the whole screen and starts
// from the shared picture; an empty name is replaced by the case's name in Measure. The draw
// function has to carry its own inputs, because it runs after the function that prepared it has
// returned, and it is called several times.
struct Item {
    std::string name;
    uint64_t pixels = screenPixels;
    bool blackStart = false;
    uint64_t count = 0;
    std::function<void()> draw;
};

// The inputs are built in prepare, which runs for the chosen case alone and before any window
// opens, so building them is not counted.
struct Case {
    const char* name;
    std::function<std::vector<Item>()> prepare;
};

std::vector<Item> One(Item item) { return std::vector<Item>{std::move(item)}; }

// All items share one source and one pattern through the shared pointers their lambdas hold, so
// 256 codes do not need 256 copies, and the operands live as long as any item does.
std::vector<Item> Rop3Items(const std::vector<uint32_t>& codes) {
    const Rop3Operands operands = Rop3Inputs();
    auto source = std::make_shared<std::vector<uint32_t>>(Words(operands.source));
    auto pattern = std::make_shared<std::vector<uint16_t>>(operands.pattern.values);
    std::vector<Item> items;
    for (uint32_t code : codes) {
        char name[16];
        std::snprintf(name, sizeof name, "rop3_%02X", code);
        Item item;
        item.name = name;
        // The width argument is also strideWords, since a full row of 160 words is drawn.
        item.draw = [code, source, pattern] {
            kdxpeers::Rop3Rectangle(code, screenWords, strideWords, source->data(), strideWords, pattern->data(),
                                    strideWords, screenHeight);
        };
        items.push_back(std::move(item));
    }
    return items;
}

// The right and bottom bounds are excluded. Nothing is clipped, so the box must lie within the
// screen.
uint64_t CountScreen(uint16_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    uint64_t n = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) n += ScreenPixels()[y * screenWidth + x] == colour;
    return n;
}

// The spans are computed here, ahead of the drawing, so a window sees the filling alone and not
// the polygon's geometry.
Item SpansItem(const std::vector<Point>& points) {
    auto spans = std::make_shared<std::vector<kdxpeers::Span>>(kdxpeers::PolygonSpans(points, screenWidth, screenHeight));
    Item item;
    item.blackStart = true;
    // The default of a whole screen has to be cleared before the span widths are added up.
    item.pixels = 0;
    for (const kdxpeers::Span& s : *spans) item.pixels += static_cast<uint64_t>(s.right - s.left);
    // Spans of one polygon do not overlap, so on the black starting screen the sum of their widths
    // is also the number of pixels filled.
    item.count = item.pixels;
    item.draw = [spans] { kdxpeers::FillSpans(ScreenBytes(), screenStride, *spans, 0x39); };
    return item;
}

#if KDX_PEERS_WITH_PIXMAN
// The image wraps screenWords itself, so pixman draws straight into the screen the checksum reads.
// It is made at the first drawing, which in Measure comes before the windows.
pixman_image_t* Screen() {
    static kdxpeers::PixmanImage image = kdxpeers::ScreenImage(screenWords, screenWidth, screenHeight, screenStride);
    return image.get();
}

// One bit per pixel selects the a1 mask; any other depth is taken as 4-bit coverage and widened to
// a8. The result depends on how often it is drawn: black is blended over the screen, so each
// further drawing darkens partly covered pixels again.
Item OverSolidItem(int bitsPerPixel) {
    const std::vector<uint8_t> coverage = TextCoverage(bitsPerPixel);
    auto mask = std::make_shared<kdxpeers::OwnedImage>(bitsPerPixel == 1 ? kdxpeers::A1Mask(coverage, screenWidth, screenHeight)
                                                                          : kdxpeers::A8Mask(coverage, screenWidth, screenHeight));
    auto solid = std::make_shared<kdxpeers::PixmanImage>(kdxpeers::SolidImage(0x0000));
    Item item;
    item.draw = [mask, solid] {
        pixman_image_composite32(PIXMAN_OP_OVER, solid->get(), mask->image.get(), Screen(), 0, 0, 0, 0, 0, 0,
                                 screenWidth, screenHeight);
    };
    return item;
}
#endif

// The order here is the order --list prints. Names must be distinct, because main stops at the
// first match.
const Case cases[] = {
    {"memset",
     [] {
         Item item;
         item.draw = [] { kdxpeers::FillWithMemset(ScreenBytes(), screenStride, screenWidth, screenHeight, 0x39); };
         return One(item);
     }},
    {"memmove_rows",
     [] {
         Item item;
         // The bottom row has no row below it to take, so 239 of the 240 rows are written: 320 x
         // 239 = 76480 pixels.
         item.pixels = uint64_t{screenWidth} * (screenHeight - 1);
         item.draw = [] { kdxpeers::ScrollRows(ScreenBytes(), screenStride, screenWidth, screenHeight); };
         return One(item);
     }},
    {"memcpy",
     [] {
         auto source = std::make_shared<std::vector<uint32_t>>(Words(CopySource()));
         Item item;
         item.draw = [source] { std::memcpy(screenWords, source->data(), screenBytes); };
         return One(item);
     }},
    {"rop3_B8", [] { return Rop3Items({0xB8}); }},
    {"rop3_96", [] { return Rop3Items({0x96}); }},
    {"rop3_all",
     [] {
         // Each code becomes an item with two windows of its own, so this case uses windows 1 to
         // 512.
         std::vector<uint32_t> codes(256);
         for (uint32_t code = 0; code < 256; ++code) codes[code] = code;
         return Rop3Items(codes);
     }},
    {"bresenham",
     [] {
         auto segments = std::make_shared<std::vector<Segment>>(RandomSegments());
         Item item;
         item.blackStart = true;
         item.pixels = 0;
         // What each segment lights alone, counted on a black screen inside
         // its box, which is then cleared.
         std::memset(screenWords, 0, screenBytes);
         // Segments are counted one at a time because they cross: counted after all were drawn, a
         // shared pixel would add one instead of one per segment. Clearing just the box restores
         // black for the next segment without wiping the whole screen each time.
         for (const Segment& s : *segments) {
             item.pixels += SegmentPixels(s);
             kdxpeers::Bresenham(ScreenPixels(), screenWidth, s, 0xFFFF);
             // The box spans both ends whichever way the segment runs; from x 10 to x 4 it is left
             // 4, right 11, the right side being excluded.
             const int32_t left = std::min(s.x0, s.x1), top = std::min(s.y0, s.y1);
             const int32_t right = std::max(s.x0, s.x1) + 1, bottom = std::max(s.y0, s.y1) + 1;
             item.count += CountScreen(0xFFFF, left, top, right, bottom);
             for (int32_t y = top; y < bottom; ++y)
                 std::memset(ScreenPixels() + y * screenWidth + left, 0, (right - left) * 2u);
         }
         item.draw = [segments] {
             for (const Segment& s : *segments) kdxpeers::Bresenham(ScreenPixels(), screenWidth, s, 0xFFFF);
         };
         return One(item);
     }},
    {"spans_star", [] { return One(SpansItem(FivePointStar())); }},
    {"spans_poly50", [] { return One(SpansItem(FiftyVertexPolygon())); }},
#if KDX_PEERS_WITH_PIXMAN
    {"pixman_fill",
     [] {
         Item item;
         item.draw = [] { pixman_fill(screenWords, strideWords, 16, 0, 0, screenWidth, screenHeight, 0x1234); };
         return One(item);
     }},
    {"pixman_over_a1", [] { return One(OverSolidItem(1)); }},
    {"pixman_over_a8", [] { return One(OverSolidItem(4)); }},
    {"pixman_nearest",
     [] {
         // The source has half the screen's width and height, and its transform stretches it, so
         // the composite below is given the screen's size and not the source's.
         auto source = std::make_shared<kdxpeers::OwnedImage>(kdxpeers::HalfScaleSource(StretchSource()));
         Item item;
         item.draw = [source] {
             pixman_image_composite32(PIXMAN_OP_SRC, source->image.get(), nullptr, Screen(), 0, 0, 0, 0, 0, 0,
                                      screenWidth, screenHeight);
         };
         return One(item);
     }},
#endif
};

// Puts the screen into a known state, so that an item's checksum does not depend on the items
// drawn before it.
void SetScreen(bool black) {
    if (black) {
        std::memset(screenWords, 0, screenBytes);
        return;
    }
    const Pixels start = StartingScreen();
    std::memcpy(screenWords, start.values.data(), screenBytes);
}

void Measure(const Case& chosen) {
    // Must come before SetScreen, since preparing a case may draw on the screen, as the bresenham
    // case does.
    std::vector<Item> items = chosen.prepare();
    kdxcounter::MarkFrameBuffer(screenWords, screenBytes, screenStride);
    uint32_t window = 0;
    for (Item& item : items) {
        if (item.name.empty()) item.name = chosen.name;
        SetScreen(item.blackStart);
        // A drawing outside the windows takes the first-use costs, such as cold caches and the
        // making of the pixman screen image.
        item.draw();
        // Numbers run on across items: the first item has windows 1 and 2, the second 3 and 4. The
        // first window of a pair holds two drawings, so its figures must be halved to compare with
        // the second.
        const uint32_t instructions = ++window;
        kdxcounter::BeginWindow(instructions);
        item.draw();
        item.draw();
        kdxcounter::EndWindow(instructions);
        const uint32_t traffic = ++window;
        kdxcounter::BeginWindow(traffic);
        item.draw();
        kdxcounter::EndWindow(traffic);
        // The checksum is taken after the window has ended, so reading the screen is not counted.
        std::printf("item %s pixels %" PRIu64 " windows %u %u checksum %08x count %" PRIu64 "\n", item.name.c_str(),
                    item.pixels, instructions, traffic, ScreenChecksum(ScreenBytes(), screenStride), item.count);
    }
}

// Draws on whatever the screen holds, without SetScreen. The printed pixels are those of one
// drawing of each item, not multiplied by the count; for rop3_all that is 256 x 76800 = 19660800.
// A count of 0 still prepares and prints, so such a run costs the set-up alone.
void Repeat(const Case& chosen, long count) {
    std::vector<Item> items = chosen.prepare();
    uint64_t pixels = 0;
    for (Item& item : items) {
        pixels += item.pixels;
        for (long i = 0; i < count; ++i) item.draw();
    }
    std::printf("%s %" PRIu64 "\n", chosen.name, pixels);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const Case& c : cases) std::printf("%s\n", c.name);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: kdx-device-peers CASE COUNT | --measure CASE | --list\n");
        return 2;
    }
    // With --measure the case name is the second argument; otherwise it is the first, and the
    // second is the count.
    const bool measure = std::strcmp(argv[1], "--measure") == 0;
    const char* name = measure ? argv[2] : argv[1];
    for (const Case& c : cases)
        if (std::strcmp(c.name, name) == 0) {
            if (measure)
                Measure(c);
            else
                Repeat(c, std::strtol(argv[2], nullptr, 10));
            return 0;
        }
    std::fprintf(stderr, "kdx-device-peers: no case \"%s\" (--list names them)\n", name);
    return 2;
}
