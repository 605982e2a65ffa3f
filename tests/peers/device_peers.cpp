// The peers that scripts/device-cost.sh counts beside the driver must do the
// driver's work, or their figures flatter it: each peer draws what the
// driver draws through the host, from the same screen and inputs, compared
// as whole screens (lines: the pixels each segment lights).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/device_peers/peer_loops.h"
#include "bench/draw_cases/case_inputs.h"
#include "host/host.h"
#include "tests/support/image_compare.h"
#if KDX_PEERS_WITH_PIXMAN
#include "bench/device_peers/pixman_peers.h"
#endif

namespace {

using namespace kdxhost;
using namespace kdxcases;

// Widens each channel by repeating its top bits in the low ones, so full intensity becomes 0xFF
// and not 0xF8: 0xF800 has r = 31, and 248 | 7 = 255 gives 0xFF0000.
uint32_t Rgb565ToRgb(uint32_t v) {
    const uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// A screen of the peers' layout: 320 x 240 pixels, rows 640 bytes apart,
// in 32-bit words.
struct PeerScreen {
    // Two 16-bit pixels share a word. Word storage gives the alignment that the peers taking
    // 32-bit pointers need, and Bytes() and Pixels() are views of this same memory, not copies.
    std::vector<uint32_t> words = std::vector<uint32_t>(screenPixels / 2);
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
    uint16_t* Pixels() { return reinterpret_cast<uint16_t*>(words.data()); }
    std::vector<uint32_t> Values() {
        return std::vector<uint32_t>(Pixels(), Pixels() + screenPixels);
    }
};

// Packs pairs of 16-bit pixels into words by copying their bytes. The halved size rounds down, so
// an odd last pixel would be dropped.
std::vector<uint32_t> Words(const kdxcases::Pixels& pixels) {
    std::vector<uint32_t> words(pixels.values.size() / 2);
    std::memcpy(words.data(), pixels.values.data(), words.size() * 4);
    return words;
}

// Goes through Set pixel by pixel, so the bitmap's own row spacing need not match the tightly
// packed input. The caller owns the result and keeps it alive while the driver draws from it.
std::unique_ptr<Bitmap> BitmapOf(const kdxcases::Pixels& pixels) {
    auto bitmap = std::make_unique<Bitmap>(pixels.width, pixels.height, BMF_16BPP);
    for (int32_t y = 0; y < pixels.height; ++y)
        for (int32_t x = 0; x < pixels.width; ++x) bitmap->Set(x, y, pixels.At(x, y));
    return bitmap;
}

class DevicePeers : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests may use the display
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(display.Open()) << display.Error(); }

    // Both screens start from the same pixels: the cases' random screen, or
    // black.
    void Start(bool black) {
        const kdxcases::Pixels start = StartingScreen();
        if (black)
            std::fill(peer.words.begin(), peer.words.end(), 0u);
        else
            std::memcpy(peer.words.data(), start.values.data(), screenBytes);
        // Copied from the peer's words, not filled a second time, so both sides begin byte for
        // byte equal in either case.
        std::memcpy(display.FrameBuffer(), peer.words.data(), screenBytes);
    }

    // The panel, read through the host's view of the frame buffer.
    std::vector<uint16_t> Panel() {
        // A snapshot: drawing done after the call does not change the returned pixels.
        std::vector<uint16_t> pixels(screenPixels);
        std::memcpy(pixels.data(), display.FrameBuffer(), screenBytes);
        return pixels;
    }
    std::vector<uint32_t> Screen() {
        const std::vector<uint16_t> pixels = Panel();
        return std::vector<uint32_t>(pixels.begin(), pixels.end());
    }

    ::testing::AssertionResult SamePicture(const std::string& name) {
        return PixelValuesEqual(peer.Values(), Screen(), screenWidth, screenHeight, Rgb565ToRgb, "DevicePeers." + name);
    }

    // Counts exact matches over the whole panel, so the number means "pixels drawn" only if the
    // starting screen held none of that colour.
    uint32_t Lit(uint16_t colour) {
        const std::vector<uint16_t> pixels = Panel();
        return static_cast<uint32_t>(std::count(pixels.begin(), pixels.end(), colour));
    }

    // Lives for one test and is reused by every iteration of its loop; Start is what clears away
    // the previous drawing from both screens.
    Display display;
    PeerScreen peer;
};

