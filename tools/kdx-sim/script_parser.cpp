/*
 * Turns script text into typed commands and refuses whatever can be found wrong before the script
 * runs. ParseScript resets the Script and hands the text to a Parser, which has the lexer split it
 * into logical lines and takes them in order. Each line goes through the choice of a command form,
 * its positionals, any repeated group and its options, then through checks that look at the
 * command as a whole, and last has its new names recorded. Defined names, the current path with
 * its units, and the first line that loads the driver carry over from line to line, so a name must
 * be defined before it is used. The first failure ends the parse with one positioned message.
 */
#include "tools/kdx-sim/script_parser.h"

#include <algorithm>
#include <cctype>

#include "engine/pixel_format.h"
#include "host/display.h"
#include "host/surface_clipping.h"
#include "tools/kdx-sim/script_lexer.h"
#include "tools/kdx-sim/text_renderer.h"

namespace kdxsim {

namespace {

// --- words ------------------------------------------------------------------

bool ParseInteger(const std::string& text, int64_t& out) {
    // The whole word must match: an optional sign, then decimal digits, or 0x and hex digits.
    // "-0x10" gives -16 and "010" gives 10, as a leading zero does not mean octal; "", "-", "0x"
    // and "12k" fail.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (text.size() > i + 1 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) return false;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Testing after each digit keeps `value` at 2^40 or less before the next multiplication,
        // so even a very long word cannot wrap round 64 bits and come out small. It also leaves
        // room for ParsePixels to multiply the result by 16.
        if (value > (uint64_t{1} << 40)) return false;  // far beyond any 32-bit value
    }
    // `out` is written only on success. Callers pass uninitialised variables, so they must test
    // the result before they read the number.
    out = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    return true;
}

// A number of pixels with an optional fraction, in sixteenths (28.4),
// rounded to the nearest sixteenth (halves away from zero).
bool ParsePixels(const std::string& text, int64_t& out) {
    const size_t dot = text.find('.');
    if (dot == std::string::npos) {
        int64_t whole;
        // ParseInteger would accept 0x10, but a number of pixels is decimal, with or without a
        // fraction.
        if (!ParseInteger(text, whole) || text.find_first_of("xX") != std::string::npos) return false;
        out = whole * 16;
        return true;
    }
    std::string wholeText = text.substr(0, dot);
    const std::string fraction = text.substr(dot + 1);
    // The sign is remembered apart from the digits because in "-0.5" the whole part is 0, which
    // cannot carry it.
    const bool negative = !wholeText.empty() && wholeText[0] == '-';
    if (!wholeText.empty() && (wholeText[0] == '-' || wholeText[0] == '+')) wholeText.erase(0, 1);
    // ".5" and "-.5" are read with a whole part of 0. The other way round, "5." fails on the next
    // line for want of fraction digits.
    if (wholeText.empty()) wholeText = "0";
    // Nine digits keep the denominator at 10^9 or less, so the rounding below stays far inside 64
    // bits.
    if (fraction.empty() || fraction.size() > 9) return false;
    // Digits are checked here because ParseInteger alone would let a second sign or a 0x prefix
    // through, as in "+-1.5" or "0x1.8".
    for (char c : wholeText + fraction)
        if (c < '0' || c > '9') return false;
    int64_t whole;
    if (!ParseInteger(wholeText, whole)) return false;
    int64_t numerator = 0, denominator = 1;
    for (char c : fraction) {
        numerator = numerator * 10 + (c - '0');
        denominator *= 10;
    }
    // Adding half a unit before the division rounds to nearest. For 1.3: 1 * 16 + (3 * 32 + 10) /
    // 20 = 16 + 5 = 21 sixteenths. A fraction near one carries into the whole part: 0.96875 gives
    // 16. The sum is done on the magnitude and the sign put back afterwards, which is what sends
    // halves away from zero on both sides.
    const int64_t sixteenths = whole * 16 + (numerator * 16 * 2 + denominator) / (2 * denominator);
    out = negative ? -sixteenths : sixteenths;
    return true;
}

// The cast matters: isxdigit is undefined for negative values other than EOF, and a byte above 127
// is negative where char is signed.
bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Takes exactly '#' and six hex digits, in either case, so "#f80" fails. `rgb` may hold part of a
// colour after a failure and must then be ignored.
bool ParseRgb(const std::string& text, uint32_t& rgb) {
    if (text.size() != 7 || text[0] != '#') return false;
    rgb = 0;
    for (size_t i = 1; i < 7; ++i) {
        if (!IsHexDigit(text[i])) return false;
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        // After tolower the letters a to f sort above '9', so one comparison tells digits from
        // letters.
        rgb = rgb * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return true;
}

// A name starts with a letter or '_', so it cannot read as a number. It also cannot hold ',', ':',
// '/' or '=', which separate the parts of other arguments.
bool IsName(const std::string& text) {
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

// Keeps empty parts and returns at least one: "1,,2" gives "1", "" and "2", and "" gives a single
// "". A doubled or trailing comma in a list of numbers therefore reaches ParseInteger as an empty
// part and is refused.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// The match is exact, case included. The result points into the storage behind `choices`, so it is
// valid for as long as that is; null means no match.
const Choice* FindChoice(std::span<const Choice> choices, const std::string& word) {
    for (const Choice& c : choices)
        if (word == c.word) return &c;
    return nullptr;
}

// Joins the words for a message: "a", "a or b", "a, b or c". An empty list gives "".
std::string ListChoices(std::span<const Choice> choices) {
    std::string list;
    for (size_t i = 0; i < choices.size(); ++i) {
        if (i > 0) list += i + 1 == choices.size() ? " or " : ", ";
        list += choices[i].word;
    }
    return list;
}

// The closest of `candidates` to `word`, or "" when none is close.
std::string Closest(const std::string& word, const std::vector<std::string>& candidates) {
    std::string best;
    // Starting at 3 means that a word is suggested when it is at most two edits away.
    int bestDistance = 3;
    for (const std::string& c : candidates) {
        // Words whose lengths differ by the best distance or more are no
        // closer (and a long word would cost its length times every name).
        const size_t gap = word.size() > c.size() ? word.size() - c.size() : c.size() - word.size();
        if (gap >= static_cast<size_t>(bestDistance)) continue;
        const int d = EditDistance(word, c);
        // The strict comparison keeps the earliest candidate among equals, so the order of the
        // list decides ties.
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    return best;
}

// --- the parser -----------------------------------------------------------------

struct Symbol {
    // One kind bit. Parameters carry a mask of the kinds they accept, and the two are compared
    // with `&`.
    unsigned kind;
    // 0 for the built-in screen, which no line defines; messages leave the line out in that case.
    int line;
    // The surface's size when the script gives it (bitmap, device-bitmap,
    // the screen); -1 when it is known only when the script runs (load).
    int64_t width = -1;
    int64_t height = -1;
    // Surfaces: the platform format code, which every surface definition
    // gives (load-pointer makes 1-bpp bitmaps).
    uint32_t formatCode = 0;
    // The definition expects the driver to refuse the object
    // (device-bitmap ... expect=fail), so when the script runs as it
    // expects, the object does not exist.
    bool refusalExpected = false;
};

// The raster operation of a blit command as the handlers pass it.
ROP4 BlitRop4(const Command& command) {
    // An explicit rop4= wins. Otherwise both bytes are 0xCC, source copy, for a blit that has a
    // source, or 0xF0, pattern copy, for one that has none. CheckBlitAreas uses the result to
    // decide which surfaces are read at all, so these defaults have to stay the ones the handlers
    // use.
    if (command.Has("rop4")) return command.Uint("rop4");
    const std::string name = command.Name();
    if (name == "transparentblt" || name == "copybits") return 0xCCCC;
    return command.Has("source") ? 0xCCCC : 0xF0F0;
}

// Works through a script once, from top to bottom, and one object serves one script, because the
// names, path and driver state it gathers belong to that script. It holds references to the file
// name and the Script, so both must outlive it.
class Parser {
public:
    Parser(const std::string& file, Script& script) : file_(file), script_(script) {
        // The screen is entered like any other surface, with its size and format, so the checks on
        // areas and pixel values need no special case for it.
        symbols_["screen"] = {KindScreen, 0, kdxhost::panelWidth, kdxhost::panelHeight, BMF_16BPP};
    }

    // Stops at the first bad line. Commands parsed before that line stay in the script, so a
    // caller must go by the result and not by whether `commands` is filled. Lexer messages go
    // straight to `error`; those of ParseLine arrive through `error_`.
    bool Parse(const std::string& text, std::string& error) {
        std::vector<ScriptLine> lines;
        if (!LexScript(file_, text, lines, error)) return false;
        for (const ScriptLine& line : lines) {
            Command command;
            if (!ParseLine(line, command)) {
                error = error_;
                return false;
            }
            script_.commands.push_back(std::move(command));
        }
        return true;
    }

private:
    // Returns false in every case, so that a caller can store the message and give up in one
    // statement. The position is the start of the word as written, including any key.
    bool Fail(const Token& at, const std::string& message) {
        error_ = FormatError({file_, at.line, at.column}, message);
        return false;
    }
    // For positions that are not the start of a word, such as the value after `key=` or the end of
    // a line.
    bool FailAt(int line, int column, const std::string& message) {
        error_ = FormatError({file_, line, column}, message);
        return false;
    }
    // "expected WHAT, found FOUND" about a missing word after `last`.
    bool FailMissing(const std::string& command, const Token& last, const std::string& what) {
        // Points just past the last word, where the missing one belongs: a four-character word at
        // column 5 gives column 9. The raw text is measured because quotes and backslashes take up
        // columns too.
        return FailAt(last.line, last.column + static_cast<int>(last.raw.size()),
                      command + ": expected " + what + ", found the end of the line");
    }

    // Says in a message what form a value takes. The text for a coordinate depends on the current
    // path's units, which is why `units` is passed in.
    static std::string Hint(const ParameterSpec& p, int units) {
        switch (p.kind) {
            case ValueKind::Integer:
                // The range is worth printing only when it is narrower than all 32-bit integers.
                if (p.min != INT32_MIN || p.max != INT32_MAX)
                    return " (an integer from " + std::to_string(p.min) + " to " + std::to_string(p.max) + ")";
                return " (an integer)";
            case ValueKind::Unsigned: return " (a number)";
            case ValueKind::Coordinate: return units == 1 ? " (an integer in 28.4 units)" : " (a number of pixels)";
            case ValueKind::Colour: return " (#rrggbb or a number)";
            case ValueKind::Name:
            case ValueKind::NewName: return "";
            default: return "";
        }
    }

    // Within this class the function hides the enum of the same name. `Expected::Success` still
    // finds the enum, because lookup before `::` ignores functions, but declaring a variable of
    // that type here needs the qualified `kdxsim::Expected`.
    std::string Expected(const ParameterSpec& p) const { return std::string(p.what) + Hint(p, units_); }

    // Turns one word into a typed value as `p.kind` asks. The result depends on earlier lines
    // through `symbols_` and `units_`. `value` must come in fresh, since the list kinds append to
    // `numbers`; after a failure it may be half filled and is to be dropped.
    bool ParseValue(const std::string& command, const ParameterSpec& p, const Token& token, Value& value) {
        const std::string& text = token.value;
        value.kind = p.kind;
        value.where = {file_, token.line, token.valueColumn};
        value.text = text;
        // What was found: the word, or for an option its value.
        const std::string shown = token.hasKey ? (token.quoted ? '"' + text + '"' : text) : token.raw;
        // Built before anything has failed, because most kinds share this wording. Kinds that can
        // say more, such as the flag lists and the mixes, make their own message.
        const std::string bad = command + ": expected " + Expected(p) + ", found " + Found(shown);
        auto fail = [&](const std::string& message) {
            return FailAt(token.line, token.valueColumn, message);
        };
        switch (p.kind) {
            case ValueKind::Integer: {
                int64_t n;
                if (!ParseInteger(text, n) || n < p.min || n > p.max) return fail(bad);
                value.numbers = {n};
                return true;
            }
            case ValueKind::Unsigned: {
                int64_t n;
                if (!ParseInteger(text, n) || n < INT32_MIN || n > UINT32_MAX) return fail(bad);
                // Negative input is taken as its 32-bit pattern: -1 is stored as 4294967295. Going
                // through uint32_t and back to int64_t gives both spellings the same stored
                // number, so later comparisons see no difference.
                value.numbers = {static_cast<int64_t>(static_cast<uint32_t>(n))};
                return true;
            }
            case ValueKind::Coordinate: {
                int64_t n;
                // On a path in pixels "24" becomes 384 and "1.5" becomes 24; on one in 28.4 units
                // "24" stays 24 and "1.5" is refused. The range is tested after scaling, so the
                // largest whole number of pixels is 134217727.
                const bool ok = units_ == 1 ? ParseInteger(text, n) : ParsePixels(text, n);
                if (!ok || n < INT32_MIN || n > INT32_MAX) return fail(bad);
                value.numbers = {n};
                return true;
            }
            case ValueKind::Colour:
            case ValueKind::PixelRun: {
                // Quotes change the meaning: 12 is one pixel of value 12, while "12" is two
                // pixels, 1 and 2. The quoted form leaves `numbers` empty, so readers must test
                // `isString` before asking for a number. Whether a digit fits the surface is left
                // to CheckPixels, which knows the format.
                if (p.kind == ValueKind::PixelRun && token.quoted) {
                    for (char c : text)
                        if (!IsHexDigit(c) && c != '.')
                            return fail(command + ": expected pixel digits (0-9, a-f, or . for 0), found " +
                                        Found(std::string(1, c)) + " in " + Found(shown));
                    value.isString = true;
                    return true;
                }
                uint32_t rgb;
                if (ParseRgb(text, rgb)) {
                    value.isRgb = true;
                    value.numbers = {rgb};
                    return true;
                }
                int64_t n;
                if (!ParseInteger(text, n) || n < INT32_MIN || n > UINT32_MAX) return fail(bad);
                value.numbers = {static_cast<int64_t>(static_cast<uint32_t>(n))};
                return true;
            }
            case ValueKind::Point:
            case ValueKind::Rect:
            case ValueKind::IntegerList: {
                const std::vector<std::string> parts = Split(text, ',');
                // 0 stands for any number of entries. Split returns at least one part, so even a
                // list has to hold one valid integer.
                const size_t wanted = p.kind == ValueKind::Point ? 2 : p.kind == ValueKind::Rect ? 4 : 0;
                if (wanted != 0 && parts.size() != wanted) return fail(bad);
                for (const std::string& part : parts) {
                    int64_t n;
                    if (!ParseInteger(part, n) || n < INT32_MIN || n > INT32_MAX) return fail(bad);
                    value.numbers.push_back(n);
                }
                return true;
            }
            case ValueKind::Text:
            case ValueKind::File:
                // Text may be empty, as in `""`; a file name may not.
                if (p.kind == ValueKind::File && text.empty()) return fail(bad);
                return true;
            case ValueKind::Choice: {
                // Words come before numbers. `value.text` keeps the word as written, which later
                // messages can quote.
                if (const Choice* c = FindChoice(p.choices, text)) {
                    value.numbers = {c->value};
                    return true;
                }
                int64_t n;
                // Negative numbers are refused here, unlike for the Unsigned kind.
                if (p.numberAllowed && ParseInteger(text, n) && n >= 0 && n <= UINT32_MAX) {
                    value.numbers = {n};
                    return true;
                }
                return fail(bad);
            }
            case ValueKind::FlagList: {
                int64_t n;
                // Either one number for the whole set or a comma-separated list of words. The two
                // do not mix: a number inside a list is looked up as a word.
                if (ParseInteger(text, n) && n >= 0 && n <= UINT32_MAX) {
                    value.numbers = {n};
                    return true;
                }
                uint32_t flags = 0;
                for (const std::string& word : Split(text, ',')) {
                    const Choice* c = FindChoice(p.choices, word);
                    if (!c)
                        return fail(command + ": expected " + ListChoices(p.choices) + " in " + p.name + ", found " +
                                    Found(word));
                    // Flags are combined with OR, so repeating a word changes nothing.
                    flags |= c->value;
                }
                value.numbers = {flags};
                return true;
            }
            case ValueKind::Mix: {
                // A number: 1 to 16 is a ROP2 code for both bytes (as a
                // name is); any other is the 32-bit mix exactly as the driver
                // receives it. Otherwise FOREGROUND[/BACKGROUND], each a ROP2
                // name or a byte 0 to 255.
                const std::string expected = command + ": expected a mix (a ROP2: " + ListChoices(Rop2Choices()) +
                                             ", or its code 1 to 16; FOREGROUND/BACKGROUND of those or of bytes 0 "
                                             "to 255; or a 32-bit number), found ";
                int64_t n;
                if (ParseInteger(text, n)) {
                    if (n < INT32_MIN || n > UINT32_MAX) return fail(expected + Found(shown));
                    const uint32_t mix = static_cast<uint32_t>(n);
                    // Example: 13 becomes 0x0D0D, the same code in both bytes. 0 and 17 lie
                    // outside the codes and pass through unchanged.
                    value.numbers = {n >= 1 && n <= 16 ? mix | (mix << 8) : mix};
                    return true;
                }
                const std::vector<std::string> parts = Split(text, '/');
                if (parts.size() > 2) return fail(expected + Found(shown));
                uint32_t codes[2] = {0, 0};
                for (size_t i = 0; i < parts.size(); ++i) {
                    // A plain number has already returned above, so a single part can only succeed
                    // as a ROP2 name. Byte values are accepted in a pair, where "5/10" gives codes
                    // 5 and 10.
                    if (const Choice* c = FindChoice(Rop2Choices(), parts[i])) codes[i] = c->value;
                    else if (parts.size() == 2 && ParseInteger(parts[i], n) && n >= 0 && n <= 255)
                        codes[i] = static_cast<uint32_t>(n);
                    else
                        return fail(expected + Found(parts[i]));
                }
                if (parts.size() == 1) codes[1] = codes[0];
                // The foreground goes into the low byte and the background into the next one:
                // "5/10" becomes 0x0A05. A single name was copied to both just above.
                value.numbers = {codes[0] | (codes[1] << 8)};
                return true;
            }
            case ValueKind::Rop4: {
                if (const Choice* c = FindChoice(Rop3Choices(), text)) {
                    // The same operation goes into both bytes, so that it applies to foreground
                    // and background alike: a code of 0xCC becomes 0xCCCC.
                    value.numbers = {c->value | (c->value << 8)};
                    return true;
                }
                int64_t n;
                if (!ParseInteger(text, n) || n < 0 || n > 0xFFFF)
                    return fail(command + ": expected " + p.what + " (" + ListChoices(Rop3Choices()) +
                                ", or a number from 0 to 0xFFFF), found " + Found(shown));
                value.numbers = {n};
                return true;
            }
            case ValueKind::Expectation: {
                // The words leave `numbers` empty, so a reader must see Expected::Value before
                // calling Uint(). A number is stored as its 32-bit pattern, and expect=-1
                // therefore equals expect=0xFFFFFFFF, which DefinedSymbol relies on.
                if (text == "ok") value.expected = Expected::Success;
                else if (text == "fail") value.expected = Expected::Failure;
                else {
                    int64_t n;
                    if (!ParseInteger(text, n) || n < INT32_MIN || n > UINT32_MAX) return fail(bad);
                    value.expected = Expected::Value;
                    value.numbers = {static_cast<int64_t>(static_cast<uint32_t>(n))};
                }
                return true;
            }
            case ValueKind::NewName: {
                if (!IsName(text))
                    return fail(command + ": expected " + p.what +
                                " (letters, digits, '-', '_' or '.', starting with a letter), found " + Found(shown));
                if (text == "screen" || text == "none")
                    return fail(command + ": expected " + p.what + ", found " + Found(text) + ", which is reserved");
                // All kinds of object share one set of names, so a palette cannot reuse a bitmap's
                // name. Refusing a second definition also keeps every entry tied to the one line
                // that made it.
                auto it = symbols_.find(text);
                if (it != symbols_.end())
                    return fail(command + ": expected " + p.what + ", found " + Found(text) +
                                ", which is already defined at line " + std::to_string(it->second.line));
                return true;
            }
            case ValueKind::Name: {
                // Positional arguments get here with "none" and keep it as their text. Options do
                // not: ParseLine drops them before calling ParseValue.
                if (p.noneAllowed && text == "none") return true;
                auto it = symbols_.find(text);
                if (it == symbols_.end()) {
                    // Something that could not be a name at all gets the general message; a
                    // well-formed but unknown name gets the one with a suggestion.
                    if (!IsName(text)) return fail(bad);
                    std::vector<std::string> known;
                    // Offers names of a kind this parameter accepts, so the suggestion would not
                    // fail in turn for being the wrong kind.
                    for (const auto& [name, symbol] : symbols_)
                        if (symbol.kind & p.kinds) known.push_back(name);
                    std::string message = command + ": expected " + Expected(p) + ", found " + Found(text) +
                                          ", which is not defined";
                    const std::string hint = Closest(text, known);
                    if (!hint.empty()) message += " (did you mean \"" + hint + "\"?)";
                    return fail(message);
                }
                // `p.kinds` is a mask, so one shared bit is enough.
                if ((it->second.kind & p.kinds) == 0) {
                    std::string message = command + ": expected " + Expected(p) + ", found " + Found(text) +
                                          ", which is " + DescribeKinds(it->second.kind);
                    if (it->second.line > 0) message += " (line " + std::to_string(it->second.line) + ")";
                    return fail(message);
                }
                if (it->second.refusalExpected)
                    return fail(command + ": expected " + Expected(p) + ", found " + Found(text) +
                                ", whose definition (line " + std::to_string(it->second.line) +
                                ") expects the driver to refuse it, so it is never created");
                return true;
            }
            case ValueKind::PaletteSide: {
                if (text == "rgb" || text == "bgr") return true;
                // The screen's side is rewritten as bit fields with its 5-6-5 masks. Changing
                // `text` to the general word means that code reading the value has no separate
                // "screen" case to handle.
                if (text == "screen") {
                    value.text = "bitfields";
                    value.numbers = {0xF800, 0x07E0, 0x001F};
                    return true;
                }
                if (text.rfind("bitfields", 0) == 0) {
                    value.text = "bitfields";
                    if (text == "bitfields") {
                        value.numbers = {0xF800, 0x07E0, 0x001F};
                        return true;
                    }
                    // "bitfields" is nine characters long and the bare word has returned already,
                    // so a tenth character exists. The masks start after the colon at index 10:
                    // "bitfields:0x7C00,0x3E0,0x1F" yields 31744, 992 and 31.
                    if (text[9] != ':') return fail(bad);
                    const std::vector<std::string> masks = Split(text.substr(10), ',');
                    if (masks.size() != 3) return fail(bad);
                    for (const std::string& m : masks) {
                        int64_t n;
                        if (!ParseInteger(m, n) || n < 0 || n > UINT32_MAX) return fail(bad);
                        value.numbers.push_back(n);
                    }
                    return true;
                }
                if (text.rfind("indexed:", 0) == 0) {
                    // The prefix "indexed:" is eight characters long; what follows goes into
                    // `name`, and `text` is left with just the word for the form.
                    value.text = "indexed";
                    value.name = text.substr(8);
                    auto it = symbols_.find(value.name);
                    // The palette is looked up here because the name is only part of the word,
                    // which the Name case would not recognise.
                    if (it == symbols_.end() || it->second.kind != KindPalette)
                        return fail(command + ": expected a palette after indexed:, found " + Found(value.name) +
                                    (it == symbols_.end() ? ", which is not defined"
                                                          : ", which is " + DescribeKinds(it->second.kind)));
                    return true;
                }
                return fail(bad);
            }
            case ValueKind::RegistryValue: {
                // The quotes choose the type: "5" is a string and 5 is a number. For a string
                // `numbers` stays empty.
                if (token.quoted) {
                    value.isString = true;
                    return true;
                }
                int64_t n;
                if (!ParseInteger(text, n) || n < INT32_MIN || n > UINT32_MAX) return fail(bad);
                value.numbers = {static_cast<int64_t>(static_cast<uint32_t>(n))};
                return true;
            }
            case ValueKind::Keyword:
            case ValueKind::Switch: return true;
        }
        // Every case above returns, so this is reached only for a kind that the switch does not
        // list.
        return fail(bad);
    }

    // Tells the loop over repeated arguments where they end, since a switch has no '=' to mark it
    // as an option. A quoted word does not count, so quotes let an argument have the same text as
    // a switch.
    static bool IsSwitchOf(const CommandSpec& definition, const Token& token) {
        if (token.hasKey || token.quoted) return false;
        for (const ParameterSpec& o : definition.options)
            if (o.kind == ValueKind::Switch && token.value == o.name) return true;
        return false;
    }

    // Lists the options for messages. Those that take a value are shown with '=', switches without
    // it.
    static std::string OptionList(const CommandSpec& definition) {
        std::string list;
        for (const ParameterSpec& o : definition.options) {
            if (!list.empty()) list += ", ";
            list += o.name;
            if (o.kind != ValueKind::Switch) list += '=';
        }
        return list;
    }

    // The form of a command that the line's keyword selects.
    const CommandSpec* SelectForm(const std::vector<const CommandSpec*>& forms, const ScriptLine& line) {
        // With a single form there is nothing to choose, and the arguments are checked later like
        // any others.
        if (forms.size() == 1) return forms[0];
        size_t keywordAt = 0;
        std::vector<Choice> words;
        for (const CommandSpec* form : forms)
            for (size_t i = 0; i < form->positional.size(); ++i)
                if (form->positional[i].kind == ValueKind::Keyword) {
                    // An index into the line's tokens: token 0 is the command, so positional i is
                    // token i + 1. One index serves all forms, so forms that share a command name
                    // must each have their keyword at the same position.
                    keywordAt = i + 1;
                    words.push_back({form->positional[i].name, 0});
                }
        const std::string command = forms[0]->name;
        // The comma operator stores the message and then yields the null result.
        if (line.tokens.size() <= keywordAt)
            return FailMissing(command, line.tokens.back(), ListChoices(words)), nullptr;
        const Token& token = line.tokens[keywordAt];
        // The keyword must be a bare word; a quoted one or one with `key=` does not select a form.
        for (const CommandSpec* form : forms)
            if (token.value == form->positional[keywordAt - 1].name && !token.hasKey && !token.quoted) return form;
        Fail(token, command + ": expected " + ListChoices(words) + ", found " + Found(token.raw));
        return nullptr;
    }

    // Reports a problem found after parsing at the place the value was written, which the Value
    // remembers for this purpose.
    bool FailAtValue(const Value& at, const std::string& message) {
        return FailAt(at.where.line, at.where.column, message);
    }

    // What the blits can tell before they run: a destination rectangle the
    // platform's 32-bit coordinates can hold, and source and mask areas
    // inside surfaces whose sizes the script gives (the host refuses the
    // others when they run).
    bool CheckBlitAreas(const Command& command) {
        const std::string name = command.Name();
        // Other commands have no areas for this check. The four listed here have the four
        // positional edges that PositionalRect reads.
        if (name != "bitblt" && name != "anyblt" && name != "transparentblt" && name != "copybits") return true;
        const RECTL dest = command.PositionalRect();
        // Comes first because the source and mask areas below are worked out from the destination.
        // A rectangle from -2147483648 to 2147483647 has valid edges but is 4294967295 wide.
        if (!kdxhost::ExtentFitsInLong(dest))
            return FailAtValue(command.Get("left"), name + ": " + DestinationTooLarge(kdxhost::AreaOf(dest)));
        const ROP4 rop4 = BlitRop4(command);
        // The source area: the destination's size at the source point, or
        // the source rectangle (transparentblt: by default the
        // destination's size at the source's top-left corner).
        kdxhost::Area sourceArea;
        bool hasSourceArea = true;
        // Stays null when the script gives no source position. Messages then point at the source
        // or mask argument itself.
        const Value* sourceAt = nullptr;
        if (name == "bitblt" || name == "copybits") {
            POINTL at{0, 0};
            if (command.Has("at")) {
                sourceAt = &command.Get("at");
                at = sourceAt->Point();
            }
            // A null point tells AreaAt that no at= was given. `at` is declared outside the inner
            // block so that it is still alive for this call.
            sourceArea = kdxhost::AreaAt(sourceAt ? &at : nullptr, dest);
        } else if (command.Has("from")) {
            sourceAt = &command.Get("from");
            sourceArea = kdxhost::AreaOf(sourceAt->Rect());
        } else if (name == "transparentblt") {
            sourceArea = kdxhost::AreaAt(nullptr, dest);
        } else {
            // An anyblt without from= gives nothing to derive a source area from, so its source is
            // not checked here.
            hasSourceArea = false;
        }
        // A source the raster operation does not read may have any size. source=none has been
        // dropped from `values` by now and counts as no source.
        if (command.Has("source") && hasSourceArea && kdxhost::RopUsesSource(rop4)) {
            const Value& source = command.Get("source");
            if (!AreaInside(name, "source", source, sourceAt ? *sourceAt : source, sourceArea)) return false;
        }
        if (command.Has("mask") && kdxhost::RopUsesMask(rop4)) {
            const Value& mask = command.Get("mask");
            const Value* maskAt = command.Has("mask-at") ? &command.Get("mask-at") : nullptr;
            if (maskAt) {
                // A stretch that reads a source reads the mask at the
                // source's size.
                const POINTL at = maskAt->Point();
                if (!AreaInside(name, "mask", mask, *maskAt,
                                kdxhost::MaskArea(&at, dest, hasSourceArea ? &sourceArea : nullptr, rop4)))
                    return false;
            } else if (hasSourceArea && !AreaInside(name, "mask", mask, sourceAt ? *sourceAt : mask, sourceArea)) {
                // Without mask-at= the mask is checked over the same area as the source, and a
                // message points at the source position when the script gives one.
                return false;
            }
        }
        return true;
    }

    // Bitmaps and text the simulator can hold: a bitmap's pixel memory, and
    // the glyphs a text line renders (characters x size x size pixels).
    bool CheckSizes(const Command& command) {
        const std::string name = command.Name();
        if ((name == "bitmap" || name == "device-bitmap") && command.Has("format")) {
            // The limit applies to the real storage, padding included, so the format's bits per
            // pixel count as much as the width and height do.
            const int64_t bytes = BitmapBytes(command.Int("width"), command.Int("height"),
                                              kdxhost::BitsPerPixelOfFormat(command.Uint("format")));
            if (bytes > maxBitmapBytes)
                return FailAtValue(command.Get("width"),
                                   name + ": expected a bitmap of at most " + std::to_string(maxBitmapBytes >> 20) +
                                       " MiB of pixels, found " + std::to_string(command.Int("width")) + " x " +
                                       std::to_string(command.Int("height")) + " pixels of " +
                                       std::to_string(kdxhost::BitsPerPixelOfFormat(command.Uint("format"))) +
                                       " bits (" + std::to_string(bytes) + " bytes)");
        }
        if (name == "text") {
            // The decoded text is counted rather than its bytes, since one character can take
            // several bytes in UTF-8.
            const int64_t characters = static_cast<int64_t>(DecodeUtf8(command.Text("text")).size());
            const int64_t size = command.IntOr("size", defaultTextSize);
            if (characters > maxTextCharacters)
                return FailAtValue(command.Get("text"), name + ": expected at most " +
                                                            std::to_string(maxTextCharacters) +
                                                            " characters, found " + std::to_string(characters));
            // Each glyph is reckoned as a square of the text size: 10 characters at size 20 come
            // to 4000 pixels. The message points at size= when it is given, otherwise at the text.
            if (characters * size * size > maxTextPixels)
                return FailAtValue(command.Has("size") ? command.Get("size") : command.Get("text"),
                                   name + ": expected at most " + std::to_string(maxTextPixels) +
                                       " pixels of glyphs (characters x size x size), found " +
                                       std::to_string(characters) + " x " + std::to_string(size) + " x " +
                                       std::to_string(size));
        }
        return true;
    }

    // The symbol a definition makes: for surfaces their size (unless it is
    // known only when the image is read) and format.
    static Symbol DefinedSymbol(const Command& command, unsigned kind, int line) {
        Symbol symbol{kind, line};
        // Objects that are not surfaces need no more than their kind and line.
        if (!(kind & bitmapKinds)) return symbol;
        // A definition without both dimensions keeps -1, which makes the later area checks accept
        // what they cannot judge yet.
        if (command.Has("width") && command.Has("height")) {
            symbol.width = command.Int("width");
            symbol.height = command.Int("height");
        }
        symbol.formatCode = command.Has("format") ? command.Uint("format") : BMF_1BPP;
        if (command.Has("expect")) {
            const Value& expect = command.Get("expect");
            // expect=0xFFFFFFFF counts as a refusal just as expect=fail does. Later uses of such a
            // name are rejected in ParseValue.
            symbol.refusalExpected = expect.expected == Expected::Failure ||
                                     (expect.expected == Expected::Value && expect.Uint() == 0xFFFFFFFF);
        }
        return symbol;
    }

    // A surface as the checks of its pixels see it.
    struct SurfaceFacts {
        std::string name;
        int64_t width = -1, height = -1;  // -1: known only when the script runs
        uint32_t formatCode = 0;
        int bitsPerPixel = 0;
        std::string Description() const { return SurfaceDescription(name, width, height, bitsPerPixel); }
    };

    // `symbols_.at` throws for an unknown name, so pass a name that ParseValue has already found
    // there.
    SurfaceFacts FactsOf(const std::string& name) const {
        const Symbol& symbol = symbols_.at(name);
        return {name, symbol.width, symbol.height, symbol.formatCode,
                kdxhost::BitsPerPixelOfFormat(symbol.formatCode)};
    }

    // The surface the command defines (bitmap, device-bitmap: for fill=).
    static SurfaceFacts FactsOfDefinition(const Command& command) {
        // Reads the command and not `symbols_`, because the new surface is entered there only
        // after all checks have passed.
        const uint32_t format = command.Uint("format");
        return {command.Text("name"), command.Int("width"), command.Int("height"), format,
                kdxhost::BitsPerPixelOfFormat(format)};
    }

    // As the handlers check before touching pixels (surface_checks.cpp),
    // in the same order and with the same messages.
    bool HasPixels(const Command& command, const SurfaceFacts& surface) {
        // There is no single argument to blame, so the message points at the command.
        if (kdxhost::IsRunLengthFormat(surface.formatCode) || surface.bitsPerPixel == 0)
            return FailAt(command.where.line, command.where.column,
                          command.Name() + ": " + SurfaceWithoutPixels(surface.name, surface.formatCode));
        return true;
    }

    // Pixels [left, right) x [top, bottom) lie inside the surface: when its
    // size is not known yet, that they lie inside the 32-bit coordinates a
    // surface can have at all.
    bool Inside(const Command& command, const SurfaceFacts& surface, int64_t left, int64_t top, int64_t right,
                int64_t bottom, const Value& at) {
        if (!HasPixels(command, surface)) return false;
        // A surface of unknown size is treated as the largest possible one, so negative or too
        // large coordinates still fail while the rest waits for the run.
        const int64_t width = surface.width >= 0 ? surface.width : INT32_MAX;
        const int64_t height = surface.height >= 0 ? surface.height : INT32_MAX;
        // The right and bottom edges are exclusive and may equal the size: on a surface 320 wide,
        // x = 319 passes as [319, 320). Reversed rectangles fail but empty ones pass, so a caller
        // that needs pixels has to test for that itself.
        if (left >= 0 && top >= 0 && right <= width && bottom <= height && right >= left && bottom >= top) return true;
        return FailAtValue(at, command.Name() + ": " +
                                   PixelsOutside(surface.Description(), left, top, right, bottom));
    }

    // A colour argument fits the surface's format: a #rrggbb colour always
    // does, a raw value when it is at most the format's largest pixel.
    bool ValueFits(const Command& command, const SurfaceFacts& surface, const Value& colour) {
        const uint32_t limit = PixelMask(surface.bitsPerPixel);
        // `isRgb` has to be tested first: the number is then 0xRRGGBB and says nothing about the
        // pixel it will become. A raw value is compared directly; with 4 bits per pixel, 15 fits
        // and 16 does not.
        if (colour.isRgb || colour.Uint() <= limit) return true;
        return FailAtValue(colour, command.Name() + ": " +
                                       PixelValueTooLarge(limit, surface.Description(), colour.Uint()));
    }

    // transparentblt's key is a colour of its source (checked before the
    // blit's areas, as the handler does).
    bool CheckKey(const Command& command) {
        if (command.Name() != "transparentblt") return true;
        // Text and Get throw when an argument is absent, so this relies on the command table
        // making both `source` and `key` mandatory.
        return ValueFits(command, FactsOf(command.Text("source")), command.Get("key"));
    }

    // The commands that write, read or compare pixels without the driver,
    // and fill= and transparent= of new bitmaps.
    bool CheckPixels(const Command& command) {
        const std::string name = command.Name();
        if (name == "pixel" || name == "expect-pixel") {
            const SurfaceFacts surface = FactsOf(command.Text("surface"));
            // Widened to 64 bits so that x + 1 cannot overflow when x is 2147483647.
            const int64_t x = command.Int("x"), y = command.Int("y");
            // The position is checked before the value, and `&&` stops at the first failure so
            // that one message is stored.
            return Inside(command, surface, x, y, x + 1, y + 1, command.Get("x")) &&
                   ValueFits(command, surface, command.Get("value"));
        }
        if (name == "pixels") {
            const SurfaceFacts surface = FactsOf(command.Text("surface"));
            const uint32_t limit = PixelMask(surface.bitsPerPixel);
            int64_t count = 0;
            for (const std::vector<Value>& group : command.groups) {
                // The repeated group of this command is one parameter, hence a single entry per
                // group.
                const Value& v = group[0];
                if (!v.isString) {
                    if (!ValueFits(command, surface, v)) return false;
                    ++count;
                    continue;
                }
                for (char c : v.text) {
                    // '.' must be tested first because it sorts below '9' and would otherwise be
                    // taken for a digit. Setting bit 0x20 makes a letter lower case: 'C' becomes
                    // 'c', then 2 + 10 = 12. ParseValue has already limited the string to these
                    // characters.
                    const uint32_t digit = c == '.' ? 0 : c <= '9' ? static_cast<uint32_t>(c - '0')
                                                       : static_cast<uint32_t>((c | 0x20) - 'a' + 10);
                    if (digit > limit)
                        return FailAtValue(v, name + ": " + PixelDigitTooLarge(limit, surface.Description(), c));
                }
                count += static_cast<int64_t>(v.text.size());
            }
            const int64_t x = command.Int("x"), y = command.Int("y");
            // All the arguments together form one row going right from x. With x = 10, the
            // arguments "1.2" and 7 make four pixels, covering [10, 14). This comes last because
            // the count is known only after the loop.
            return Inside(command, surface, x, y, x + count, y + 1, command.Get("x"));
        }
        if (name == "pixel-rect") {
            const SurfaceFacts surface = FactsOf(command.Text("surface"));
            const RECTL r = command.PositionalRect();
            return Inside(command, surface, r.left, r.top, r.right, r.bottom, command.Get("left")) &&
                   ValueFits(command, surface, command.Get("value"));
        }
        if (name == "pixel-fill") {
            const SurfaceFacts surface = FactsOf(command.Text("surface"));
            // The whole surface is written, so there is no area to check.
            return HasPixels(command, surface) && ValueFits(command, surface, command.Get("value"));
        }
        if ((name == "bitmap" || name == "device-bitmap") && command.Has("fill")) {
            // A device bitmap the driver is expected to refuse is not filled.
            if (DefinedSymbol(command, KindDeviceBitmap, 0).refusalExpected) return true;
            // This serves fill=, which writes pixels into the new surface and so needs a format
            // that has them.
            const SurfaceFacts surface = FactsOfDefinition(command);
            return HasPixels(command, surface) && ValueFits(command, surface, command.Get("fill"));
        }
        if (name == "load") {
            const uint32_t format = command.Uint("format");
            if (kdxhost::IsRunLengthFormat(format))
                return FailAtValue(command.Get("format"),
                                   name + ": expected a format with pixels (1bpp to 32bpp), found " +
                                       command.Text("format"));
            if (command.Has("transparent")) {
                // The image has not been read, so its size is given as unknown; the check of the
                // colour needs just the bits per pixel.
                const SurfaceFacts surface{command.Text("name"), -1, -1, format, kdxhost::BitsPerPixelOfFormat(format)};
                return ValueFits(command, surface, command.Get("transparent"));
            }
        }
        return true;
    }

    // snapshot and expect: the surface has pixels, rect= lies inside it and
    // holds some, and the image stays within what the simulator holds.
    bool CheckImage(const Command& command) {
        const std::string name = command.Name();
        if (name != "snapshot" && name != "expect") return true;
        const SurfaceFacts surface = FactsOf(command.Text("surface"));
        if (!HasPixels(command, surface)) return false;
        int64_t width = surface.width, height = surface.height;
        if (command.Has("rect")) {
            const Value& rect = command.Get("rect");
            const RECTL r = rect.Rect();
            if (!Inside(command, surface, r.left, r.top, r.right, r.bottom, rect)) return false;
            // Inside accepts empty rectangles, so they have to be refused separately here.
            if (r.right == r.left || r.bottom == r.top)
                return FailAtValue(rect, name + ": expected a rectangle with pixels, found an empty one");
            // With rect= the image is the size of the rectangle, which also gives a size to check
            // for a surface whose own is not known yet.
            width = int64_t{r.right} - r.left;
            height = int64_t{r.bottom} - r.top;
        }
        if (width < 0 || height < 0) return true;  // a loaded image: checked when it is read
        const int64_t scale = command.IntOr("scale", 1);
        // The scale applies in both directions and so counts twice: 320 x 240 at scale 2 makes 320
        // * 240 * 4 = 307200 pixels.
        if (width * height * scale * scale <= maxImagePixels) return true;
        return FailAtValue(command.Has("scale") ? command.Get("scale") : command.Get("surface"),
                           name + ": " + ImageTooLarge(width, height, scale));
    }

    // text: its position leaves room for its glyphs within the 32-bit
    // coordinates (TextReach).
    bool CheckText(const Command& command) {
        if (command.Name() != "text") return true;
        const int64_t characters = static_cast<int64_t>(DecodeUtf8(command.Text("text")).size());
        const int64_t size = command.IntOr("size", defaultTextSize);
        // CheckSizes has run before this and limited the text, as the order of the calls in
        // ParseLine ensures.
        const int64_t reach = TextReach(characters, size);
        for (const char* axis : {"x", "y"}) {
            const int64_t position = command.Int(axis);
            // The text must have the same room on both sides. For a reach of 384, positions from
            // -2147483264 to 2147483263 pass. The bounds are computed in 64 bits so that they
            // cannot wrap.
            if (position >= int64_t{INT32_MIN} + reach && position <= int64_t{INT32_MAX} - reach) continue;
            // Selects which of the two limits the message names.
            const bool low = position < int64_t{INT32_MIN} + reach;
            return FailAtValue(
                command.Get(axis),
                "text: expected " + std::string(axis) +
                    " to leave room for the text within 32-bit coordinates (" +
                    std::to_string(low ? int64_t{INT32_MIN} + reach : int64_t{INT32_MAX} - reach) +
                    (low ? " at least" : " at most") + " for " + std::to_string(characters) +
                    (characters == 1 ? " character" : " characters") + " at size " + std::to_string(size) +
                    "), found " + std::to_string(position));
        }
        return true;
    }

    // False (with the message at `at`) when `area` is not inside the
    // surface `surface` names, if the script gives its size.
    bool AreaInside(const std::string& command, const char* what, const Value& surface, const Value& at,
                    const kdxhost::Area& area) {
        const Symbol& symbol = symbols_.at(surface.text);
        // The size is not known until the script runs, so nothing can be refused yet.
        if (symbol.width < 0 || symbol.height < 0) return true;
        if (kdxhost::Contains(kdxhost::Area{0, 0, symbol.width, symbol.height}, area)) return true;
        return FailAtValue(at, command + ": " + AreaOutside(what, surface.text, symbol.width, symbol.height, area));
    }

    // Handles one logical line, which must hold at least one word. The steps depend on their
    // order: arguments are typed first, the checks on the whole command read the typed values, and
    // names are entered last, so that a line which fails defines nothing.
    bool ParseLine(const ScriptLine& line, Command& command) {
        const Token& first = line.tokens.front();
        command.where = {file_, line.line, first.column};
        std::vector<const CommandSpec*> forms;
        // A quoted first word or one with `key=` is not looked up as a command, so it ends in the
        // message below.
        if (!first.hasKey && !first.quoted) forms = FindCommand(first.value);
        if (forms.empty()) {
            std::string message = "expected a command, found " + Found(first.raw);
            const std::string hint = Closest(first.value, CommandNames());
            if (!hint.empty()) message += " (did you mean \"" + hint + "\"?)";
            return Fail(first, message);
        }
        const CommandSpec* definition = SelectForm(forms, line);
        if (!definition) return false;
        // The command keeps a pointer and not a copy, so the table of definitions must live as
        // long as the parsed script.
        command.definition = definition;
        const std::string name = definition->name;

        // Phase.
        if (definition->phase == Phase::BeforeDriver && firstDriverLine_ > 0)
            return Fail(first, name + ": expected before the first command that loads the driver (\"" +
                                   firstDriverCommand_ + "\" at line " + std::to_string(firstDriverLine_) +
                                   "), found after it; the driver reads the registry when it loads");
        // Remembers just the first such command; from there on, commands that must precede the
        // driver are refused. The line and the name are kept for that message.
        if (definition->phase == Phase::Driver && firstDriverLine_ == 0) {
            firstDriverLine_ = line.line;
            firstDriverCommand_ = name;
        }

        // Path points go to the current path, in its units.
        if (definition->pathRole == PathRole::Adds) {
            if (currentPath_.empty())
                return Fail(first, name + ": expected a path to add to (start one with \"path NAME\"), found none");
            // The path is stored as if it had been written as an argument. No word on the line
            // stands for it, so its position is that of the command.
            Value path;
            path.kind = ValueKind::Name;
            path.text = currentPath_;
            path.where = command.where;
            command.values["path"] = path;
        }

        // Positionals.
        size_t next = 1;
        // The last word consumed, so that a missing argument is reported right after it.
        const Token* last = &first;
        // A negative `repeatFrom` means that nothing repeats. With four positionals and
        // `repeatFrom` 2, the first two are read here and the other two form the repeated group.
        const int fixedCount = definition->repeatFrom < 0 ? static_cast<int>(definition->positional.size()) : definition->repeatFrom;
        for (int i = 0; i < fixedCount; ++i) {
            const ParameterSpec& p = definition->positional[static_cast<size_t>(i)];
            if (next >= line.tokens.size()) return FailMissing(name, *last, Expected(p));
            const Token& token = line.tokens[next];
            // Options come after the positionals, so one found here means that an argument is
            // missing.
            if (token.hasKey)
                return Fail(token, name + ": expected " + Expected(p) + ", found " + Found(token.raw));
            Value value;
            if (!ParseValue(name, p, token, value)) return false;
            command.values[p.name] = std::move(value);
            last = &token;
            ++next;
        }
        if (definition->repeatFrom >= 0) {
            const size_t groupSize = definition->positional.size() - static_cast<size_t>(definition->repeatFrom);
            // Whether the arguments have ended is asked just at the start of a group. Once a group
            // has begun it must be completed: an option in the middle of it is an error, and so is
            // the end of the line.
            while (next < line.tokens.size() && !line.tokens[next].hasKey && !IsSwitchOf(*definition, line.tokens[next])) {
                std::vector<Value> group;
                for (size_t k = 0; k < groupSize; ++k) {
                    const ParameterSpec& p = definition->positional[static_cast<size_t>(definition->repeatFrom) + k];
                    if (next >= line.tokens.size()) return FailMissing(name, *last, Expected(p));
                    const Token& token = line.tokens[next];
                    Value value;
                    if (token.hasKey) return Fail(token, name + ": expected " + Expected(p) + ", found " + Found(token.raw));
                    if (!ParseValue(name, p, token, value)) return false;
                    group.push_back(std::move(value));
                    last = &token;
                    ++next;
                }
                command.groups.push_back(std::move(group));
            }
            // Too few groups means that the line ended or an option came too early, and the two
            // cases get different messages.
            if (static_cast<int>(command.groups.size()) < definition->minRepeats) {
                const ParameterSpec& p = definition->positional[static_cast<size_t>(definition->repeatFrom)];
                if (next >= line.tokens.size()) return FailMissing(name, *last, Expected(p));
                return Fail(line.tokens[next], name + ": expected " + Expected(p) + ", found " +
                                                   Found(line.tokens[next].raw));
            }
        }

        // Options. An optional object given as `none` is left out, as if
        // the option were not given: the call gets a null argument.
        std::vector<std::string> leftOut;
        auto given = [&](const std::string& option) {
            // Options given as `none` are not in `values`, so they are looked up separately;
            // without that, source=none followed by source=icon would pass as a single use.
            return command.Has(option) || std::find(leftOut.begin(), leftOut.end(), option) != leftOut.end();
        };
        for (; next < line.tokens.size(); ++next) {
            const Token& token = line.tokens[next];
            const ParameterSpec* option = nullptr;
            // A word without '=' is compared too, both to recognise switches and to tell someone
            // who wrote the bare name of an option that it needs a value.
            for (const ParameterSpec& o : definition->options)
                if ((token.hasKey ? token.key : token.value) == o.name) option = &o;
            if (!token.hasKey) {
                if (option && option->kind == ValueKind::Switch && !token.quoted) {
                    if (given(option->name))
                        return Fail(token, name + ": expected each option once, found " + Found(token.raw) + " again");
                    Value on;
                    on.kind = ValueKind::Switch;
                    on.where = {file_, token.line, token.column};
                    command.values[option->name] = on;
                    continue;
                }
                // A bare word that is not a switch cannot stand here: the positionals are complete
                // and any repeated group has ended.
                const std::string options = OptionList(*definition);
                if (option) return Fail(token, name + ": expected " + option->name + "=VALUE, found " + Found(token.raw));
                return Fail(token, name + ": expected " +
                                       (options.empty() ? std::string("the end of the line")
                                                        : "the end of the line or an option (" + options + ")") +
                                       ", found " + Found(token.raw));
            }
            if (!option) {
                std::vector<std::string> keys;
                for (const ParameterSpec& o : definition->options) keys.push_back(o.name);
                std::string message = name + ": expected " +
                                      (keys.empty() ? std::string("no options")
                                                    : "an option (" + OptionList(*definition) + ")") +
                                      ", found " + Found(token.raw);
                const std::string hint = Closest(token.key, keys);
                if (!hint.empty()) message += " (did you mean \"" + hint + "=\"?)";
                return Fail(token, message);
            }
            if (option->kind == ValueKind::Switch)
                return Fail(token, name + ": expected " + option->name + " without a value, found " + Found(token.raw));
            if (given(option->name))
                return Fail(token, name + ": expected each option once, found " + option->name + "= again");
            // Caught before ParseValue, so that the option stays out of `values` and Has() reports
            // it as absent. A blit with source=none thus gets its raster operation and its checks
            // as if it had no source.
            if (option->kind == ValueKind::Name && token.value == "none") {
                if (option->required)
                    return FailAt(token.line, token.valueColumn,
                                  name + ": expected " + Expected(*option) + ", found \"none\"; " + name +
                                      " needs one");
                leftOut.push_back(option->name);
                continue;
            }
            Value value;
            if (!ParseValue(name, *option, token, value)) return false;
            command.values[option->name] = std::move(value);
        }
        // Tested after all the words have been read because options may come in any order.
        for (const ParameterSpec& o : definition->options)
            if (o.required && !command.Has(o.name))
                return FailMissing(name, line.tokens.back(), std::string(o.name) + "= (" + o.what + ")");
        // The first check that fails stores its message and stops the rest, so the order decides
        // which problem is reported. All of them read typed arguments and resolved names, hence
        // their place after the options.
        if (!CheckKey(command) || !CheckBlitAreas(command) || !CheckSizes(command) || !CheckPixels(command) ||
            !CheckImage(command) || !CheckText(command))
            return false;

        // Definitions.
        for (const ParameterSpec& p : definition->positional) {
            if (p.kind != ValueKind::NewName) continue;
            unsigned kind = p.kinds;
            // A definition that can make either kind of bitmap is settled by its `device` option,
            // so the symbol holds exactly one kind bit.
            if (kind == (KindBitmap | KindDeviceBitmap)) kind = command.Has("device") ? KindDeviceBitmap : KindBitmap;
            // Entered after everything else on the line has been read, so a command cannot refer
            // to the object it is itself defining.
            symbols_[command.Text(p.name)] = DefinedSymbol(command, kind, line.line);
        }
        if (definition->pathRole == PathRole::Begins) {
            currentPath_ = command.Text("name");
            // Takes effect from the next line on, as this line's arguments have already been read.
            // Without units= it goes back to pixels, so one path's units do not carry over to the
            // next.
            units_ = command.Has("units") ? command.Int("units") : 16;
        }
        return true;
    }

    const std::string& file_;
    Script& script_;
    // Objects defined so far, by name. Entries are added but not removed, so a name stays taken to
    // the end of the script.
    std::map<std::string, Symbol> symbols_;
    // The path that points are added to: the one started last, or empty before the first.
    std::string currentPath_;
    int units_ = 16;  // 16: pixels; 1: 28.4 units
    // 0 until a command that needs the driver has been seen.
    int firstDriverLine_ = 0;
    std::string firstDriverCommand_;
    std::string error_;
};

}  // namespace

// Each row is rounded up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, so 8 units or
// 32 bytes, and three such rows take 96 bytes.
int64_t BitmapBytes(int64_t width, int64_t height, int64_t bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4 * height;
}

// A margin for the text in each direction: 5 characters at size 16 give 4 * 16 * 6 = 384. The
// added one leaves some margin even for an empty text.
int64_t TextReach(int64_t characters, int64_t size) { return 4 * size * (characters + 1); }

// Counts the insertions, deletions and replacements that turn one word into the other: "bitbt" to
// "bitblt" is 1, and two swapped neighbours cost 2. A single row is kept: after step i, `row[j]`
// is the distance from the first i characters of `a` to the first j of `b`.
int EditDistance(const std::string& a, const std::string& b) {
    std::vector<int> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
    for (size_t i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old value is saved before it is overwritten, because it is the diagonal
            // neighbour of the next column.
            const int above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Clears `script` before reading the other arguments, so `file` and `directory` must not refer to
// strings inside it.
bool ParseScript(const std::string& file, const std::string& directory, const std::string& text, Script& script,
                 std::string& error) {
    script = Script{};
    script.file = file;
    script.directory = directory;
    // Passes the script's own copy of the name, because the parser keeps a reference to it.
    Parser parser(script.file, script);
    return parser.Parse(text, error);
}

}  // namespace kdxsim
