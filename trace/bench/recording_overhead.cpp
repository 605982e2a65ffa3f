// The recording driver's cost on the built-in demo: the demo's calls (from a
// trace of it) made through the real driver, and through the recording
// driver writing a trace, in the same run. Each iteration times one round of
// the drawing calls inside the entry points, after a first round that stored
// every bitmap once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>

#include "host/driver_library.h"
#include "tools/kdx-sim/demo.h"
#include "tools/kdx-sim/runner.h"
#include "tools/kdx-sim/trace_replay.h"

namespace {

std::string TemporaryFile(const char* what) {
    return "/tmp/kdx-recording-overhead-" + std::to_string(getpid()) + "-" + what + ".trace";
}

// A trace of the demo, recorded once.
const std::string& DemoTrace() {
    static const std::string path = [] {
        const std::string file = TemporaryFile("demo");
        kdxsim::RunOptions options;
        options.outputDirectory = "/tmp";
        options.recordTrace = file;
        std::ostringstream out, err;
        kdxsim::RunScriptText("demo.kdx", std::string(KDX_SOURCE_DIR) + "/examples", std::string(kdxsim::DemoScript()),
                              options, out, err);
        return file;
    }();
    return path;
}

// The recording driver hashes the screen after every `interval` calls (0:
// at the end only; -1: its default).
void Round(benchmark::State& state, bool recording, int interval) {
    const std::string real = kdxhost::DriverLibrary::DefaultPath();
    const std::string written = TemporaryFile("rerecorded");
    std::vector<std::pair<std::u16string, std::u16string>> strings;
    if (recording) {
        strings.emplace_back(u"TraceDriver", std::u16string(real.begin(), real.end()));
        strings.emplace_back(u"TraceFile", std::u16string(written.begin(), written.end()));
    }
    std::vector<std::pair<std::u16string, uint32_t>> numbers;
    if (recording && interval >= 0) numbers.emplace_back(u"TraceScreenHashInterval", static_cast<uint32_t>(interval));
    // One untimed run first, so that neither side pays for a cold process.
    {
        std::vector<double> rounds;
        std::string error;
        kdxsim::TimeDrawing(DemoTrace(), recording ? KDX_TRACE_DRIVER_PATH : real, strings, numbers, 2, rounds, error);
    }
    for (auto _ : state) {
        std::vector<double> rounds;
        std::string error;
        if (!kdxsim::TimeDrawing(DemoTrace(), recording ? KDX_TRACE_DRIVER_PATH : real, strings, numbers, 2, rounds,
                                 error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(rounds[1]);
    }
    std::remove(written.c_str());
}

void DemoThroughTheDriver(benchmark::State& state) { Round(state, false, 0); }
// Arguments: the screen hash interval (-1: the recording driver's default).
void DemoThroughTheRecordingDriver(benchmark::State& state) {
    Round(state, true, static_cast<int>(state.range(0)));
}

BENCHMARK(DemoThroughTheDriver)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(DemoThroughTheRecordingDriver)->Arg(-1)->Arg(0)->Arg(1)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