// Every code's plain loop against the driver's blit with a source and an
// 8 x 8 pattern brush, on a band of full rows over a random screen.
TEST_F(DevicePeers, Rop3LoopsDrawWhatTheDriverDraws) {
    const Rop3Operands operands = Rop3Inputs();
    auto source = BitmapOf(operands.source);
    auto pattern = BitmapOf(operands.pattern);
    Brush brush(*pattern);
    const std::vector<uint32_t> sourceWords = Words(operands.source);
    // More rows than the pattern's 8, so rows 8 and 9 must wrap round to pattern rows 0 and 1. The
    // comparison covers the whole screen, so it also catches writes below the band.
    constexpr int32_t rows = 10;
    for (uint32_t code = 0; code < 256; ++code) {
        // Needed for each code, since many codes combine with the destination and would otherwise
        // start from the previous result.
        Start(false);
        RECTL rect{0, 0, screenWidth, rows};
        POINTL origin{0, 0};
        // The same code goes into the foreground and background bytes, for instance 0x5A becomes
        // 0x5A5A; with no mask there is only one operation to choose.
        ASSERT_TRUE(display.DrvBitBlt(display.Screen(), source.get(), nullptr, nullptr, nullptr, &rect, &origin,
                                      nullptr, &brush, nullptr, code | code << 8));
        // Strides and width are in 32-bit words here: 640 / 4 = 160 words a row, and 320 pixels
        // make 160 words.
        kdxpeers::Rop3Rectangle(code, peer.words.data(), screenStride / 4, sourceWords.data(), screenStride / 4,
                                operands.pattern.values.data(), screenWidth / 2, rows);
        char name[16];
        std::snprintf(name, sizeof name, "Rop3_%02X", code);
        // Stops at the first code that differs, and the hexadecimal code in the name tells which
        // one.
        ASSERT_TRUE(SamePicture(name));
    }
}

// What a peer and the driver each draw on the same starting screen.
struct DrawingPair {
    const char* name;
    // Passed to Start: true for a black screen, false for the random one.
    bool black;
    // Returns whether the driver accepted the call; the picture is compared separately.
    std::function<bool(Display&)> driver;
    std::function<void(PeerScreen&)> peer;
};

