// Names for the cases of parameterised tests. GoogleTest takes a case's name
// from a generator; without one a case is known by its index, and CTest by
// the bytes of its parameter, which change with every build. A case's words
// ("565 white to RGB") become one identifier ("565WhiteToRGB"), the only
// characters a test name may hold.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace kdxtest {

// Letters and digits of `words`, each word starting with a capital.
inline std::string CaseName(std::string_view words) {
    std::string name;
    bool wordStart = true;
    for (char c : words) {
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(u)) : c;
        wordStart = false;
    }
    return name;
}

}  // namespace kdxtest
