// The commands of the drawing-script language: for each one its name, its
// parameters (positional, then options), the phase it may appear in, the
// handler that runs it, and the one-line synopsis that --help prints.
//
// The parser (script_parser.h) checks every line against this table before
// anything runs, so a handler receives only arguments of the right kinds,
// names that refer to objects of the right kinds, and every required option.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kdxsim {

class Session;
struct Command;
struct Outcome;

// The kinds of named objects a script defines. A parameter that names an
// object accepts a set of them.
enum ObjectKind : unsigned {
    KindBitmap = 1,        // a bitmap the graphics subsystem manages
    KindDeviceBitmap = 2,  // a bitmap the driver created
    KindScreen = 4,        // the panel ("screen")
    KindPalette = 8,
    KindTranslation = 16,
    KindBrush = 32,
    KindClip = 64,
    KindPath = 128,
    KindLineStyle = 256,
};
constexpr unsigned surfaceKinds = KindBitmap | KindDeviceBitmap | KindScreen;
constexpr unsigned bitmapKinds = KindBitmap | KindDeviceBitmap;

// "a bitmap or the screen", "a palette"... for messages.
std::string DescribeKinds(unsigned kinds);
const char* KindName(unsigned kind);

enum class ValueKind {
    Integer,        // signed 32-bit: 12, -3, 0x1F
    Unsigned,       // unsigned 32-bit: 0xAACC, 4294967295
    Coordinate,     // a path coordinate: pixels (10, 10.5) or 28.4 units, as the path says
    Colour,         // #rrggbb, or a raw pixel value
    PixelRun,       // a colour, or a quoted string of hex digits ('.' = 0), one pixel each
    Point,          // X,Y
    Rect,           // LEFT,TOP,RIGHT,BOTTOM
    IntegerList,    // N,N,...
    Text,           // any word, or a quoted string
    File,           // a file name
    Choice,         // one word of `choices` (or a number, when `numberAllowed`)
    FlagList,       // words of `choices` joined by commas (their values ORed), or a number
    Mix,            // FOREGROUND[/BACKGROUND], ROP2 names or codes, or a 32-bit number
    Rop4,           // a ROP3 name (both bytes) or a number 0..0xFFFF
    Expectation,    // ok | fail | a number
    NewName,        // defines an object of `kinds`
    Name,           // names an existing object of one of `kinds` (or "none", when `noneAllowed`)
    PaletteSide,    // indexed:PALETTE | bitfields[:R,G,B] | rgb | bgr | screen
    RegistryValue,  // a number (REG_DWORD) or a quoted string (REG_SZ)
    Keyword,        // the fixed word that selects a form of the command
    Switch,         // an option written as a bare word, without a value
};

struct Choice {
    const char* word;
    uint32_t value;
};

struct ParameterSpec {
    const char* name;  // the option's key; for positionals the name used in docs
    ValueKind kind;
    const char* what;  // completes "expected ...": "the bitmap's width"
    unsigned kinds = 0;                // Name, NewName
    std::span<const Choice> choices{};  // Choice, FlagList
    int64_t min = INT32_MIN;           // Integer
    int64_t max = INT32_MAX;
    bool required = false;             // options only
    bool numberAllowed = false;        // Choice
    bool noneAllowed = false;          // Name
};

// When a command may appear.
enum class Phase {
    BeforeDriver,  // only before the first command that needs the driver
    Anywhere,      // needs nothing from the driver (fonts, messages)
    Driver,        // loads the driver first if it is not loaded yet
};

// How a command takes part in building paths.
enum class PathRole { None, Begins, Adds };

using CommandHandler = Outcome (*)(Session& session, const Command& command);

struct CommandSpec {
    const char* name;
    std::vector<ParameterSpec> positional{};
    // Positionals from this index on form a group that repeats (at least
    // minRepeats times); -1 when nothing repeats.
    int repeatFrom = -1;
    int minRepeats = 0;
    std::vector<ParameterSpec> options{};
    Phase phase = Phase::Driver;
    PathRole pathRole = PathRole::None;
    CommandHandler run = nullptr;
    const char* synopsis = "";  // one line, as --help prints it
};

// Every form of every command, in the order --help lists them. Forms of one
// command (brush ... solid, brush ... pattern) are consecutive entries with
// the same name, told apart by their Keyword positional.
const std::vector<CommandSpec>& CommandTable();

// The forms of a command; empty when there is no such command.
std::vector<const CommandSpec*> FindCommand(const std::string& name);

// Names of every command, each once, in table order.
std::vector<std::string> CommandNames();

// The word tables, shared with handlers and documentation.
std::span<const Choice> BitmapFormatChoices();  // 1bpp ... 32bpp, rle4, rle8 -> platform format codes
std::span<const Choice> Rop2Choices();          // black ... white -> 1..16
std::span<const Choice> Rop3Choices();          // srccopy ... -> ROP3 codes

}  // namespace kdxsim
