// A parsed drawing script: its commands with checked, typed arguments.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform.h"
#include "tools/kdx-sim/command_set.h"
#include "tools/kdx-sim/source_location.h"

namespace kdxsim {

// What an `expect=` option asks of a call's result.
enum class Expected { Success, Failure, Value };

struct Value {
    ValueKind kind = ValueKind::Text;
    SourceLocation where;
    // Text, File, Name, NewName, Keyword, Choice (its word), Expectation (its
    // word), PaletteSide (indexed, bitfields, rgb or bgr), PixelRun (the digit
    // string), RegistryValue (a string).
    std::string text;
    // Integer, Unsigned, Coordinate (28.4), Colour (raw or 0xRRGGBB),
    // Choice, FlagList, Mix, Rop4: numbers[0]; Point: x, y; Rect: l, t, r, b;
    // IntegerList: its entries; Expectation: numbers[0] is the expected value;
    // PaletteSide bitfields: the three masks.
    std::vector<int64_t> numbers;
    bool isRgb = false;      // Colour, PixelRun: numbers[0] is 0xRRGGBB to be converted
    bool isString = false;   // RegistryValue, PixelRun: a string rather than a number
    std::string name;        // PaletteSide indexed: the palette's name
    Expected expected = Expected::Success;  // Expectation

    int32_t Int() const { return static_cast<int32_t>(numbers.at(0)); }
    uint32_t Uint() const { return static_cast<uint32_t>(numbers.at(0)); }
    POINTL Point() const { return {static_cast<LONG>(numbers.at(0)), static_cast<LONG>(numbers.at(1))}; }
    RECTL Rect() const {
        return {static_cast<LONG>(numbers.at(0)), static_cast<LONG>(numbers.at(1)), static_cast<LONG>(numbers.at(2)),
                static_cast<LONG>(numbers.at(3))};
    }
};

struct Command {
    const CommandSpec* definition = nullptr;
    SourceLocation where;
    // Positionals outside the repeated group, and options, by name. Switches
    // are present (with an empty value) when given. Commands that add to a
    // path also carry the path's name as "path".
    std::map<std::string, Value> values;
    // The repeated group, one vector per repetition, in parameter order.
    std::vector<std::vector<Value>> groups;

    bool Has(const std::string& name) const { return values.count(name) != 0; }
    const Value& Get(const std::string& name) const { return values.at(name); }
    const std::string& Text(const std::string& name) const { return values.at(name).text; }
    int32_t Int(const std::string& name) const { return values.at(name).Int(); }
    uint32_t Uint(const std::string& name) const { return values.at(name).Uint(); }
    // The option's value when given, otherwise `fallback`.
    int32_t IntOr(const std::string& name, int32_t fallback) const { return Has(name) ? Int(name) : fallback; }
    uint32_t UintOr(const std::string& name, uint32_t fallback) const { return Has(name) ? Uint(name) : fallback; }
    // LEFT TOP RIGHT BOTTOM positionals.
    RECTL PositionalRect() const { return {Int("left"), Int("top"), Int("right"), Int("bottom")}; }
    // The name of the command as written, for messages.
    std::string Name() const { return definition ? definition->name : ""; }
};

struct Script {
    std::string file;  // as given; messages name it
    std::string directory;  // where relative input files are looked up
    std::vector<Command> commands;
};

}  // namespace kdxsim
