// Turns script text into checked commands (script.h), or into the message of
// the first bad line: the file, the line and column, the command, what was
// expected and what was found, e.g.
//   scene.kdx:12:18: error: bitblt: expected the rectangle's bottom edge (an integer), found "x"
//
// Besides the syntax of each line the parser checks what can be known before
// anything runs: every name refers to an object of the right kind defined on
// an earlier line, no name is defined twice, path points follow a `path`
// line, registry values come before the first command that loads the
// driver, blit rectangles fit the platform's 32-bit coordinates, source and
// mask areas lie inside the surfaces whose sizes the script gives, and
// bitmaps and text stay within what the simulator holds.
#pragma once

#include <cstdint>
#include <string>

#include "host/surface_clipping.h"
#include "tools/kdx-sim/script.h"

namespace kdxsim {

// `file` names the script in messages; `directory` is where its relative
// input files are found.
bool ParseScript(const std::string& file, const std::string& directory, const std::string& text, Script& script,
                 std::string& error);

// What the simulator holds: bitmaps of at most 64 MiB of pixel memory (rows
// of 32-bit units), text lines of at most 4096 characters whose glyphs come
// to at most 2^26 pixels (characters x size x size).
constexpr int64_t maxBitmapBytes = int64_t{64} << 20;
constexpr int64_t maxTextCharacters = 4096;
constexpr int64_t maxTextPixels = int64_t{1} << 26;
constexpr int defaultTextSize = 12;
int64_t BitmapBytes(int64_t width, int64_t height, int64_t bitsPerPixel);

// The messages of areas that cannot be drawn (after "command: "), shared
// by the parser and the handlers:
//   expected a rectangle whose width and height fit in 32 bits, found (l, t) to (r, b)
//   expected a source area inside src (8 x 8), found (0, 9) to (8, 17)
std::string DestinationTooLarge(const kdxhost::Area& area);
std::string AreaOutside(const std::string& what, const std::string& surface, int64_t width, int64_t height,
                        const kdxhost::Area& area);

// The edit distance between two words (for "did you mean" hints).
int EditDistance(const std::string& a, const std::string& b);

}  // namespace kdxsim
