/*
 * Turns script text into logical lines of tokens, each with its position for later messages.
 * PhysicalLines cuts the text at line ends; LexScript then scans each line word by word, leaving
 * quoted parts to ReadQuoted. The tokens gather in current, which is handed over once a line does
 * not ask to be continued. The first malformed quote ends the work with an error.
 */
#include "tools/kdx-sim/script_lexer.h"

#include <cstddef>

namespace kdxsim {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// The physical lines of the text, without their line ends.
std::vector<std::string> PhysicalLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A byte-order mark at the start is not part of the first line.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    // The bound includes text.size(), so text ending in a newline yields one more, empty line:
    // "a\n" gives "a" and "". Such lines produce no tokens and are dropped later.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

// Reads the quoted part that starts at text[i] == '"'; i ends past the
// closing quote. False when the line ends first.
bool ReadQuoted(const std::string& text, size_t& i, std::string& out) {
    // Text is appended to out, and the escape test looks one character ahead: a\"b gives a"b,
    // while the backslash in a\b stays. A backslash at the very end of the line is kept as text,
    // and the quote then counts as unclosed.
    ++i;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            ++i;
            return true;
        }
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
            out += text[i + 1];
            i += 2;
            continue;
        }
        out += c;
        ++i;
    }
    return false;
}

}  // namespace

bool LexScript(const std::string& file, const std::string& text, std::vector<ScriptLine>& lines,
               std::string& error) {
    const std::vector<std::string> physical = PhysicalLines(text);
    ScriptLine current;
    bool continuing = false;
    for (size_t n = 0; n < physical.size(); ++n) {
        const std::string& source = physical[n];
        const int lineNumber = static_cast<int>(n) + 1;
        if (!continuing) {
            // Only a line that does not continue another starts afresh, so current.line stays the
            // number of the first physical line.
            current = ScriptLine{};
            current.line = lineNumber;
        }
        continuing = false;
        // Kept apart from current.tokens so that the backslash test below sees this physical
        // line's words alone. The comment test looks at both: #ff8000 at the start of a continued
        // line is still a word.
        std::vector<Token> words;
        size_t i = 0;
        while (true) {
            while (i < source.size() && IsBlank(source[i])) ++i;
            if (i >= source.size()) break;
            const size_t start = i;
            // Comments: a line starting with '#', or a '#' word of its own.
            if (source[i] == '#' && ((current.tokens.empty() && words.empty()) || i + 1 == source.size() ||
                                     IsBlank(source[i + 1]))) {
                // Words before the comment are kept, so a line ending in a lone backslash and then
                // a # comment still continues.
                break;
            }
            Token token;
            token.line = lineNumber;
            // Columns count bytes from 1, and a tab counts as one.
            token.column = static_cast<int>(start) + 1;
            token.valueColumn = token.column;
            std::string value;
            bool quotedPart = false;
            while (i < source.size() && !IsBlank(source[i])) {
                const char c = source[i];
                if (c == '"') {
                    // A quote may open the word or follow key=.
                    const bool opensWord = value.empty() && !token.hasKey;
                    // In font="A B" the quote follows the key and is accepted; in ab"c" it comes
                    // after text and is refused.
                    const bool opensValue = token.hasKey && value.empty() && !quotedPart;
                    if (!opensWord && !opensValue) {
                        error = FormatError({file, lineNumber, static_cast<int>(i) + 1},
                                            "expected a blank before a quote, found the quote right after " +
                                                Found(source.substr(start, i - start)));
                        return false;
                    }
                    if (!ReadQuoted(source, i, value)) {
                        error = FormatError({file, lineNumber, static_cast<int>(source.size()) + 1},
                                            "expected a closing quote (\"), found the end of the line");
                        return false;
                    }
                    quotedPart = true;
                    // A quoted part must end its word, so "a"b is an error rather than two joined
                    // pieces.
                    if (i < source.size() && !IsBlank(source[i])) {
                        size_t end = i;
                        while (end < source.size() && !IsBlank(source[end])) ++end;
                        error = FormatError({file, lineNumber, static_cast<int>(i) + 1},
                                            "expected a blank after the closing quote, found " +
                                                Found(source.substr(i, end - i)));
                        return false;
                    }
                    break;
                }
                // Only the first = splits: a=b=c has key a and value b=c. An = inside quotes is
                // not seen here, as ReadQuoted has consumed it.
                if (c == '=' && !token.hasKey) {
                    token.hasKey = true;
                    token.key = value;
                    value.clear();
                    // One step past the =, and one more for counting from 1: in size=10 at column
                    // 1 the = has index 4 and the value starts at column 6.
                    token.valueColumn = static_cast<int>(i) + 2;
                    ++i;
                    continue;
                }
                value += c;
                ++i;
            }
            token.value = value;
            token.quoted = quotedPart;
            token.raw = source.substr(start, i - start);
            words.push_back(std::move(token));
        }
        // A lone backslash as the last word continues the line.
        if (!words.empty() && !words.back().quoted && !words.back().hasKey && words.back().raw == "\\") {
            words.pop_back();
            continuing = true;
        }
        for (Token& word : words) current.tokens.push_back(std::move(word));
        // A backslash on the last physical line has nothing to join, so the line is finished as it
        // stands.
        if (continuing && n + 1 < physical.size()) continue;
        if (!current.tokens.empty()) lines.push_back(std::move(current));
        // The move left current in an unspecified state, so it is reset.
        current = ScriptLine{};
    }
    return true;
}

}  // namespace kdxsim
