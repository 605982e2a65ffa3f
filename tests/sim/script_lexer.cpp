// How script lines split into words: blanks, quotes and their escapes,
// options, comments and continued lines.
#include <gtest/gtest.h>

#include "tools/kdx-sim/script_lexer.h"

namespace {

using kdxsim::LexScript;
using kdxsim::ScriptLine;

// The words of each logical line as "key=value" or "value", quoted values
// in brackets: [text].
std::vector<std::vector<std::string>> Words(const std::string& text) {
    // The words are flattened to plain strings so that a failed comparison prints both sides
    // readably. EXPECT is used because ASSERT can't be used in a function that returns a value.
    std::vector<ScriptLine> lines;
    std::string error;
    EXPECT_TRUE(LexScript("t.kdx", text, lines, error)) << error;
    std::vector<std::vector<std::string>> words;
    for (const ScriptLine& line : lines) {
        std::vector<std::string> w;
        for (const kdxsim::Token& t : line.tokens) {
            // The brackets keep an empty quoted word visible as [] and tell "a" in quotes from a
            // bare a.
            const std::string value = t.quoted ? "[" + t.value + "]" : t.value;
            w.push_back(t.hasKey ? t.key + "=" + value : value);
        }
        words.push_back(w);
    }
    return words;
}

using Lines = std::vector<std::vector<std::string>>;

TEST(ScriptLexer, SplitsLinesIntoWordsAndOptions) {
    // A run of blanks or a tab separates words once, leading blanks are dropped, and the empty
    // line yields no entry at all.
    EXPECT_EQ(Words("bitblt screen 0 0 10 10  source=icon\trop4=0xCCCC\n\n  text screen 1 2 \"a b\"\n"),
              (Lines{{"bitblt", "screen", "0", "0", "10", "10", "source=icon", "rop4=0xCCCC"},
                     {"text", "screen", "1", "2", "[a b]"}}));
}

TEST(ScriptLexer, QuotesTakeEscapesForQuoteAndBackslashOnly) {
    // The backslash in System\GDI stays because G is not an escape.
    EXPECT_EQ(Words(R"(registry "System\GDI" "say \"hi\"" "a\\b" font="DejaVu Sans:bold" "")"),
              (Lines{{"registry", R"([System\GDI])", R"([say "hi"])", R"([a\b])", "font=[DejaVu Sans:bold]", "[]"}}));
}

TEST(ScriptLexer, CommentsEndLinesButColoursAreNotComments) {
    // A # followed by a blank starts a comment, and so does one that opens the line, even when it
    // looks like a colour. Inside a word, as in #00ff00#x, it is plain text.
    EXPECT_EQ(Words("# a comment line\nbrush red solid #ff0000 # the red brush\n#ff0000 alone\npixel a 1 2 #00ff00#x\n"),
              (Lines{{"brush", "red", "solid", "#ff0000"}, {"pixel", "a", "1", "2", "#00ff00#x"}}));
}

TEST(ScriptLexer, ALoneBackslashContinuesTheLine) {
    std::vector<ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(LexScript("t.kdx", "palette p #000000 \\\n   #ffffff \\\n #808080\nprint \"x \\\\\"\n", lines, error));
    ASSERT_EQ(lines.size(), 2u);
    // palette, p and the three colours, gathered from three physical lines.
    EXPECT_EQ(lines[0].tokens.size(), 5u);
    EXPECT_EQ(lines[0].line, 1);
    EXPECT_EQ(lines[0].tokens[4].line, 3);  // words keep their own line for messages
    // Columns count from 1, so the single blank before #808080 puts it at 2.
    EXPECT_EQ(lines[0].tokens[4].column, 2);
    EXPECT_EQ(lines[1].line, 4);
    EXPECT_EQ(lines[1].tokens[1].value, "x \\");  // a backslash in quotes continues nothing
}

TEST(ScriptLexer, WindowsLineEndsAndAByteOrderMarkAreAccepted) {
    // Left in place, the mark would become part of the first word and each \r part of the last.
    EXPECT_EQ(Words("\xEF\xBB\xBFprint a\r\nprint b\r\n"), (Lines{{"print", "a"}, {"print", "b"}}));
}

struct BadText {
    const char* text;
    const char* error;
};

TEST(ScriptLexer, BadQuotesAreNamedWithTheirPlace) {
    // The column is where reading stopped: 12 is one past the 11 characters of the first text, 9
    // is the quote after ab, 10 is the b.
    const BadText cases[] = {
        {"print \"open", "t.kdx:1:12: error: expected a closing quote (\"), found the end of the line"},
        {"print ab\"c\"", "t.kdx:1:9: error: expected a blank before a quote, found the quote right after \"ab\""},
        {"\nprint \"a\"b", "t.kdx:2:10: error: expected a blank after the closing quote, found \"b\""},
    };
    for (const BadText& c : cases) {
        std::vector<ScriptLine> lines;
        std::string error;
        EXPECT_FALSE(LexScript("t.kdx", c.text, lines, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
