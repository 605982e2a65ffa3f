// Misuse reports: counted, kept as text for the control API and echoed to
// stderr, because a refused call usually means a fault in the caller.
#include "misuse.h"

#include <cstdio>

#include "platform_control.h"

namespace kdxplatform::detail {
namespace {

struct MisuseState {
    size_t count = 0;
    std::string log;
};

// Never destroyed: services may be called from static destructors.
MisuseState& State() {
    static MisuseState* state = new MisuseState;
    return *state;
}

}  // namespace

void ReportMisuse(const char* service, const std::string& what) {
    MisuseState& state = State();
    std::string line = std::string(service) + ": " + what + "\n";
    ++state.count;
    state.log += line;
    std::fprintf(stderr, "kdx_platform: %s", line.c_str());
}

void ClearMisuse() {
    State().count = 0;
    State().log.clear();
}

std::string PointerText(const void* p) {
    char text[2 + 2 * sizeof(void*) + 1];
    std::snprintf(text, sizeof text, "0x%0*llx", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

}  // namespace kdxplatform::detail

namespace kdxplatform {

size_t MisuseCount() { return detail::State().count; }
std::string MisuseLog() { return detail::State().log; }

}  // namespace kdxplatform
