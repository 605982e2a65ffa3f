// Turns script text into checked commands (script.h), or into the message of
// the first bad line: the file, the line and column, the command, what was
// expected and what was found, e.g.
//   scene.kdx:12:18: error: bitblt: expected the rectangle's bottom edge (an integer), found "x"
//
// Besides the syntax of each line the parser checks what can be known before
// anything runs: every name refers to an object of the right kind defined on
// an earlier line, no name is defined twice, path points follow a `path`
// line, and registry values come before the first command that loads the
// driver.
#pragma once

#include <string>

#include "tools/kdx-sim/script.h"

namespace kdxsim {

// `file` names the script in messages; `directory` is where its relative
// input files are found.
bool ParseScript(const std::string& file, const std::string& directory, const std::string& text, Script& script,
                 std::string& error);

// The edit distance between two words (for "did you mean" hints).
int EditDistance(const std::string& a, const std::string& b);

}  // namespace kdxsim
