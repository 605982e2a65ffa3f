// kdx-sim --replay: makes every call of a trace again, in order, against a
// driver, recreating the graphics subsystem's objects from the trace, and
// writes the final panel as a PNG. With compare, each recorded result and
// screen hash is checked, and the first difference stops the replay with a
// report of the call and a picture of how the screen differs from what the
// reference driver draws at that call. docs/trace-format.md tells more.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tools/kdx-sim/outcome.h"

namespace kdxsim {

struct ReplayOptions {
    std::string trace;            // the trace file
    std::string driverPath;       // "" = the build's driver (or $KDX_DRIVER)
    std::string referencePath;    // the driver that draws the expected screen; "" = the build's driver
    std::string outputDirectory;  // "" = the current directory
    bool compare = false;
    uint32_t until = 0;           // stop after this call (0: replay every call)
};

ExitCode RunReplay(const ReplayOptions& options, std::ostream& out, std::ostream& err);

// After a run with --record: true when the trace at `path` was written
// whole; otherwise `problem` says what went wrong ("kdx-sim: the trace T was
// not written whole: ..."), with what the recording driver reported on the
// debug output `debugLog`.
bool CheckRecordedTrace(const std::string& path, const std::string& debugLog, std::string& problem);
// The recording driver's report that it cannot create or write its trace,
// from the debug output (without its "kdxtrace: "); empty when it reported
// none.
std::string RecorderTrouble(const std::string& debugLog);

// For measurements: makes the trace's calls again `rounds` times in one
// display (the start-up and device bitmaps in the first round only, the
// shut-down never), with `registryStrings` and `registryNumbers` (REG_SZ and
// REG_DWORD values) set under the display's key, and
// gives the time each round spent inside the drawing entry points.
bool TimeDrawing(const std::string& tracePath, const std::string& driverPath,
                 const std::vector<std::pair<std::u16string, std::u16string>>& registryStrings,
                 const std::vector<std::pair<std::u16string, uint32_t>>& registryNumbers, int rounds,
                 std::vector<double>& roundSeconds, std::string& error);

}  // namespace kdxsim
