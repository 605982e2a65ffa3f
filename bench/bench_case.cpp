/*
 * Runs a plain callable as the timed loop of a benchmark and builds the shared inputs ahead of any
 * timing.
 */
#include "bench/bench_case.h"

#include <memory>

#include "bench/bench_inputs.h"

namespace kdxbench {

void RegisterCase(const std::string& name, std::function<double()> units, std::function<void()> body) {
    // Shared because the library may call the lambda several times while it settles the iteration
    // count; below zero means not yet counted.
    auto cachedUnits = std::make_shared<double>(-1);
    benchmark::RegisterBenchmark(name.c_str(), [units, body, cachedUnits](benchmark::State& state) {
        if (*cachedUnits < 0) *cachedUnits = units();
        for (auto _ : state) {
            body();
            benchmark::ClobberMemory();
        }
        state.counters["units"] = benchmark::Counter(*cachedUnits);
    })->Unit(benchmark::kNanosecond);
}

void PrepareInputs() {
    TheDisplay();
    SourceBitmap();
    SmallSourceBitmap();
    PatternBrush();
    TextMask1();
    TextMask4();
    RandomSegments();
    FivePointStar();
    FiftyVertexPolygon();
    ThousandVertexStar();
}

}  // namespace kdxbench
