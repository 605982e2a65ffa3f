// kdx-sim, the panel simulator: runs a drawing script (or the built-in
// demo) through the simulated graphics subsystem and the display driver and
// writes PNG snapshots. See docs/kdx-sim.md, or kdx-sim --help.
#include <iostream>
#include <string>
#include <vector>

#include "tools/kdx-sim/runner.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return kdxsim::RunKdxSim(arguments, std::cout, std::cerr);
}
