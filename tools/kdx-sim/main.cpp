// kdx-sim, the panel simulator: runs a drawing script (or the built-in
// demo) through the simulated graphics subsystem and the display driver and
// writes PNG snapshots. See docs/kdx-sim.md, or kdx-sim --help.
#include <iostream>
#include <string>
#include <vector>

#include "tools/kdx-sim/runner.h"

// In the sanitizer build a report ends the program with status 99, which no
// outcome of a script has (0 to 5): a fault the sanitizers find cannot pass
// for a failed expect line (1). ASAN_OPTIONS and UBSAN_OPTIONS may still set
// another exitcode; in other builds these are never called.
extern "C" const char* __asan_default_options();
extern "C" const char* __ubsan_default_options();
extern "C" const char* __asan_default_options() { return "exitcode=99"; }
extern "C" const char* __ubsan_default_options() { return "exitcode=99"; }

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return kdxsim::RunKdxSim(arguments, std::cout, std::cerr);
}
