// What running a command comes to, and the exit status of the whole run.
#pragma once

#include <string>

#include "tools/kdx-sim/script.h"

namespace kdxsim {

// Exit statuses of kdx-sim (docs/kdx-sim.md, EXIT STATUS).
enum class ExitCode : int {
    Success = 0,
    ExpectationFailed = 1,  // an expect or expect-pixel line found a difference
    Usage = 2,              // a bad command line
    ScriptError = 3,        // a bad script line
    DriverFailed = 4,       // a driver call gave a result the script did not expect, or the driver did not start
    FileError = 5,          // an input could not be read or an output not written
};

struct Outcome {
    ExitCode code = ExitCode::Success;
    std::string message;  // the full message, location included; empty for success

    bool Succeeded() const { return code == ExitCode::Success; }
    // Expectation failures are reported and the script goes on, so that one
    // run shows every difference; anything else ends the run.
    bool Stops() const { return code != ExitCode::Success && code != ExitCode::ExpectationFailed; }
};

inline Outcome Ok() { return {}; }

// "file:line:column: error: command: message" with the given exit code.
Outcome Failure(ExitCode code, const Command& command, const std::string& message);
// The same, located at one argument of the command.
Outcome FailureAt(ExitCode code, const Value& at, const Command& command, const std::string& message);
inline Outcome ScriptFailureAt(const Value& v, const Command& c, const std::string& m) {
    return FailureAt(ExitCode::ScriptError, v, c, m);
}
inline Outcome ScriptFailure(const Command& c, const std::string& m) { return Failure(ExitCode::ScriptError, c, m); }
inline Outcome DriverFailure(const Command& c, const std::string& m) { return Failure(ExitCode::DriverFailed, c, m); }
inline Outcome FileFailure(const Command& c, const std::string& m) { return Failure(ExitCode::FileError, c, m); }
inline Outcome ExpectationFailure(const Command& c, const std::string& m) {
    return Failure(ExitCode::ExpectationFailed, c, m);
}

}  // namespace kdxsim
