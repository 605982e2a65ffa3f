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
// mask areas lie inside the surfaces whose sizes the script gives, pixels
// written, read or compared lie inside such surfaces and fit their formats,
// text keeps room within the 32-bit coordinates, no line uses an object
// whose definition expects the driver to refuse it, and bitmaps, text and
// images stay within what the simulator holds. What a line's run would
// refuse from the script's own numbers is refused here, with the same
// message, so that --check and the run agree.
#pragma once

#include <cstdint>
#include <string>

#include "host/surface_clipping.h"
#include "tools/kdx-sim/refusal_messages.h"
#include "tools/kdx-sim/script.h"

namespace kdxsim {

// `file` names the script in messages; `directory` is where its relative
// input files are found.
bool ParseScript(const std::string& file, const std::string& directory, const std::string& text, Script& script,
                 std::string& error);

// What the simulator holds: bitmaps of at most 64 MiB of pixel memory (rows
// of 32-bit units), text lines of at most 4096 characters whose glyphs come
// to at most 2^26 pixels (characters x size x size), and images (below).
constexpr int64_t maxBitmapBytes = int64_t{64} << 20;
constexpr int64_t maxTextCharacters = 4096;
constexpr int64_t maxTextPixels = int64_t{1} << 26;
constexpr int defaultTextSize = 12;
int64_t BitmapBytes(int64_t width, int64_t height, int64_t bitsPerPixel);

// A text line's glyphs are taken to lie within this many pixels of its
// position in every direction: 4 x size x (characters + 1), which holds
// the advances, bearings, ascenders and descenders of any usual font many
// times over. A position that leaves less room before the end of the 32-bit
// coordinates is a bad line, found before anything runs.
int64_t TextReach(int64_t characters, int64_t size);

// Snapshots and expect lines take images of at most 2^26 pixels (width x
// height x scale x scale): 256 MiB of colours in memory.
constexpr int64_t maxImagePixels = int64_t{1} << 26;

// The edit distance between two words (for "did you mean" hints).
int EditDistance(const std::string& a, const std::string& b);

}  // namespace kdxsim
