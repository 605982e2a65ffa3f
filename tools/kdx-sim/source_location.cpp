#include "tools/kdx-sim/source_location.h"

namespace kdxsim {

std::string FormatError(const SourceLocation& where, const std::string& message) {
    std::string text = where.file;
    if (where.line > 0) {
        text += ':' + std::to_string(where.line);
        if (where.column > 0) text += ':' + std::to_string(where.column);
    }
    return text + ": error: " + message;
}

namespace {

// At most this many bytes of a word are shown; the rest becomes "...".
constexpr size_t shownBytes = 64;

// The text as a message shows it: control characters (a NUL byte, say) as
// \xNN, and a long word cut after its first characters.
std::string Shown(const std::string& text) {
    size_t end = text.size();
    if (end > shownBytes) {
        end = shownBytes;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not inside a character
    }
    std::string shown;
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            shown += "\\x";
            shown += hex[c >> 4];
            shown += hex[c & 15];
        } else {
            shown += static_cast<char>(c);
        }
    }
    if (end < text.size()) shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

}  // namespace

std::string Found(const std::string& text) {
    if (text.empty()) return "the end of the line";
    // A quoted string is shown as written.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        if (text.size() <= shownBytes) return Shown(text);
        return Shown(text.substr(0, text.size() - 1)) + '"';
    }
    return '"' + Shown(text) + '"';
}

}  // namespace kdxsim
