#include "tools/kdx-sim/font_locator.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>

namespace kdxsim {

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Fontconfig's configuration lives from the first lookup to the end of the
// process; releasing it at exit keeps leak checkers quiet.
struct FontconfigSession {
    bool initialised = false;
    ~FontconfigSession() {
        if (initialised) FcFini();
    }
    bool Start() {
        if (!initialised) initialised = FcInit() != 0;
        return initialised;
    }
};

FontconfigSession& Fontconfig() {
    static FontconfigSession session;
    return session;
}

}  // namespace

bool IsFontPath(const std::string& font) {
    return font.find('/') != std::string::npos || EndsWith(font, ".ttf") || EndsWith(font, ".otf") ||
           EndsWith(font, ".ttc") || EndsWith(font, ".pfb");
}

bool LocateFont(const std::string& font, FontFile& file, std::string& error) {
    if (IsFontPath(font)) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(font, ec)) {
            error = "font file " + font + " does not exist";
            return false;
        }
        file = FontFile{font, 0, ""};
        return true;
    }
    if (!Fontconfig().Start()) {
        error = "fontconfig cannot be initialised";
        return false;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(font.c_str()));
    if (!pattern) {
        error = "\"" + font + "\" is not a fontconfig font name";
        return false;
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* path = nullptr;
    if (!match || FcPatternGetString(match, FC_FILE, 0, &path) != FcResultMatch || !path) {
        if (match) FcPatternDestroy(match);
        error = "no font matches \"" + font + "\" (is fontconfig set up, and fonts-dejavu-core installed?)";
        return false;
    }
    file.path = reinterpret_cast<const char*>(path);
    int index = 0;
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    file.index = index;
    FcChar8* family = nullptr;
    file.family = FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family
                      ? reinterpret_cast<const char*>(family)
                      : "";
    FcPatternDestroy(match);
    return true;
}

}  // namespace kdxsim
