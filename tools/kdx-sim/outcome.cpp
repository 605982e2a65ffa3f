/*
 * Builds failed outcomes by pairing an exit code with a message that starts with the command's
 * name, located at the command or at one of its arguments.
 */
#include "tools/kdx-sim/outcome.h"

namespace kdxsim {

Outcome Failure(ExitCode code, const Command& command, const std::string& message) {
    return {code, FormatError(command.where, command.Name() + ": " + message)};
}

Outcome FailureAt(ExitCode code, const Value& at, const Command& command, const std::string& message) {
    return {code, FormatError(at.where, command.Name() + ": " + message)};
}

}  // namespace kdxsim
