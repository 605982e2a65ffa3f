// How driver results read in messages.
#pragma once

#include <cstdint>
#include <string>

namespace kdxsim {

// "1 (TRUE)", "0 (FALSE)".
std::string BoolText(uint32_t result);
// "2 (SPS_ACCEPT_NOEXCLUDE)", "0 (SPS_ERROR)".
std::string PointerResultText(uint32_t result);
// "1500 (0x5DC)".
std::string NumberText(uint32_t result);

}  // namespace kdxsim
