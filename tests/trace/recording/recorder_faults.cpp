// The recording driver under failures, one failure point at a time: every
// trace it leaves reads up to its last whole call (never refused as
// corrupt), keeps the call numbering whole, and the recorder leaves no
// library loaded and no file open. A record that cannot be built becomes a
// placeholder; what else the recorder could not keep is named by a loss
// record. And its own shut-down: the trace is finished and the real driver
// released at DrvDisablePDEV, so that unloading the library (DllMain) writes
// no file and frees no library.
#include <gtest/gtest.h>

#include "tests/support/image_compare.h"
#include "tests/trace/recording/faulted_session.h"
#include "tests/trace/recording/recorded_scene.h"

namespace {

using tracetest::FailurePoint;

TEST(RecorderFaults, EveryFailureLeavesAReadableTrace) {
    const std::string path = tracetest::TracePath("faulted.trace");
    const std::vector<FailurePoint> points = tracetest::FailurePoints(path);
    ASSERT_GT(points.size(), 20u);
    size_t placeholders = 0, losses = 0;
    for (const FailurePoint& point : points) {
        SCOPED_TRACE(point.Name());
        const tracetest::FaultedSession s = tracetest::RunFaulted(point, path);
        EXPECT_EQ(s.librariesLeft, 0u);
        EXPECT_EQ(s.filesLeft, 0u);
        if (s.trace.empty()) continue;  // the file was never started
        kdxtrace::Trace trace;
        const kdxtrace::ReadResult read = kdxtrace::ReadTrace(s.trace.data(), s.trace.size(), trace);
        ASSERT_TRUE(kdxtrace::Usable(read.status)) << kdxtrace::StatusName(read.status) << ": " << read.message;
        for (size_t i = 0; i < trace.calls.size(); ++i) ASSERT_EQ(trace.calls[i].number, i + 1);
        for (const kdxtrace::Call& call : trace.calls) placeholders += call.argumentsOmitted || call.outputsOmitted;
        losses += trace.losses.size();
        // A session that opened and closed cleanly is finished whole.
        if (s.opened && s.closed && point.service != "WriteFile" && point.service != "FlushFileBuffers") {
            EXPECT_EQ(read.status, kdxtrace::ReadStatus::Complete) << read.message;
        }
    }
    // The sweep reaches the recorder's own failures.
    EXPECT_GT(placeholders, 0u);
    EXPECT_GT(losses, 0u);
}

// A call whose record is larger than a record may be (the limit lowered for
// the test) keeps its number as a placeholder, and the calls after it are
// whole.
TEST(RecorderFaults, OversizedCallBecomesAPlaceholder) {
    const std::string path = tracetest::TracePath("oversized.trace");
    std::remove(path.c_str());
    kdxplatform::ResetAll();
    kdxhost::DisplayOptions options;
    options.driverPath = KDX_TRACE_DRIVER_PATH;
    kdxplatform::RegistrySetString(options.registryKey, u"TraceFile", tracetest::Wide(path));
    kdxplatform::RegistrySetDword(options.registryKey, u"TraceRecordLimit", 64 * 1024);
    auto display = std::make_unique<kdxhost::Display>(options);
    ASSERT_TRUE(display->Open()) << display->Error();
    tracetest::DrawScene(*display, false);
    std::vector<uint8_t> input(200 * 1024, 0x5A);
    ULONG answer = 0;
    display->DrvEscape(nullptr, 6201, static_cast<ULONG>(input.size()), input.data(), 4, &answer);
    tracetest::DrawScene(*display, false);
    ASSERT_TRUE(display->Close());

    const std::vector<uint8_t> bytes = tracetest::ReadBytes(path);
    kdxtrace::Trace trace;
    const kdxtrace::ReadResult read = kdxtrace::ReadTrace(bytes.data(), bytes.size(), trace);
    ASSERT_EQ(read.status, kdxtrace::ReadStatus::Complete) << read.message;
    size_t escapes = 0, blitsAfter = 0;
    for (const kdxtrace::Call& call : trace.calls) {
        if (call.entry == 26) {
            ++escapes;
            ASSERT_TRUE(call.argumentsOmitted);
            ASSERT_EQ(call.arguments.size(), 1u);
            EXPECT_EQ(call.arguments[0].value, kdxtrace::omitTooLarge);
            EXPECT_GE(call.arguments[0].omittedBytes, input.size());
            EXPECT_TRUE(call.hasResult);
        } else if (escapes && call.entry == 10) {
            ++blitsAfter;
            EXPECT_FALSE(call.argumentsOmitted);
        }
    }
    EXPECT_EQ(escapes, 1u);
    EXPECT_EQ(blitsAfter, 2u);
    EXPECT_EQ(trace.hashes.back().afterCall, trace.calls.back().number);
}

// The shut-down: DrvDisablePDEV finishes the trace and releases the real
// driver; unloading the recorder then writes, flushes and frees nothing.
TEST(RecorderShutDown, UnloadingWritesNothingAndFreesNoLibrary) {
    const std::string path = tracetest::TracePath("shut-down.trace");
    auto display = tracetest::OpenDisplay(true, tracetest::Wide(path));
    tracetest::DrawScene(*display, false);
    display->DisableSurface();
    display->DisablePDEV();
    EXPECT_EQ(kdxplatform::LoadedLibraryCount(), 0u);
    EXPECT_EQ(kdxplatform::OpenFileCount(), 0u);
    const std::vector<uint8_t> finished = tracetest::ReadBytes(path);
    kdxtrace::Trace trace;
    EXPECT_EQ(kdxtrace::ReadTrace(finished.data(), finished.size(), trace).status, kdxtrace::ReadStatus::Complete);

    kdxplatform::ResetCallCounts();
    EXPECT_TRUE(display->Close());
    for (const char* service : {"WriteFile", "FlushFileBuffers", "FreeLibrary", "LoadLibraryW", "CreateFileW"})
        EXPECT_EQ(kdxplatform::CallCount(service), 0u) << service << " during the unload";
    EXPECT_EQ(tracetest::ReadBytes(path), finished);
}

// After DrvDisablePDEV the subsystem may enable the display again: the real
// driver is loaded and started again and draws as before.
TEST(RecorderShutDown, TheDisplayEnablesAgainAfterItsTraceEnded) {
    const std::string path = tracetest::TracePath("again.trace");
    auto direct = tracetest::OpenDisplay(false, u"");
    tracetest::DrawScene(*direct);
    const kdxhost::RgbImage expected = direct->ScreenImage();
    ASSERT_TRUE(direct->Close());

    auto display = tracetest::OpenDisplay(true, tracetest::Wide(path));
    tracetest::DrawScene(*display, false);
    display->DisableSurface();
    display->DisablePDEV();
    ASSERT_TRUE(display->QueryModes());
    ASSERT_TRUE(display->EnablePDEV());
    ASSERT_TRUE(display->EnableSurface());
    tracetest::DrawScene(*display);
    EXPECT_TRUE(ImagesEqual(expected, display->ScreenImage(), "recorder-enabled-again"));
    EXPECT_TRUE(display->Close());
    EXPECT_EQ(kdxplatform::LoadedLibraryCount(), 0u);
    EXPECT_NE(kdxplatform::DebugLog().find("its calls are not recorded"), std::string::npos) << kdxplatform::DebugLog();
}

// Without a "TraceDriver" value the recorder loads the driver beside itself.
TEST(RecorderShutDown, FindsTheDriverBesideItself) {
    const std::string path = tracetest::TracePath("beside.trace");
    kdxplatform::ResetAll();
    kdxhost::DisplayOptions options;
    options.driverPath = KDX_TRACE_DRIVER_PATH;
    kdxplatform::RegistrySetString(options.registryKey, u"TraceFile", tracetest::Wide(path));
    kdxhost::Display display(options);
    ASSERT_TRUE(display.Open()) << display.Error() << "\n" << kdxplatform::DebugLog();
    tracetest::DrawScene(display, false);
    EXPECT_TRUE(display.Close());
    const std::vector<uint8_t> bytes = tracetest::ReadBytes(path);
    kdxtrace::Trace trace;
    EXPECT_EQ(kdxtrace::ReadTrace(bytes.data(), bytes.size(), trace).status, kdxtrace::ReadStatus::Complete);
    EXPECT_EQ(kdxplatform::LoadedLibraryCount(), 0u);
}

}  // namespace
