// How a case of the suite is written: a Google Benchmark function whose
// iterations each do the same work, and that reports in the counter "units"
// how many work units (pixels drawn, segments, calls) one iteration does. The
// summary divides the time of one iteration by it.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace kdxbench {

// Registers a case that runs `body` once per iteration; `units` is
// evaluated once, before the first iteration (it may draw to count pixels).
void RegisterCase(const std::string& name, std::function<double()> units, std::function<void()> body);

// Builds every shared input, so that no case times their construction.
void PrepareInputs();

// The driver's and the peers' cases; each registers its own.
void RegisterDriverCases();
void RegisterPeerCases();

}  // namespace kdxbench
