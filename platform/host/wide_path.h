// File names as the platform passes them (UTF-16) and as the workstation
// opens them (UTF-8).
#pragma once

#include <string>

#include "platform_types.h"

namespace kdxplatform::detail {

// The UTF-8 form of a null-terminated wide string; surrogate pairs become one
// code point, a lone surrogate U+FFFD.
std::string NarrowPath(LPCWSTR text);
// The UTF-16 form of a UTF-8 path (bytes that are not UTF-8 become U+FFFD).
std::u16string WidePath(const std::string& path);

// The calling thread's last error, shared by the library and file services.
void SetServiceError(DWORD error);

}  // namespace kdxplatform::detail
