// Finds the font file for a font setting: a fontconfig name ("DejaVu Sans",
// "DejaVu Sans Mono:bold") looked up through fontconfig, or a file path
// (anything with a '/' in it, or ending in .ttf, .otf, .ttc or .pfb) taken
// as it is.
#pragma once

#include <string>

namespace kdxsim {

struct FontFile {
    std::string path;
    int index = 0;       // face index within the file
    std::string family;  // the family fontconfig matched; empty for paths
};

constexpr const char* defaultFont = "DejaVu Sans";

bool IsFontPath(const std::string& font);

// False with a message when the file does not exist, or when fontconfig
// finds no font of the family asked for (it always offers some font: one of
// another family means the family is not installed; a generic family such
// as "sans-serif" or "monospace" takes what fontconfig maps it to).
// `family` tells which family was found.
bool LocateFont(const std::string& font, FontFile& file, std::string& error);

}  // namespace kdxsim
