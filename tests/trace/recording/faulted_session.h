// A session through the recording driver with one failure point failed: the
// n-th allocation of the driver's heaps (the recorder's and the real
// driver's), or the n-th call of a core service. The scene covers what the
// recorder must keep under failures: a source's pixels, a pattern brush
// through a translation with palettes, a device bitmap drawn on and used as a
// source, a fill whose path record outgrows the recorder's first buffer, a
// palette and an escape. Drawing results are not checked here: a failure may
// as well hit the real driver.
#pragma once

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform_control.h"
#include "trace/reader/trace_reader.h"

namespace tracetest {

struct FailurePoint {
    std::string service;  // "" for an allocation
    int n = 0;            // 0: nothing fails
    std::string Name() const {
        return (service.empty() ? std::string("allocation") : service) + " " + std::to_string(n);
    }
};

// The services whose failure the recorder must survive.
inline const std::vector<std::string>& RecorderServices() {
    static const std::vector<std::string> services = {"RegOpenKeyExW", "RegQueryValueExW", "VirtualAlloc",
                                                      "VirtualCopy",   "LoadLibraryW",     "GetProcAddressW",
                                                      "WriteFile",     "FlushFileBuffers", "GetModuleFileNameW"};
    return services;
}

inline void DrawFaultScene(kdxhost::Display& d) {
    using namespace kdxhost;
    RECTL all{0, 0, panelWidth, panelHeight};
    Brush grey(0x8410);
    d.DrvBitBlt(d.Screen(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, &grey, nullptr, 0xF0F0);
    Bitmap photo(24, 16, BMF_16BPP);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) photo.Set(x, y, static_cast<uint32_t>(x * 2000 + y * 97));
    RECTL a{10, 10, 34, 26};
    POINTL origin{0, 0};
    d.DrvBitBlt(d.Screen(), &photo, nullptr, nullptr, nullptr, &a, &origin, nullptr, nullptr, nullptr, 0xCCCC);
    Bitmap checker(8, 8, BMF_1BPP);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) checker.Set(x, y, static_cast<uint32_t>((x + y) & 1));
    Translation mono(PAL_INDEXED, {PaletteEntry(0, 0, 0), PaletteEntry(255, 255, 0)}, PAL_BITFIELDS,
                     {0xF800, 0x07E0, 0x001F});
    Brush pattern(checker, &mono);
    ClipRegion box(RECTL{100, 10, 140, 40});
    d.DrvPaint(d.Screen(), &box, &pattern, &origin, R2_COPYPEN | (R2_COPYPEN << 8));
    if (auto back = d.CreateDeviceBitmap(32, 32, BMF_16BPP)) {
        RECTL whole{0, 0, 32, 32};
        Brush red(0xF800);
        d.DrvBitBlt(back.get(), nullptr, nullptr, nullptr, nullptr, &whole, nullptr, nullptr, &red, nullptr, 0xF0F0);
        RECTL to{200, 10, 232, 42};
        d.DrvBitBlt(d.Screen(), back.get(), nullptr, nullptr, nullptr, &to, &origin, nullptr, nullptr, nullptr, 0xCCCC);
        d.DeleteDeviceBitmap(*back);
    }
    // A zig-zag of 600 points: its record is larger than the recorder's
    // first buffer.
    Path zigzag;
    zigzag.MoveToPixel(10, 60);
    for (int i = 1; i < 600; ++i) zigzag.LineToPixel(10 + i / 2, i % 2 ? 200 : 60);
    zigzag.Close();
    Brush blue(0x001F);
    d.DrvFillPath(d.Screen(), &zigzag, nullptr, &blue, nullptr, R2_COPYPEN | (R2_COPYPEN << 8), 2);
    Palette palette({PaletteEntry(1, 2, 3), PaletteEntry(4, 5, 6)});
    d.DrvSetPalette(&palette, 0, 0, 2);
    ULONG query = 6202, answer = 0;
    d.DrvEscape(nullptr, QUERYESCSUPPORT, 4, &query, 4, &answer);
}

// What one faulted session left.
struct FaultedSession {
    bool opened = false;
    bool closed = false;
    size_t librariesLeft = 0, filesLeft = 0;
    std::vector<uint8_t> trace;
};

// Runs the scene through the recording driver into `path` with `point`
// failed (counted from the platform's fresh start).
inline FaultedSession RunFaulted(const FailurePoint& point, const std::string& path) {
    FaultedSession session;
    std::remove(path.c_str());
    kdxplatform::ResetAll();
    kdxhost::DisplayOptions options;
    const std::string real = options.driverPath;
    options.driverPath = KDX_TRACE_DRIVER_PATH;
    kdxplatform::RegistrySetString(options.registryKey, u"TraceDriver", std::u16string(real.begin(), real.end()));
    kdxplatform::RegistrySetString(options.registryKey, u"TraceFile", std::u16string(path.begin(), path.end()));
    kdxplatform::RegistrySetDword(options.registryKey, u"TraceScreenHashInterval", 4);
    if (point.n > 0) {
        if (point.service.empty()) kdxplatform::FailNthAllocation(point.n);
        else kdxplatform::FailNthCall(point.service, point.n);
    }
    {
        kdxhost::Display display(options);
        session.opened = display.Open();
        if (session.opened) DrawFaultScene(display);
        session.closed = display.Close();
    }
    kdxplatform::ClearFailures();
    session.librariesLeft = kdxplatform::LoadedLibraryCount();
    session.filesLeft = kdxplatform::OpenFileCount();
    std::ifstream file(path, std::ios::binary);
    session.trace.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return session;
}

// Every failure point of the session: each allocation and each call of the
// recorder's services that a clean run makes.
inline std::vector<FailurePoint> FailurePoints(const std::string& path) {
    RunFaulted({}, path);
    const uint64_t allocations = kdxplatform::CallCount("RuntimeHeapAlloc") + kdxplatform::CallCount("LocalAlloc") +
                                 kdxplatform::CallCount("LocalReAlloc");
    std::vector<std::pair<std::string, uint64_t>> calls;
    for (const std::string& service : RecorderServices()) calls.emplace_back(service, kdxplatform::CallCount(service));
    std::vector<FailurePoint> points;
    for (uint64_t n = 1; n <= allocations; ++n) points.push_back({"", static_cast<int>(n)});
    for (const auto& [service, count] : calls)
        for (uint64_t n = 1; n <= count; ++n) points.push_back({service, static_cast<int>(n)});
    return points;
}

}  // namespace tracetest
