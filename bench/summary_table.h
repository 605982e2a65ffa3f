// The table kdx_bench prints after its cases: each driver case set against
// its peer from the same run, their ratio, and the most that ratio may be.
#pragma once

#include <map>
#include <string>

namespace kdxbench {

// What one case measured: CPU time per iteration, and the work units
// (pixels, segments, calls) one iteration does.
struct Measured {
    double nanosecondsPerIteration = 0;
    double units = 1;
};

// By case name ("driver/fill", "peer/memset", ...).
using Measurements = std::map<std::string, Measured>;

// The table for the cases measured: a line for every row whose driver case
// ran, with its peer's time and the ratio when the peer ran too; a note
// naming the peers that did not; or, when no row's driver case ran, a line
// saying so.
std::string SummaryTable(const Measurements& measured);

}  // namespace kdxbench
