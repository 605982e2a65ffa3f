// Splits a script into logical lines of words.
//
// A line holds a command and its words, separated by blanks (spaces, tabs).
// A word is either bare (`bitblt`, `10`, `#ff8000`, `source=icon`) or holds a
// quoted part (`"Hello, world"`, `font="DejaVu Serif"`); inside quotes `\"`
// stands for a quote and `\\` for a backslash, and a backslash before any
// other character stands for itself (so "System\GDI" needs no doubling).
// An unquoted word with '=' in it is an option: the key before the first
// '=', the value after it.
//
// Comments: a line whose first word starts with '#', or a '#' standing as a
// word of its own, ends the line. (A word like #ff8000 after a command is a
// colour, not a comment.) A line whose last word is a lone backslash
// continues on the next line.
#pragma once

#include <string>
#include <vector>

#include "tools/kdx-sim/source_location.h"

namespace kdxsim {

struct Token {
    bool hasKey = false;  // key=value
    std::string key;
    std::string value;    // the word, or the option's value; quotes removed
    bool quoted = false;  // the value was written in quotes
    int line = 0;
    int column = 0;       // where the word starts
    int valueColumn = 0;  // where the value starts (after key=)
    std::string raw;      // the word as written
};

struct ScriptLine {
    int line = 0;  // the physical line the command starts on
    std::vector<Token> tokens;
};

// Lexes `text` (the contents of `file`). On success fills `lines` with every
// non-empty logical line and returns true; otherwise returns false with the
// message in `error` ("file:line:column: error: ...").
bool LexScript(const std::string& file, const std::string& text, std::vector<ScriptLine>& lines,
               std::string& error);

}  // namespace kdxsim
