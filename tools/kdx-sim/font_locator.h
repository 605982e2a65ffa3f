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

// False with a message when fontconfig finds nothing or the file does not
// exist. A fontconfig match of another family than the one asked for is
// accepted (fontconfig always finds something); `family` tells which.
bool LocateFont(const std::string& font, FontFile& file, std::string& error);

}  // namespace kdxsim
