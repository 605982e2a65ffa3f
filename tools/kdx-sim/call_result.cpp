/*
 * Turns 32-bit driver results into message text that pairs the number with a name. Values without
 * a name fall back to NumberText, which shows them in decimal and hexadecimal.
 */
#include "tools/kdx-sim/call_result.h"

#include <cstdio>

namespace kdxsim {

std::string BoolText(uint32_t result) {
    if (result == 0) return "0 (FALSE)";
    if (result == 1) return "1 (TRUE)";
    return NumberText(result);
}

std::string PointerResultText(uint32_t result) {
    static const char* const names[] = {"SPS_ERROR", "SPS_DECLINE", "SPS_ACCEPT_NOEXCLUDE", "SPS_ACCEPT_EXCLUDE"};
    if (result < 4) return std::to_string(result) + " (" + names[result] + ")";
    return NumberText(result);
}

std::string NumberText(uint32_t result) {
    // The longest text, 0xFFFFFFFF, takes 11 bytes with its terminator.
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", result);
    return std::to_string(result) + " (" + hex + ")";
}

}  // namespace kdxsim
