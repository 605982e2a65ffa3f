# Writes OUTPUT, a C++ source that defines kdxsim::DemoScript() as the
# contents of INPUT (the demo script), byte for byte.
file(READ "${INPUT}" content HEX)
string(LENGTH "${content}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${content}")
# Twenty bytes to a line.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){20})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from examples/demo.kdx when kdx-sim is built; do not edit.
#include \"tools/kdx-sim/demo.h\"

namespace kdxsim {

namespace {
const char demoBytes[] = {
    ${bytes}
    0};
}  // namespace

std::string_view DemoScript() { return std::string_view(demoBytes, ${size}); }

}  // namespace kdxsim
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
