// Where a piece of a script comes from, and the message that names it.
#pragma once

#include <string>

namespace kdxsim {

struct SourceLocation {
    std::string file;  // as the user named it; "<demo>" for the built-in demo
    int line = 0;      // 1-based; 0 when the message is about the whole file
    int column = 0;    // 1-based; 0 when no column applies
};

// "file:line:column: error: message" (line and column left out when 0).
std::string FormatError(const SourceLocation& where, const std::string& message);

// A piece of script text as it appears in messages: "word" in quotes, or
// "the end of the line" for an empty one. Control characters show as \xNN
// and a word longer than 64 bytes is cut ("aaaa... (4194304 bytes)").
std::string Found(const std::string& text);

}  // namespace kdxsim
