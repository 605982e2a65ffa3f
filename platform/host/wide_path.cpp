/*
 * Converts UTF-16 file names to UTF-8 and keeps one error value per thread, written by both
 * SetServiceError and SetLastError.
 */
#include "wide_path.h"

#include "debug_format.h"
#include "platform_library.h"

namespace kdxplatform::detail {

namespace {
thread_local DWORD lastError = 0;
}

std::string NarrowPath(LPCWSTR text) {
    std::string out;
    if (!text) return out;
    for (size_t i = 0; text[i] != 0; ++i) {
        char32_t code = text[i];
        // Reading text[i + 1] stays in bounds because text[i] is not the terminator. D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
    }
    return out;
}

void SetServiceError(DWORD error) { lastError = error; }

}  // namespace kdxplatform::detail

KDX_PLATFORM_API DWORD GetLastError() { return kdxplatform::detail::lastError; }
KDX_PLATFORM_API void SetLastError(DWORD error) { kdxplatform::detail::lastError = error; }
