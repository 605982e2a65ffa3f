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

std::string Found(const std::string& text) {
    if (text.empty()) return "the end of the line";
    // A quoted string is shown as written.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text;
    return '"' + text + '"';
}

}  // namespace kdxsim
