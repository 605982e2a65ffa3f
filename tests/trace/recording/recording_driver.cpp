// The recording driver through the host: it draws exactly what the real
// driver draws, whether or not its trace can be written, writes a trace the
// reader reads whole, stores each source's pixels once, and leaves nothing
// loaded, open or mapped when it is unloaded.
#include <gtest/gtest.h>

#include <set>

#include "tests/support/image_compare.h"
#include "tests/trace/recording/recorded_scene.h"

namespace {

using tracetest::DrawScene;
using tracetest::OpenDisplay;

// The panel after the scene, drawn through the real driver alone.
kdxhost::RgbImage RealPanel() {
    auto display = OpenDisplay(false, u"");
    DrawScene(*display);
    kdxhost::RgbImage panel = display->ScreenImage();
    EXPECT_TRUE(display->Close());
    return panel;
}

struct TraceCase {
    const char* name;
    const char* file;        // under the test output directory; "" for no TraceFile value
    const char* failing;     // a service made to fail, or ""
    int failingCall;         // its call that fails, counted from the start
    bool writesWhole;        // the trace reads complete
    bool reportsTrouble;     // the debug output says the trace could not be written
};

const TraceCase traceCases[] = {
    {"Writable", "scene.trace", "", 0, true, false},
    {"NoTraceFile", "", "", 0, false, false},
    {"MissingDirectory", "no-such-directory/scene.trace", "", 0, false, true},
    {"PathIsADirectory", ".", "", 0, false, true},
    // Header, start-up values, then whole calls every 16: the calls of the
    // first batch stay readable.
    {"FourthWriteFails", "fourth-write-fails.trace", "WriteFile", 4, false, true},
};

class RecordingDriver : public ::testing::TestWithParam<TraceCase> {};

TEST_P(RecordingDriver, DrawsWhatTheRealDriverDraws) {
    const TraceCase& c = GetParam();
    const std::string path = *c.file ? tracetest::TracePath(c.file) : "";
    if (std::string(c.file) != ".") std::remove(path.c_str());
    const kdxhost::RgbImage expected = RealPanel();

    auto display = OpenDisplay(true, tracetest::Wide(path), c.failing, c.failingCall);
    DrawScene(*display);
    EXPECT_TRUE(ImagesEqual(expected, display->ScreenImage(), std::string("recording-") + c.name));
    EXPECT_TRUE(display->Close()) << display->Error();
    const std::string log = kdxplatform::DebugLog();
    EXPECT_EQ(kdxplatform::LoadedLibraryCount(), 0u);
    EXPECT_EQ(kdxplatform::OpenFileCount(), 0u);
    EXPECT_EQ(kdxplatform::ReservationCount(), 0u);
    EXPECT_EQ(log.find("kdxtrace: cannot") != std::string::npos, c.reportsTrouble) << log;

    if (!*c.file || std::string(c.file) == ".") return;
    const std::vector<uint8_t> bytes = tracetest::ReadBytes(path);
    kdxtrace::Trace trace;
    const kdxtrace::ReadResult read = kdxtrace::ReadTrace(bytes.data(), bytes.size(), trace);
    if (c.writesWhole) {
        EXPECT_EQ(read.status, kdxtrace::ReadStatus::Complete) << read.message;
    } else if (!bytes.empty()) {
        // What reached the file before the failure reads up to a whole call.
        EXPECT_TRUE(read.status == kdxtrace::ReadStatus::Truncated) << kdxtrace::StatusName(read.status) << ": "
                                                                    << read.message;
        if (*c.failing) {
            EXPECT_GE(trace.calls.size(), 16u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TraceFiles, RecordingDriver, ::testing::ValuesIn(traceCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordingDriverTrace, HoldsEveryCallInOrderWithItsResult) {
    const std::string path = tracetest::TracePath("calls.trace");
    auto display = OpenDisplay(true, tracetest::Wide(path));
    DrawScene(*display);
    const DRVENABLEDATA entries = display->Entries();
    ASSERT_TRUE(display->Close());

    const std::vector<uint8_t> bytes = tracetest::ReadBytes(path);
    kdxtrace::Trace trace;
    ASSERT_EQ(kdxtrace::ReadTrace(bytes.data(), bytes.size(), trace).status, kdxtrace::ReadStatus::Complete);
    // The start-up as the host makes it, then the scene's first calls.
    const std::vector<std::string> start = {"DisplayInit",   "DrvEnableDriver", "DrvGetModes", "DrvGetModes",
                                            "DrvEnablePDEV", "DrvEnableSurface", "DrvBitBlt",  "DrvBitBlt"};
    ASSERT_GE(trace.calls.size(), start.size());
    for (size_t i = 0; i < start.size(); ++i) {
        EXPECT_EQ(kdxtrace::TraceEntryName(trace.calls[i].entry), start[i]) << "call " << i + 1;
        EXPECT_EQ(trace.calls[i].number, i + 1);
        EXPECT_TRUE(trace.calls[i].hasResult);
    }
    // The shut-down ends it.
    ASSERT_GE(trace.calls.size(), 2u);
    EXPECT_EQ(kdxtrace::TraceEntryName(trace.calls[trace.calls.size() - 2].entry), "DrvDisableSurface");
    EXPECT_EQ(kdxtrace::TraceEntryName(trace.calls.back().entry), "DrvDisablePDEV");
    // The pattern brush was realized inside the paint that needed it.
    bool nested = false;
    for (const kdxtrace::Call& call : trace.calls)
        if (call.entry == 6) {
            nested = nested || call.depth == 1;
            ASSERT_EQ(call.arguments.size(), 6u);
            EXPECT_EQ(call.arguments[2].surface.kind, kdxtrace::surfaceBitmap);
            EXPECT_EQ(call.arguments[4].kind, kdxtrace::itemXlate);
        }
    EXPECT_TRUE(nested);
    // Every recorder stands where the real driver has an entry, and only there.
    const DRVENABLEDATA real = [] {
        auto direct = OpenDisplay(false, u"");
        DRVENABLEDATA e = direct->Entries();
        EXPECT_TRUE(direct->Close());
        return e;
    }();
    const auto* recorded = reinterpret_cast<void* const*>(&entries);
    const auto* original = reinterpret_cast<void* const*>(&real);
    for (int i = 0; i < kdxhost::entryCount; ++i)
        EXPECT_EQ(recorded[i] == nullptr, original[i] == nullptr) << kdxtrace::TraceEntryName(static_cast<uint32_t>(i));
    // Screen hashes once the screen exists, the last after the last call.
    ASSERT_FALSE(trace.hashes.empty());
    EXPECT_EQ(trace.hashes.back().afterCall, trace.calls.back().number);
    EXPECT_EQ(trace.hashes.back().width, kdxhost::panelWidth);
    EXPECT_EQ(trace.hashes.back().bitsPerPixel, 16u);
}

TEST(RecordingDriverTrace, StoresTheSameSourcePixelsOnce) {
    const std::string path = tracetest::TracePath("blobs.trace");
    auto display = OpenDisplay(true, tracetest::Wide(path));
    DrawScene(*display);
    ASSERT_TRUE(display->Close());
    const std::vector<uint8_t> bytes = tracetest::ReadBytes(path);
    // Walk the chunks: count the blob chunks and the hashes the calls name.
    size_t blobChunks = 0;
    for (size_t at = kdxtrace::headerSize; at + 8 <= bytes.size();) {
        const uint32_t tag = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
        const uint32_t length = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | uint32_t(bytes[at + 7]) << 24;
        blobChunks += tag == kdxtrace::tagBlob;
        at += 12 + length;
    }
    kdxtrace::Trace trace;
    ASSERT_EQ(kdxtrace::ReadTrace(bytes.data(), bytes.size(), trace).status, kdxtrace::ReadStatus::Complete);
    std::set<uint64_t> named;
    size_t uses = 0;
    for (const kdxtrace::Call& call : trace.calls)
        for (const kdxtrace::Item& item : call.arguments)
            if (item.kind == kdxtrace::itemSurface && item.surface.kind == kdxtrace::surfaceBitmap) {
                named.insert(item.surface.hash);
                ++uses;
            }
    EXPECT_EQ(blobChunks, named.size());
    EXPECT_EQ(trace.blobs.size(), named.size());
    EXPECT_LT(named.size(), uses);  // the photo is drawn three times
}

TEST(RecordingDriverTrace, RefusesToStartWithoutARealDriver) {
    kdxplatform::ResetAll();
    kdxhost::DisplayOptions options;
    options.driverPath = KDX_TRACE_DRIVER_PATH;
    kdxplatform::RegistrySetString(options.registryKey, u"TraceDriver", u"/no/such/driver.so");
    kdxhost::Display display(options);
    ASSERT_TRUE(display.SetUpPlatform());
    ASSERT_TRUE(display.Load());
    EXPECT_EQ(display.DisplayInit(options.registryKey.c_str()), 0);
    EXPECT_EQ(display.EnableDriver(), 0);
    EXPECT_NE(kdxplatform::DebugLog().find("kdxtrace: cannot load the driver /no/such/driver.so"), std::string::npos)
        << kdxplatform::DebugLog();
    EXPECT_TRUE(display.Close());
    EXPECT_EQ(kdxplatform::LoadedLibraryCount(), 0u);
}

}  // namespace
