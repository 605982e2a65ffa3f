// Formatting of kernel debug messages: a printf-like wide format rendered as
// UTF-8.
#pragma once

#include <cstdarg>
#include <string>

namespace kdxplatform::detail {

// Conversions: %s wide (char16_t) string, %S narrow string, %c wide
// character, %d %i %u %x %X 32-bit integers, %p pointer (upper-case hex, one
// digit per nibble of a pointer, no prefix), %% a percent sign. Flags '-',
// '0', '+', ' ' and '#', a width and a precision (digits or '*'), and the
// length modifiers 'l' and 'h' (integers stay 32-bit, as the device's long
// is) are accepted. An unknown conversion is copied as written; a null
// string prints "(null)"; unpaired surrogates become U+FFFD.
std::string FormatDebugMessage(const char16_t* format, va_list args);

void AppendUtf8(std::string& out, char32_t code);

}  // namespace kdxplatform::detail
