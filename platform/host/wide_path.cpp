/*
 * Converts file names between UTF-16 and UTF-8, with U+FFFD for what it cannot decode, and keeps
 * one last-error value per thread. SetServiceError and SetLastError write that same value;
 * GetLastError reads it without clearing it.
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
        // Reading text[i + 1] stays in bounds: text[i] is not 0, so at worst it is the terminator,
        // which fails the test.
        if (code >= 0xD800 && code < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code < 0xE000) {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::u16string WidePath(const std::string& path) {
    std::u16string out;
    for (size_t i = 0; i < path.size();) {
        const auto byte = static_cast<unsigned char>(path[i]);
        // 0 marks a byte that cannot start a sequence: a continuation byte, or 0xF8 and above.
        const size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
        char32_t code = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        bool valid = length != 0 && i + length <= path.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(path[i + k]);
            valid = (next >> 6) == 2;
            code = code << 6 | (next & 0x3F);
        }
        if (!valid || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
            out += u'\uFFFD';
            // Skips one byte, not length, so a character after a broken sequence survives: E2 41
            // gives U+FFFD, then "A".
            i += 1;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
        i += length;
    }
    return out;
}

void SetServiceError(DWORD error) { lastError = error; }

}  // namespace kdxplatform::detail

KDX_PLATFORM_API DWORD GetLastError() { return kdxplatform::detail::lastError; }
KDX_PLATFORM_API void SetLastError(DWORD error) { kdxplatform::detail::lastError = error; }
