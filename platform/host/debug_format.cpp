// The printf-like formatter behind NKDbgPrintfW.
#include "debug_format.h"

#include <cstdint>

namespace kdxplatform::detail {
namespace {

// One parsed conversion, filled by FormatDebugMessage and read by EmitField and EmitInteger. A
// precision of -1 differs from 0: %d prints the value 0 as "0", while %.0d prints no digits for
// it.
struct Conversion {
    bool left = false;      // '-'
    bool zero = false;      // '0'
    bool plus = false;      // '+'
    bool space = false;     // ' '
    bool alternate = false; // '#'
    int width = 0;
    int precision = -1;     // none
};

constexpr char32_t replacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Decodes one code point at p and advances p past it.
char32_t DecodeUtf16(const char16_t*& p) {
    char16_t first = *p++;
    // Looking at *p is within the string even after its last unit: the terminator is no low
    // surrogate, so the pair test fails there.
    if (IsHighSurrogate(first) && IsLowSurrogate(*p)) {
        char16_t second = *p++;
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((char32_t(first) - 0xD800) << 10) + (char32_t(second) - 0xDC00);
    }
    // Only the unpaired unit is consumed, so the unit after it is decoded on its own.
    if (IsHighSurrogate(first) || IsLowSurrogate(first)) return replacementCharacter;
    return first;
}

// Code points in a UTF-8 string, for padding.
size_t CodePoints(const std::string& text) {
    size_t count = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so a two-byte character counts
    // once and columns line up by code point rather than by byte.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

void Pad(std::string& out, size_t count, char fill) { out.append(count, fill); }

// Places text in a field of the conversion's width.
void EmitField(std::string& out, const Conversion& conv, const std::string& text) {
    const size_t length = CodePoints(text);
    const size_t width = conv.width > 0 ? static_cast<size_t>(conv.width) : 0;
    // The width is a minimum: longer text is never cut, and the test keeps the unsigned
    // subtraction from wrapping.
    const size_t padding = width > length ? width - length : 0;
    if (!conv.left) Pad(out, padding, ' ');
    out += text;
    if (conv.left) Pad(out, padding, ' ');
}

// Renders an integer: sign or prefix, zeros for the precision or the '0'
// flag, then the digits.
void EmitInteger(std::string& out, const Conversion& conv, uint64_t magnitude, bool negative, unsigned base,
                 bool upper, std::string prefix) {
    const char* digitsOf = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string digits;
    for (uint64_t v = magnitude; v != 0; v /= base) digits.insert(digits.begin(), digitsOf[v % base]);
    // The loop above yields no digits for zero, so the single "0" is supplied here unless the
    // precision is 0.
    if (magnitude == 0 && conv.precision != 0) digits = "0";
    // Precision counts digits without the sign: %.4d of -42 gives -0042, five characters.
    if (conv.precision > 0 && digits.size() < static_cast<size_t>(conv.precision))
        digits.insert(0, static_cast<size_t>(conv.precision) - digits.size(), '0');

    std::string head = negative ? "-" : conv.plus ? "+" : conv.space ? " " : "";
    head += prefix;
    const size_t width = conv.width > 0 ? static_cast<size_t>(conv.width) : 0;
    // Zeros go between head and digits, and '-' or a precision switches them off. For %05d of -42,
    // head takes 1 and digits 2, so two zeros make -0042 and EmitField has nothing left to pad.
    if (conv.zero && !conv.left && conv.precision < 0 && head.size() + digits.size() < width)
        digits.insert(0, width - head.size() - digits.size(), '0');
    EmitField(out, conv, head + digits);
}

int ReadNumber(const char16_t*& p) {
    int value = 0;
    while (*p >= u'0' && *p <= u'9') {
        // The value stops growing at six digits, at most 999999, so it cannot overflow an int;
        // further digits are still consumed so that they don't appear as text.
        if (value < 100000) value = value * 10 + (*p - u'0');  // widths beyond this are nonsense
        ++p;
    }
    return value;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t code) {
    // Surrogates and values past U+10FFFF have no valid UTF-8 form, so they become U+FFFD before
    // the length is chosen.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = replacementCharacter;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // The 16 bits are split 4, 6 and 6: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Copies plain text and renders each conversion in turn. Arguments are taken strictly in format
// order, with a '*' width first, then a '*' precision, then the value, so the caller's list must
// match the format in number and type.
std::string FormatDebugMessage(const char16_t* format, va_list args) {
    std::string out;
    if (!format) return out;
    const char16_t* p = format;
    while (*p) {
        if (*p != u'%') {
            AppendUtf8(out, DecodeUtf16(p));
            continue;
        }
        // Kept so that a cut-off or unknown conversion can be copied from its percent sign on.
        const char16_t* start = p++;
        Conversion conv;
        // Flags may come in any order and repeat. A leading 0 is taken here and not as part of the
        // width: %08x sets zero, then reads width 8.
        for (;; ++p) {
            if (*p == u'-') conv.left = true;
            else if (*p == u'0') conv.zero = true;
            else if (*p == u'+') conv.plus = true;
            else if (*p == u' ') conv.space = true;
            else if (*p == u'#') conv.alternate = true;
            else break;
        }
        if (*p == u'*') {
            ++p;
            conv.width = va_arg(args, int);
            if (conv.width < 0) {
                conv.left = true;
                // Negating INT32_MIN would overflow an int, so that width is dropped.
                conv.width = conv.width == INT32_MIN ? 0 : -conv.width;
            }
        } else {
            conv.width = ReadNumber(p);
        }
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                ++p;
                conv.precision = va_arg(args, int);
                if (conv.precision < 0) conv.precision = -1;
            } else {
                // A dot without digits reads as precision 0, not as none.
                conv.precision = ReadNumber(p);
            }
        }
        while (*p == u'l' || *p == u'h') ++p;

        const char16_t type = *p;
        // Handled before p advances, since stepping over the terminator would let the outer loop
        // read past the format.
        if (type == 0) {  // a conversion cut off by the end of the format
            for (const char16_t* q = start; q < p;) AppendUtf8(out, DecodeUtf16(q));
            break;
        }
        ++p;
        switch (type) {
            case u'%':
                out += '%';
                break;
            case u'd':
            case u'i': {
                const int32_t value = va_arg(args, int32_t);
                const bool negative = value < 0;
                // Widened before negating, so that -2147483648 yields 2147483648 without overflow.
                const uint64_t magnitude = negative ? uint64_t(-int64_t{value}) : uint64_t(value);
                EmitInteger(out, conv, magnitude, negative, 10, false, "");
                break;
            }
            case u'u':
                EmitInteger(out, conv, va_arg(args, uint32_t), false, 10, false, "");
                break;
            case u'x':
            case u'X': {
                const uint32_t value = va_arg(args, uint32_t);
                const bool upper = type == u'X';
                // Zero gets no prefix: %#x prints 0 as "0" and 31 as "0x1f".
                EmitInteger(out, conv, value, false, 16, upper, conv.alternate && value ? (upper ? "0X" : "0x") : "");
                break;
            }
            case u'p': {
                const auto value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
                Conversion pointer = conv;
                // Replaces any precision in the format and, being set, also disables the '0' flag.
                // With 8-byte pointers, null prints as sixteen zeros.
                pointer.precision = static_cast<int>(2 * sizeof(void*));
                pointer.plus = pointer.space = false;
                EmitInteger(out, pointer, value, false, 16, true, "");
                break;
            }
            case u'c': {
                std::string text;
                // Variadic calls pass a character as int; it is cut back to one 16-bit unit, so
                // half of a surrogate pair prints as U+FFFD.
                AppendUtf8(text, static_cast<char32_t>(static_cast<char16_t>(va_arg(args, int))));
                EmitField(out, conv, text);
                break;
            }
            case u's': {
                const char16_t* s = va_arg(args, const char16_t*);
                std::string text;
                if (!s) {
                    // The precision does not shorten this text, but the field width still applies.
                    text = "(null)";
                } else {
                    // The precision limits the code units read.
                    const char16_t* q = s;
                    while (*q && (conv.precision < 0 || q - s < conv.precision)) AppendUtf8(text, DecodeUtf16(q));
                }
                EmitField(out, conv, text);
                break;
            }
            case u'S': {
                const char* s = va_arg(args, const char*);
                std::string text;
                if (!s) {
                    text = "(null)";
                } else {
                    // Bytes are copied without conversion, and the precision counts bytes.
                    for (const char* q = s; *q && (conv.precision < 0 || q - s < conv.precision); ++q) text += *q;
                }
                EmitField(out, conv, text);
                break;
            }
            default:  // not a conversion: copy it as written
                // No value is taken from args here, so the next conversion reads the argument that
                // this one left.
                for (const char16_t* q = start; q < p;) AppendUtf8(out, DecodeUtf16(q));
                break;
        }
    }
    return out;
}

}  // namespace kdxplatform::detail
