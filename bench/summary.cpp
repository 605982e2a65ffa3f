// The suite's main: runs every registered case (the driver's, its peers' and
// the inner-loop comparisons), then prints one table that sets each driver
// case against its peer from the same run, with the target the driver is
// held to. Times are the median of the repetitions when there are several
// (--benchmark_repetitions), else the one run; CPU time per iteration,
// divided by the case's work units.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_case.h"
#include "bench/bench_inputs.h"

namespace {

struct Measured {
    double nanosecondsPerIteration = 0;
    double units = 0;
    bool fromMedian = false;
};

// Keeps what the console reporter shows, per case name.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            Measured& m = measured[run.run_name.function_name];
            if (m.fromMedian && !median) continue;
            m.nanosecondsPerIteration = run.GetAdjustedCPUTime() * NanosecondsPer(run.time_unit);
            const auto units = run.counters.find("units");
            m.units = units == run.counters.end() ? 1 : units->second.value;
            m.fromMedian = median;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, Measured> measured;

private:
    static double NanosecondsPer(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1;
            case benchmark::kMicrosecond: return 1e3;
            case benchmark::kMillisecond: return 1e6;
            case benchmark::kSecond: return 1e9;
        }
        return 1;
    }
};

// One line of the table. With a ratio target the driver's time over the
// peer's must not exceed it; with an absolute one the driver's time per unit
// (in the row's unit) must not. No target: shown for information.
struct Row {
    const char* work;
    const char* driver;
    const char* peer;
    const char* peerLabel;
    enum Target { Ratio, Absolute, None } target;
    double limit;
    bool perIteration;  // times per whole iteration in milliseconds, else nanoseconds per unit
};

const Row rows[] = {
    {"full-screen solid fill (PATCOPY)", "driver/fill", "peer/memset", "memset", Row::Ratio, 1.5, false},
    {"  the same", "driver/fill", "peer/pixman_fill", "pixman_fill", Row::None, 0, false},
    {"one-row scroll, screen to screen", "driver/scroll", "peer/memmove_rows", "memmove per row", Row::Ratio, 1.1, false},
    {"16-bpp bitmap to screen copy", "driver/copy", "peer/memcpy", "memcpy", Row::Ratio, 1.1, false},
    {"  the same", "driver/copy", "peer/pixman_blt", "pixman_blt", Row::None, 0, false},
    {"1-bit text, ROP4 0xAAF0", "driver/text1", "peer/pixman_over_a1", "pixman OVER a1", Row::Ratio, 0.25, false},
    {"4-bit antialiased text", "driver/text4", "peer/pixman_over_a8", "pixman OVER a8", Row::Ratio, 0.8, false},
    {"stretch 160x120 -> 320x240 SRCCOPY", "driver/stretch", "peer/pixman_scale_nearest", "pixman nearest", Row::Ratio, 1.5, false},
    {"ROP3 0xB8, pattern and source", "driver/rop3_B8", "peer/minterm_B8", "64-bit minterms", Row::Absolute, 1.5, false},
    {"ROP3 0xE2, pattern and source", "driver/rop3_E2", "peer/minterm_E2", "64-bit minterms", Row::Absolute, 1.5, false},
    {"ROP3 0x96, pattern and source", "driver/rop3_96", "peer/bitwise_96", "bit by bit", Row::Absolute, 1.5, false},
    {"  the same", "driver/rop3_96", "peer/minterm_96", "64-bit minterms", Row::None, 0, false},
    {"all 256 ROP3s, mean", "driver/rop3_all", "peer/minterm_all", "64-bit minterms", Row::Absolute, 1.5, false},
    {"10000 random segments (ms)", "driver/segments", "peer/bresenham", "integer Bresenham", Row::Ratio, 1.2, true},
    {"5-point star, per filled px", "driver/fill_star5", "driver/fill", "screen fill per px", Row::Ratio, 1.5, false},
    {"50-vertex polygon, per filled px", "driver/fill_poly50", "driver/fill", "screen fill per px", Row::Ratio, 1.5, false},
    {"1000-vertex star, per filled px", "driver/fill_star1000", "peer/edges_star1000", "all edges per row", Row::Ratio, 0.5, false},
    {"  5-point star", "driver/fill_star5", "peer/edges_star5", "all edges per row", Row::None, 0, false},
    {"  50-vertex polygon", "driver/fill_poly50", "peer/edges_poly50", "all edges per row", Row::None, 0, false},
    {"8x8 copy, 10-rectangle clip (per call)", "driver/copy8x8_clip10", "driver/copy8x8", "8x8 copy, no clip", Row::None, 0, false},
};

void PrintSummary(const std::map<std::string, Measured>& measured) {
    std::printf("\n%-40s %12s  %-20s %12s %8s %10s  %s\n", "work", "driver", "peer", "peer time", "ratio", "target",
                "holds");
    for (const Row& row : rows) {
        const auto driver = measured.find(row.driver);
        const auto peer = measured.find(row.peer);
        if (driver == measured.end() || peer == measured.end()) continue;
        auto scaled = [&row](const Measured& m) {
            return row.perIteration ? m.nanosecondsPerIteration / 1e6 : m.nanosecondsPerIteration / m.units;
        };
        const double driverTime = scaled(driver->second);
        const double peerTime = scaled(peer->second);
        const double ratio = driverTime / peerTime;
        char target[32] = "-";
        const char* holds = "";
        if (row.target == Row::Ratio) {
            std::snprintf(target, sizeof target, "<= %.2fx", row.limit);
            holds = ratio <= row.limit ? "yes" : "NO";
        } else if (row.target == Row::Absolute) {
            std::snprintf(target, sizeof target, "<= %.2f", row.limit);
            holds = driverTime <= row.limit ? "yes" : "NO";
        }
        std::printf("%-40s %12.4f  %-20s %12.4f %7.2fx %10s  %s\n", row.work, driverTime, row.peerLabel, peerTime,
                    ratio, target, holds);
    }
    std::printf("(times in ns per pixel, segment or call; the segments row in ms per 10000)\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    kdxbench::RegisterDriverCases();
    kdxbench::RegisterPeerCases();
    kdxbench::PrepareInputs();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter.measured);
    benchmark::Shutdown();
    kdxbench::CloseDisplay();
    return 0;
}
