// The suite's main: runs every registered case (the driver's, its peers' and
// the inner-loop comparisons), then prints one table that sets each driver
// case against its peer from the same run (bench/summary_table.h). Times are
// the median of the repetitions when there are several
// (--benchmark_repetitions), else the one run; CPU time per iteration.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_case.h"
#include "bench/bench_inputs.h"
#include "bench/summary_table.h"

namespace {

// Whether the console output is coloured, decided as Google Benchmark
// decides it for its own reporter: --benchmark_color (or BENCHMARK_COLOR)
// true or false, and by default ("auto") only when standard output is a
// terminal.
bool ColourWanted(int argc, char** argv) {
    std::string value = "auto";
    if (const char* environment = std::getenv("BENCHMARK_COLOR")) value = environment;
    constexpr char flag[] = "--benchmark_color=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0) value = argv[i] + sizeof flag - 1;
    for (char& c : value) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (value == "auto") {
        const char* terminal = std::getenv("TERM");
        return isatty(STDOUT_FILENO) && terminal && *terminal && std::strcmp(terminal, "dumb") != 0;
    }
    for (const char* yes : {"true", "yes", "on", "1", "t", "y"})
        if (value == yes) return true;
    return false;
}

// The console reporter, keeping what it shows per case name for the table.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    explicit SummaryReporter(bool colour) : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular) {}

    // The library's context lines, with its warning that it "was built as
    // DEBUG" explained: the library was compiled without NDEBUG (Debian's
    // is), which leaves its own checks in; the timed loop is inlined into
    // this program and built with its flags, and the library's code runs
    // only before and after it.
    bool ReportContext(const Context& context) override {
        std::ostream& errors = GetErrorStream();
        std::ostringstream lines;
        SetErrorStream(&lines);
        const bool result = ConsoleReporter::ReportContext(context);
        SetErrorStream(&errors);
        std::istringstream in(lines.str());
        for (std::string line; std::getline(in, line);) {
            if (line.find("Library was built as DEBUG") != std::string::npos)
                line = "Note: the Google Benchmark library was built without NDEBUG and warns of it; the timed loops are "
                       "this program's own code, so the timings are not affected.";
            errors << line << '\n';
        }
        return result;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string& name = run.run_name.function_name;
            if (!median && medians.count(name)) continue;
            if (median) medians.insert(name);
            kdxbench::Measured& m = measured[name];
            m.nanosecondsPerIteration = run.GetAdjustedCPUTime() * NanosecondsPer(run.time_unit);
            const auto units = run.counters.find("units");
            m.units = units == run.counters.end() ? 1 : units->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    kdxbench::Measurements measured;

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

    std::set<std::string> medians;  // cases whose time is a median
};

}  // namespace

int main(int argc, char** argv) {
    const bool colour = ColourWanted(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    kdxbench::RegisterDriverCases();
    kdxbench::RegisterPeerCases();
    kdxbench::PrepareInputs();
    SummaryReporter reporter(colour);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fputs(kdxbench::SummaryTable(reporter.measured).c_str(), stdout);
    benchmark::Shutdown();
    kdxbench::CloseDisplay();
    return 0;
}
