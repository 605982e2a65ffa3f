#include "tools/kdx-sim/font_locator.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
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

// A family name as fontconfig compares them: ignoring case and blanks.
std::string NameKey(const char* name) {
    std::string key;
    for (; *name; ++name)
        if (*name != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(*name)));
    return key;
}
bool SameName(const std::string& a, const FcChar8* b) {
    return NameKey(a.c_str()) == NameKey(reinterpret_cast<const char*>(b));
}

// Whether one of the matched font's family names is `family` (a font may
// carry several, e.g. "DejaVu Sans" and "DejaVu Sans Condensed").
bool HasFamily(FcPattern* match, const std::string& family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (name && SameName(family, name)) return true;
    return false;
}

// The generic families fontconfig's standard configuration maps to
// installed fonts.
bool IsGenericFamily(const std::string& family) {
    for (const char* generic : {"sans-serif", "sans", "serif", "monospace", "mono", "cursive", "fantasy", "system-ui",
                                "emoji", "math"})
        if (SameName(family, reinterpret_cast<const FcChar8*>(generic))) return true;
    return false;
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
            error = "font file " + font +
                    (std::filesystem::is_directory(font, ec) ? " is a directory" : " does not exist");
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
    // The family asked for, before fontconfig adds its fallbacks.
    FcChar8* asked = nullptr;
    const std::string family = FcPatternGetString(pattern, FC_FAMILY, 0, &asked) == FcResultMatch && asked
                                   ? reinterpret_cast<const char*>(asked)
                                   : "";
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
    FcChar8* found = nullptr;
    file.family = FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch && found
                      ? reinterpret_cast<const char*>(found)
                      : "";
    // Fontconfig always finds a font, falling back to its default for a
    // family it does not have: a match of another family than the one asked
    // for means the family is not installed.
    const bool sameFamily = family.empty() || IsGenericFamily(family) || HasFamily(match, family);
    FcPatternDestroy(match);
    if (!sameFamily) {
        error = "no font of the family \"" + family + "\" is installed (fontconfig found \"" + file.family +
                "\" instead; fc-list lists the installed fonts)";
        return false;
    }
    return true;
}

}  // namespace kdxsim