// 0xF0 in both bytes copies the brush and ignores the old pixels, so the random starting screen
// must vanish completely.
BOOL FillScreen(Display& display, ULONG colour) {
    Brush brush(colour);
    RECTL rect{0, 0, screenWidth, screenHeight};
    return display.DrvBitBlt(display.Screen(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, &brush,
                             nullptr, 0xF0F0);
}

// Takes coordinates in sixteenths of a pixel and needs at least one point. Both bytes of the brush
// colour are 0x39, so a peer that fills with single bytes can produce the same pixels.
BOOL FillPolygon(Display& display, const std::vector<Point>& points) {
    Path path;
    path.MoveTo(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) path.LineTo(points[i].x, points[i].y);
    path.Close();
    Brush brush(0x3939);
    return display.DrvFillPath(display.Screen(), &path, nullptr, &brush, nullptr, 0x0D0D, 0);
}

// The lambdas capture the points by value because they run after this function has returned and
// its parameter is gone.
DrawingPair SpansPair(const char* name, std::vector<Point> points) {
    return DrawingPair{name, true, [points](Display& display) { return FillPolygon(display, points) != 0; },
                       [points](PeerScreen& screen) {
                           kdxpeers::FillSpans(screen.Bytes(), screenStride,
                                               kdxpeers::PolygonSpans(points, screenWidth, screenHeight), 0x39);
                       }};
}

// Turns whole pixels into the sixteenths that FillPolygon and PolygonSpans take: 10 becomes 160.
// Cases with fractional corners pass their numbers directly.
std::vector<Point> PixelPoints(std::vector<Point> points) {
    for (Point& p : points) p = Point{p.x * 16, p.y * 16};
    return points;
}

std::vector<DrawingPair> Pairs() {
    std::vector<DrawingPair> pairs = {
        {"FillAndMemset", false, [](Display& display) { return FillScreen(display, 0x3939) != 0; },
         [](PeerScreen& screen) {
             kdxpeers::FillWithMemset(screen.Bytes(), screenStride, screenWidth, screenHeight, 0x39);
         }},
        {"ScrollAndMemmovePerRow", false,
         [](Display& display) {
             // One row short of the screen: row y receives row y + 1, and row 239 has no row below
             // it and keeps its pixels. Source and destination overlap, so rows must be read
             // before they are overwritten.
             RECTL rect{0, 0, screenWidth, screenHeight - 1};
             POINTL from{0, 1};
             return display.DrvBitBlt(display.Screen(), display.Screen(), nullptr, nullptr, nullptr, &rect, &from,
                                      nullptr, nullptr, nullptr, 0xCCCC) != 0;
         },
         [](PeerScreen& screen) { kdxpeers::ScrollRows(screen.Bytes(), screenStride, screenWidth, screenHeight); }},
        {"CopyAndMemcpy", false,
         [](Display& display) {
             // The source lives until the lambda returns, which covers the driver call that reads
             // it.
             auto source = BitmapOf(StretchSource());
             RECTL rect{10, 20, 10 + source->Width(), 20 + source->Height()};
             POINTL from{0, 0};
             return display.DrvBitBlt(display.Screen(), source.get(), nullptr, nullptr, nullptr, &rect, &from, nullptr,
                                      nullptr, nullptr, 0xCCCC) != 0;
         },
         [](PeerScreen& screen) {
             const kdxcases::Pixels source = StretchSource();
             // Repeats the driver's placement at (10, 20) by hand: the first row starts at pixel
             // 20 * 320 + 10 = 6410, and each pixel takes 2 bytes.
             for (int32_t y = 0; y < source.height; ++y)
                 std::memcpy(screen.Pixels() + (20 + y) * screenWidth + 10, &source.values[y * source.width],
                             source.width * 2u);
         }},
        SpansPair("FivePointStar", FivePointStar()),
        SpansPair("FiftyVertexPolygon", FiftyVertexPolygon()),
        // The left column and top row are inside, the right and bottom not.
        SpansPair("SquareOfTenPixels", PixelPoints({{0, 0}, {10, 0}, {10, 10}, {0, 10}})),
        // All three corners between two row centres: nothing is filled.
        SpansPair("TriangleBetweenRows", {{16, 1}, {160, 8}, {40, 15}}),
        // Two squares drawn the same way round: their overlap is filled.
        SpansPair("OverlapWindsTwice",
                  PixelPoints({{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}, {50, 50}, {110, 50}, {110, 110},
                          {50, 110}, {50, 50}})),
        SpansPair("BowTie", PixelPoints({{30, 30}, {200, 150}, {200, 30}, {30, 150}})),
        // Fractional corners, and a polygon that leaves the screen.
        SpansPair("FractionalCorners", {{-37, -5}, {2500, 301}, {5300, 3900}, {700, 3000}}),
    };
#if KDX_PEERS_WITH_PIXMAN
    // The two bytes of 0x1234 differ, so swapped or repeated bytes would show, which a memset
    // colour cannot reveal.
    pairs.push_back({"FillAndPixmanFill", false, [](Display& display) { return FillScreen(display, 0x1234) != 0; },
                     [](PeerScreen& screen) {
                         // pixman takes the stride in 32-bit words, hence the division by 4, and
                         // the width in pixels of 16 bits.
                         pixman_fill(screen.words.data(), screenStride / 4, 16, 0, 0, screenWidth, screenHeight,
                                     0x1234);
                     }});
    pairs.push_back({"TextAndPixmanOverA1", false,
                     [](Display& display) {
                         const std::vector<uint8_t> coverage = TextCoverage(1);
                         Bitmap mask(screenWidth, screenHeight, BMF_1BPP);
                         // The coverage is one entry per pixel in row order: entry 330 belongs to
                         // x = 10, y = 1.
                         for (int32_t i = 0; i < screenPixels; ++i)
                             mask.Set(i % screenWidth, i / screenWidth, coverage[i]);
                         Brush black(0x0000);
                         RECTL rect{0, 0, screenWidth, screenHeight};
                         POINTL origin{0, 0};
                         // Where the mask bit is set, the low byte 0xF0 paints the brush; where it
                         // is clear, the high byte 0xAA keeps the destination. The peer gets the
                         // same effect from compositing a solid colour through a mask.
                         return display.DrvBitBlt(display.Screen(), nullptr, &mask, nullptr, nullptr, &rect, nullptr,
                                                  &origin, &black, nullptr, 0xAAF0) != 0;
                     },
                     [](PeerScreen& screen) {
                         kdxpeers::OwnedImage mask = kdxpeers::A1Mask(TextCoverage(1), screenWidth, screenHeight);
                         kdxpeers::PixmanImage solid = kdxpeers::SolidImage(0x0000);
                         // The image is laid over the peer's own words, so compositing writes
                         // straight into the screen that SamePicture reads.
                         kdxpeers::PixmanImage dest =
                             kdxpeers::ScreenImage(screen.words.data(), screenWidth, screenHeight, screenStride);
                         pixman_image_composite32(PIXMAN_OP_OVER, solid.get(), mask.image.get(), dest.get(), 0, 0, 0,
                                                  0, 0, 0, screenWidth, screenHeight);
                     }});
    pairs.push_back({"StretchAndPixmanNearest", false,
                     [](Display& display) {
                         auto source = BitmapOf(StretchSource());
                         RECTL dest{0, 0, screenWidth, screenHeight};
                         // Half the screen's width and height stretched to all of it, so each
                         // source pixel covers a 2 x 2 block.
                         RECTL from{0, 0, screenWidth / 2, screenHeight / 2};
                         return display.DrvAnyBlt(display.Screen(), source.get(), nullptr, nullptr, nullptr, nullptr,
                                                  &dest, &from, nullptr, nullptr, nullptr, 0xCCCC, 0, 0) != 0;
                     },
                     [](PeerScreen& screen) {
                         kdxpeers::OwnedImage source = kdxpeers::HalfScaleSource(StretchSource());
                         kdxpeers::PixmanImage dest =
                             kdxpeers::ScreenImage(screen.words.data(), screenWidth, screenHeight, screenStride);
                         // The composite spans the full screen although the source has half its
                         // size, so the scaling has to come from the image that HalfScaleSource
                         // prepared. PIXMAN_OP_SRC replaces the old pixels without blending.
                         pixman_image_composite32(PIXMAN_OP_SRC, source.image.get(), nullptr, dest.get(), 0, 0, 0, 0,
                                                  0, 0, screenWidth, screenHeight);
                     }});
#endif
    return pairs;
}

// Both sides start afresh for each pair. A refused driver call ends the test, while a differing
// picture is recorded and the remaining pairs still run.
TEST_F(DevicePeers, PeersDrawWhatTheDriverDraws) {
    for (const DrawingPair& pair : Pairs()) {
        SCOPED_TRACE(pair.name);
        Start(pair.black);
        ASSERT_TRUE(pair.driver(display));
        pair.peer(peer);
        EXPECT_TRUE(SamePicture(pair.name));
    }
}

// The Bresenham peer lights as many pixels as the driver's copy-pen line,
// segment by segment: the case's random segments and one of each direction.
TEST_F(DevicePeers, BresenhamLightsWhatTheDriverLights) {
    std::vector<Segment> segments = RandomSegments();
    // Covers horizontal, vertical, diagonal and sloped segments running both ways, then the
    // limits: a step of one pixel and a segment that ends where it starts.
    const Segment directions[] = {
        {10, 10, 200, 10},  {200, 12, 10, 12},   {5, 5, 5, 200},     {7, 200, 7, 5},   {20, 20, 120, 120},
        {120, 20, 20, 120}, {20, 200, 120, 100}, {120, 200, 20, 100}, {0, 0, 319, 37}, {319, 239, 300, 0},
        {50, 50, 51, 50},   {60, 60, 60, 60},
    };
    segments.insert(segments.end(), std::begin(directions), std::end(directions));
    Brush white(0xFFFF);
    LineAttributes attributes;
    for (const Segment& s : segments) {
        SCOPED_TRACE(testing::Message() << "(" << s.x0 << ", " << s.y0 << ") to (" << s.x1 << ", " << s.y1 << ")");
        // Black is required here, because Lit counts white pixels and the random screen could
        // already contain some.
        Start(true);
        Path path;
        path.MoveToPixel(s.x0, s.y0).LineToPixel(s.x1, s.y1);
        ASSERT_TRUE(display.DrvStrokePath(display.Screen(), &path, nullptr, nullptr, &white, nullptr, &attributes,
                                          0x0D0D));
        // Must be read now: the peer's screen is copied over the frame buffer below, and the
        // driver's line is lost.
        const uint32_t driverLit = Lit(0xFFFF);
        kdxpeers::Bresenham(peer.Pixels(), screenWidth, s, 0xFFFF);
        // Puts the peer's line on the panel so that the same Lit counts both. Only the numbers are
        // compared, so the two lines may choose different pixels on a slope.
        std::memcpy(display.FrameBuffer(), peer.words.data(), screenBytes);
        EXPECT_EQ(Lit(0xFFFF), driverLit);
        // Checks against the count worked out from the segment's ends too, so a mistake shared by
        // driver and peer would still fail.
        EXPECT_EQ(driverLit, SegmentPixels(s));
    }
}

}  // namespace
