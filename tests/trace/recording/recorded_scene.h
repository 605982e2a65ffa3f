// A display driven through the recording driver or straight through the real
// one, and a scene that exercises the recorded kinds of arguments: pattern
// and solid brushes, sources with and without translations, masks, clip
// lists, paths with styles, device bitmaps, the pointer, palette, escape and
// contrast requests.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform_control.h"
#include "trace/reader/trace_reader.h"

namespace tracetest {

// A file of this test process (tests of one file run in parallel processes).
inline std::string TracePath(const std::string& name) {
    const std::string directory = std::string(KDX_TEST_OUTPUT_DIR) + "/trace-" + std::to_string(getpid());
    mkdir(std::string(KDX_TEST_OUTPUT_DIR).c_str(), 0755);
    mkdir(directory.c_str(), 0755);
    return directory + "/" + name;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A fresh platform and a display over the recording driver (writing
// `traceFile` unless it is empty) or over the real driver.
// `failing` names a core service whose n-th call from the start fails.
inline std::unique_ptr<kdxhost::Display> OpenDisplay(bool recording, const std::u16string& traceFile,
                                                    const std::string& failing = "", int n = 0) {
    kdxplatform::ResetAll();
    if (!failing.empty()) {
        EXPECT_TRUE(kdxplatform::FailNthCall(failing, n));
    }
    kdxhost::DisplayOptions options;
    const std::string real = options.driverPath;
    if (recording) {
        options.driverPath = KDX_TRACE_DRIVER_PATH;
        std::u16string wide(real.begin(), real.end());
        kdxplatform::RegistrySetString(options.registryKey, u"TraceDriver", wide);
        if (!traceFile.empty()) kdxplatform::RegistrySetString(options.registryKey, u"TraceFile", traceFile);
    }
    auto display = std::make_unique<kdxhost::Display>(options);
    EXPECT_TRUE(display->Open()) << display->Error();
    return display;
}

inline std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Every call of the scene; `full` adds the calls beyond a few blits.
inline void DrawScene(kdxhost::Display& d, bool full = true) {
    using namespace kdxhost;
    RECTL all{0, 0, panelWidth, panelHeight};
    Brush grey(0x8410);
    ASSERT_TRUE(d.DrvBitBlt(d.Screen(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, &grey, nullptr,
                            0xF0F0));
    Bitmap photo(24, 16, BMF_16BPP);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) photo.Set(x, y, static_cast<uint32_t>(x * 2000 + y * 97));
    RECTL a{10, 10, 34, 26};
    POINTL origin{0, 0};
    ASSERT_TRUE(d.DrvBitBlt(d.Screen(), &photo, nullptr, nullptr, nullptr, &a, &origin, nullptr, nullptr, nullptr,
                            0xCCCC));
    if (!full) return;
    // The same source again: its pixels are stored once.
    RECTL b{40, 10, 64, 26};
    ClipRegion stripes(std::vector<RECTL>{{0, 12, 320, 14}, {0, 18, 320, 22}});
    ASSERT_TRUE(d.DrvBitBlt(d.Screen(), &photo, nullptr, &stripes, nullptr, &b, &origin, nullptr, nullptr, nullptr,
                            0x6666));
    // An 8-bpp source through a table, bottom-up.
    Bitmap indexed(16, 8, BMF_8BPP, true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) indexed.Set(x, y, static_cast<uint32_t>((x + y) % 4));
    Translation table = Translation::Table({0xF800, 0x07E0, 0x001F, 0xFFFF});
    RECTL c{70, 10, 86, 18};
    ASSERT_TRUE(d.DrvBitBlt(d.Screen(), &indexed, nullptr, nullptr, &table, &c, &origin, nullptr, nullptr, nullptr,
                            0xCCCC));
    // A pattern brush through a general translation, painted through a clip.
    Bitmap checker(8, 8, BMF_1BPP);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) checker.Set(x, y, static_cast<uint32_t>((x + y) & 1));
    Translation mono(PAL_INDEXED, {PaletteEntry(0, 0, 0), PaletteEntry(255, 255, 0)}, PAL_BITFIELDS,
                     {0xF800, 0x07E0, 0x001F});
    Brush pattern(checker, &mono);
    ClipRegion box(RECTL{100, 10, 140, 40});
    POINTL phase{3, 1};
    ASSERT_TRUE(d.DrvPaint(d.Screen(), &box, &pattern, &phase, R2_COPYPEN | (R2_COPYPEN << 8)));
    ClipRegion box2(RECTL{150, 10, 170, 40});
    ASSERT_TRUE(d.DrvPaint(d.Screen(), &box2, &pattern, &phase, R2_XORPEN | (R2_XORPEN << 8)));
    // A monochrome mask, as text is drawn.
    Bitmap mask(20, 10, BMF_1BPP);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) mask.Set(x, y, static_cast<uint32_t>((x * y) % 3 == 0));
    Brush yellow(0xFFE0);
    RECTL m{180, 10, 200, 20};
    ASSERT_TRUE(d.DrvBitBlt(d.Screen(), nullptr, &mask, nullptr, nullptr, &m, nullptr, &origin, &yellow, nullptr,
                            0xAAF0));
    // A styled path through a clip list, and a filled star.
    Path frame;
    frame.MoveToPixel(10, 50).LineToPixel(300, 60).LineToPixel(150, 200).Close();
    LineAttributes dashed(LA_STYLED, {4, 2, 1, 2});
    ClipRegion halves(std::vector<RECTL>{{0, 40, 160, 240}, {170, 40, 320, 240}});
    Brush white(0xFFFF);
    ASSERT_TRUE(d.DrvStrokePath(d.Screen(), &frame, &halves, nullptr, &white, nullptr, &dashed,
                                R2_COPYPEN | (R2_COPYPEN << 8)));
    Path star;
    star.MoveTo(160 * 16, 80 * 16).LineTo(183 * 16 + 8, 152 * 16).LineTo(122 * 16, 107 * 16)
        .LineTo(198 * 16, 107 * 16).LineTo(136 * 16 + 8, 152 * 16).Close();
    ASSERT_TRUE(d.DrvFillPath(d.Screen(), &star, nullptr, &pattern, &phase, R2_COPYPEN | (R2_COPYPEN << 8),
                              2 /* FP_WINDINGMODE */));
    // A device bitmap drawn on, used as a source and deleted.
    auto back = d.CreateDeviceBitmap(32, 32, BMF_16BPP);
    ASSERT_TRUE(back);
    RECTL whole{0, 0, 32, 32};
    Brush red(0xF800);
    ASSERT_TRUE(d.DrvBitBlt(back.get(), nullptr, nullptr, nullptr, nullptr, &whole, nullptr, nullptr, &red, nullptr,
                            0xF0F0));
    RECTL inner{4, 4, 28, 20};
    ASSERT_TRUE(d.DrvBitBlt(back.get(), &photo, nullptr, nullptr, nullptr, &inner, &origin, nullptr, nullptr, nullptr,
                            0xCCCC));
    RECTL stretched{220, 60, 300, 120};
    ASSERT_TRUE(d.DrvAnyBlt(d.Screen(), back.get(), nullptr, nullptr, nullptr, nullptr, &stretched, &whole, nullptr,
                            nullptr, nullptr, 0xCCCC, 0, 8));
    RECTL keyed{220, 130, 252, 162};
    ASSERT_TRUE(d.DrvTransparentBlt(d.Screen(), back.get(), nullptr, nullptr, &keyed, &whole, 0xF800));
    d.DeleteDeviceBitmap(*back);
    // Pointer, palette and control requests.
    Bitmap cross(8, 16, BMF_1BPP);
    cross.Fill(1);
    for (int i = 0; i < 8; ++i) {
        cross.Set(i, 3, 0);
        cross.Set(3, i, 0);
        cross.Set(i, 8, 0);
    }
    d.DrvSetPointerShape(d.Screen(), &cross, nullptr, nullptr, 3, 3, 100, 100, nullptr, 0);
    d.DrvMovePointer(d.Screen(), 120, 110, nullptr);
    Palette palette({PaletteEntry(1, 2, 3), PaletteEntry(4, 5, 6)});
    d.DrvSetPalette(&palette, 0, 0, 2);
    ULONG query = 6202, answer = 0;
    d.DrvEscape(nullptr, QUERYESCSUPPORT, 4, &query, 4, &answer);
    ULONG contrast = 5;
    d.DrvContrastControl(0, &contrast);
    d.DrvPowerHandler(TRUE);
    d.DrvPowerHandler(FALSE);
}

}  // namespace tracetest
