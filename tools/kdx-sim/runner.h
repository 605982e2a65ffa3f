// Running kdx-sim: the command line, a script from text to exit status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/kdx-sim/outcome.h"
#include "tools/kdx-sim/script.h"
#include "tools/kdx-sim/session.h"

namespace kdxsim {

// Runs a parsed script in a fresh session: messages of failed commands go
// to `err`, what commands print to `out`. Returns the run's exit status:
// the code of the failure that ended it, 1 when only expectations failed,
// 0 otherwise.
ExitCode RunScript(const Script& script, const RunOptions& options, std::ostream& out, std::ostream& err);

// Parses and runs script text.
ExitCode RunScriptText(const std::string& file, const std::string& directory, const std::string& text,
                       const RunOptions& options, std::ostream& out, std::ostream& err, bool checkOnly = false);

// The whole program, given its arguments without the program name.
int RunKdxSim(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace kdxsim
