// kdx-sim's command line and its --help text.
#pragma once

#include <string>
#include <vector>

#include "tools/kdx-sim/session.h"
#include "tools/kdx-sim/trace_replay.h"

namespace kdxsim {

struct CommandLine {
    std::string script;        // empty: the built-in demo; "-": the standard input
    bool help = false;
    bool checkOnly = false;    // --check
    bool printDemo = false;    // --print-demo
    bool listCommands = false; // --list-commands
    RunOptions run;
    ReplayOptions replay;      // --replay FILE, --compare, --until N, --reference FILE
};

// False with a message ("unknown option --foo") for a bad command line.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error);

std::string HelpText();
std::string CommandListText();

}  // namespace kdxsim
