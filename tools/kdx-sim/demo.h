// The built-in demo: examples/demo.kdx, embedded when kdx-sim is built.
#pragma once

#include <string_view>

namespace kdxsim {

std::string_view DemoScript();

// The name the demo's messages carry.
constexpr const char* demoScriptName = "demo.kdx (built in)";

}  // namespace kdxsim
