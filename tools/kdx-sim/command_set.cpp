/*
 * Holds the script language as data: BuildTable assembles the forms from small parameter builders,
 * and lookups, messages and word lists are answered from that table and the constant arrays above
 * it. CommandTable builds it on the first call and keeps it unchanged, so FindCommand can hand out
 * pointers into it and the specs can hold spans over the arrays. Nothing here runs a command; an
 * entry just carries its handler's address together with the constraints its arguments have to
 * meet. The order of entries matters, because CommandNames drops repeats by looking at neighbours.
 * KindName and DescribeKinds turn the object-kind bits used in the entries into words for
 * messages.
 */
#include "tools/kdx-sim/command_set.h"

#include <array>

#include "tools/kdx-sim/command_handlers.h"

namespace kdxsim {

namespace {

// Platform bitmap format codes.
constexpr std::array bitmapFormats{
    Choice{"1bpp", 1}, Choice{"2bpp", 9},  Choice{"4bpp", 2},  Choice{"8bpp", 3}, Choice{"16bpp", 4},
    Choice{"24bpp", 5}, Choice{"32bpp", 6}, Choice{"rle4", 7}, Choice{"rle8", 8},
};

// Two-operand mixes, by their platform codes.
constexpr std::array rop2s{
    Choice{"black", 1},        Choice{"notmergepen", 2}, Choice{"masknotpen", 3}, Choice{"notcopypen", 4},
    Choice{"maskpennot", 5},   Choice{"not", 6},         Choice{"xorpen", 7},     Choice{"notmaskpen", 8},
    Choice{"maskpen", 9},      Choice{"notxorpen", 10},  Choice{"nop", 11},       Choice{"mergenotpen", 12},
    Choice{"copypen", 13},     Choice{"mergepennot", 14}, Choice{"mergepen", 15}, Choice{"white", 16},
};

// The named three-operand raster operations.
constexpr std::array rop3s{
    Choice{"blackness", 0x00}, Choice{"notsrcerase", 0x11}, Choice{"notsrccopy", 0x33}, Choice{"srcerase", 0x44},
    Choice{"dstinvert", 0x55}, Choice{"patinvert", 0x5A},   Choice{"srcinvert", 0x66},  Choice{"srcand", 0x88},
    Choice{"nop", 0xAA},       Choice{"mergepaint", 0xBB},  Choice{"mergecopy", 0xC0},  Choice{"srccopy", 0xCC},
    Choice{"srcpaint", 0xEE},  Choice{"patcopy", 0xF0},     Choice{"patpaint", 0xFB},   Choice{"whiteness", 0xFF},
};

// DrvAnyBlt flags.
constexpr std::array blitFlags{Choice{"transparent", 4}, Choice{"stretch", 8}};

// Path record flags.
constexpr std::array pathRecordFlags{
    Choice{"begin", 1}, Choice{"end", 2}, Choice{"reset-style", 4}, Choice{"close", 8}};

// The values are scales into 28.4 fixed point, where one pixel is 16 units: 10.5 pixels is 10.5 *
// 16 = 168 units, while a number given in fix units counts as it stands.
constexpr std::array pathUnits{Choice{"pixels", 16}, Choice{"fix", 1}};

// Not a boolean: on is 0 and off is 1, so code that tests the value for truth gets the opposite of
// the word.
constexpr std::array powerStates{Choice{"on", 0}, Choice{"off", 1}};

// Parameter builders, so that the table below reads as a list of
// signatures.
ParameterSpec Int(const char* name, const char* what, int64_t min = INT32_MIN, int64_t max = INT32_MAX) {
    // Naming the first three members leaves the others at the defaults of ParameterSpec. The
    // bounds are inclusive and default to the whole signed 32-bit range; a caller narrows them
    // where a size or scale has a limit, as in 1 to 65536 for a bitmap's width.
    ParameterSpec p{name, ValueKind::Integer, what};
    p.min = min;
    p.max = max;
    return p;
}
// The spec keeps the signed default bounds, which belong to Integer and must not be applied to
// this kind: 4294967295 is a valid Unsigned value although it lies above max.
ParameterSpec Uint(const char* name, const char* what) { return {name, ValueKind::Unsigned, what}; }
ParameterSpec Coord(const char* name, const char* what) { return {name, ValueKind::Coordinate, what}; }
ParameterSpec Colour(const char* name, const char* what) { return {name, ValueKind::Colour, what}; }
ParameterSpec PointOf(const char* name, const char* what) { return {name, ValueKind::Point, what}; }
ParameterSpec RectOf(const char* name, const char* what) { return {name, ValueKind::Rect, what}; }
ParameterSpec TextOf(const char* name, const char* what) { return {name, ValueKind::Text, what}; }
ParameterSpec FileOf(const char* name, const char* what) { return {name, ValueKind::File, what}; }
// The word fills both name and what, so the text to match in the script and the text for an
// "expected ..." message come from the same place. No other field holds the keyword.
ParameterSpec Key(const char* word) { return {word, ValueKind::Keyword, word}; }
// A switch has no value to describe, so its key doubles as its description.
ParameterSpec Switch(const char* name) { return {name, ValueKind::Switch, name}; }
// Here kinds says what the new object may turn out to be, not what is looked up. One bit is usual;
// load passes two, since its result can be either sort of bitmap.
ParameterSpec NewName(const char* name, unsigned kinds, const char* what) {
    ParameterSpec p{name, ValueKind::NewName, what};
    p.kinds = kinds;
    return p;
}
// kinds is a set of bits, and an object of one of them is enough. noneAllowed is off unless asked
// for, so the word "none" is no substitute for an object; the mask of the pointer command is the
// place that turns it on.
ParameterSpec NameOf(const char* name, unsigned kinds, const char* what, bool noneAllowed = false) {
    ParameterSpec p{name, ValueKind::Name, what};
    p.kinds = kinds;
    p.noneAllowed = noneAllowed;
    return p;
}
// The span does not own its words, and the table outlives the call, so choices must refer to
// storage that lasts as long as the program, such as the constexpr arrays above. A temporary array
// would leave the table with a dangling span. With numberAllowed off, a code is no substitute for
// a word: bitmap takes 4bpp or 2, load takes 4bpp.
ParameterSpec ChoiceOf(const char* name, std::span<const Choice> choices, const char* what,
                       bool numberAllowed = false) {
    ParameterSpec p{name, ValueKind::Choice, what};
    p.choices = choices;
    p.numberAllowed = numberAllowed;
    return p;
}
// numberAllowed is not set because a FlagList admits a plain number by its kind. Words are
// combined by OR: "begin,close" from pathRecordFlags is 1 | 8 = 9. The span has the same lifetime
// rule as in ChoiceOf.
ParameterSpec FlagsOf(const char* name, std::span<const Choice> choices, const char* what) {
    ParameterSpec p{name, ValueKind::FlagList, what};
    p.choices = choices;
    return p;
}
// Works on a copy, so a shared builder such as ClipOption stays optional in other commands while
// paint demands it. Meant for entries of the options list; positionals are mandatory by their
// place.
ParameterSpec Required(ParameterSpec p) {
    p.required = true;
    return p;
}
// This option states what the call itself should return. It is separate from the expect command,
// which compares a surface with an image.
ParameterSpec Expect() {
    return {"expect", ValueKind::Expectation, "the call's expected result (ok, fail or a number)"};
}
// This and the builders after it keep the key, kind and wording of an option identical in the
// commands that share it. A change here alters the language for all of those commands together.
ParameterSpec ClipOption() { return NameOf("clip", KindClip, "a clip region"); }
ParameterSpec XlateOption() { return NameOf("xlate", KindTranslation, "a colour translation"); }
ParameterSpec BrushOption() { return NameOf("brush", KindBrush, "a brush"); }
ParameterSpec OriginOption() { return PointOf("origin", "the brush origin (X,Y)"); }
// Unlike ChoiceOf, this attaches no word list; the names a mix accepts are those of rop2s, reached
// through Rop2Choices. A word added there therefore becomes part of the mix syntax without a
// change to this spec.
ParameterSpec MixOption() {
    return {"mix", ValueKind::Mix, "a mix (FOREGROUND[/BACKGROUND] ROP2 names or codes, or a 32-bit number)"};
}
// A name supplies the same ROP3 code for both bytes, so srccopy (0xCC) stands for 0xCCCC. An
// operation whose two bytes differ, such as 0xAAF0, has to be written as a number.
ParameterSpec Rop4Option() { return {"rop4", ValueKind::Rop4, "a raster operation"}; }
ParameterSpec PaletteOption() { return NameOf("palette", KindPalette, "a palette"); }

// Gives four separate words, in contrast to RectOf, which is one word with commas. The order left,
// top, right, bottom is what handlers rely on by position. The bounds do not relate the edges to
// one another, so nothing here demands that left be below right.
std::vector<ParameterSpec> RectParameters() {
    return {Int("left", "the rectangle's left edge"), Int("top", "the rectangle's top edge"),
            Int("right", "the rectangle's right edge"), Int("bottom", "the rectangle's bottom edge")};
}

// Appends the lists to first in argument order, through a fold over the comma operator. The first
// argument may be a bare braced list because its type is fixed; a later one may not, since the
// types in the pack are deduced and a braced list has none. That is why pixel-rect spells out
// std::vector<ParameterSpec> for its trailing value.
template <typename... Lists>
std::vector<ParameterSpec> Join(std::vector<ParameterSpec> first, Lists... rest) {
    (first.insert(first.end(), rest.begin(), rest.end()), ...);
    return first;
}

// Designated initialisers have to follow the member order of CommandSpec, so positional comes
// before repeatFrom, options before phase, and run before synopsis. What an entry leaves out keeps
// its default: nothing repeats, the command plays no part in paths, and the phase is Driver. A new
// command that can do without the driver must therefore say so.
std::vector<CommandSpec> BuildTable() {
    std::vector<CommandSpec> t;
    auto add = [&t](CommandSpec command) { t.push_back(std::move(command)); };

    // Settings ------------------------------------------------------------
    add({.name = "registry",
         .positional = {TextOf("key", "a registry key under HKEY_LOCAL_MACHINE"), TextOf("value-name", "a value name"),
                        {"data", ValueKind::RegistryValue, "the value's data (a number, or a quoted string)"}},
         .phase = Phase::BeforeDriver,
         .run = RunRegistry,
         .synopsis = "registry KEY NAME DATA           set a registry value before the driver loads"});
    // Phase::Anywhere keeps this from loading the driver, so registry lines can still follow it.
    // With the default phase, a font line at the top of a script would end the stretch in which
    // registry is allowed.
    add({.name = "font",
         .positional = {TextOf("font", "a font (a fontconfig name like \"DejaVu Sans:bold\", or a font file)")},
         .phase = Phase::Anywhere,
         .run = RunFont,
         .synopsis = "font NAME-OR-FILE                the font of later text commands"});
    add({.name = "print",
         .positional = {TextOf("message", "a message")},
         .phase = Phase::Anywhere,
         .run = RunPrint,
         .synopsis = "print MESSAGE                    write a line to the standard output"});

    // Bitmaps ---------------------------------------------------------------
    add({.name = "bitmap",
         .positional = {NewName("name", KindBitmap, "a name for the bitmap"), Int("width", "the bitmap's width", 1, 65536),
                        Int("height", "the bitmap's height", 1, 65536),
                        ChoiceOf("format", bitmapFormats, "a bitmap format (1bpp, 2bpp, 4bpp, 8bpp, 16bpp, 24bpp, 32bpp, rle4, rle8 or a format code)", true)},
         .options = {Switch("bottom-up"), PaletteOption(), Colour("fill", "the colour to fill it with")},
         .run = RunBitmap,
         .synopsis = "bitmap NAME W H FORMAT           a bitmap the graphics subsystem manages"});
    // Sizes start at 0 here, not at 1 as for bitmap, so an empty size gets past the range check
    // and reaches the handler. Together with expect, a script can then state the outcome it wants
    // from such a call.
    add({.name = "device-bitmap",
         .positional = {NewName("name", KindDeviceBitmap, "a name for the device bitmap"),
                        Int("width", "the bitmap's width", 0, 65536), Int("height", "the bitmap's height", 0, 65536),
                        ChoiceOf("format", bitmapFormats, "a bitmap format (1bpp ... 32bpp or a format code)", true)},
         .options = {PaletteOption(), Colour("fill", "the colour to fill it with"), Expect()},
         .run = RunDeviceBitmap,
         .synopsis = "device-bitmap NAME W H FORMAT    a bitmap created by DrvCreateDeviceBitmap"});
    // The name may end up as either kind of bitmap because the device switch is read from the same
    // line; later parameters that accept bitmapKinds work with both. The format has to be a word,
    // as numberAllowed is left off.
    add({.name = "load",
         .positional = {NewName("name", KindBitmap | KindDeviceBitmap, "a name for the bitmap"),
                        FileOf("file", "a PNG file"),
                        ChoiceOf("format", bitmapFormats, "a bitmap format (1bpp ... 32bpp)")},
         .options = {Switch("bottom-up"), Switch("device"), PaletteOption(),
                     Colour("transparent", "the value of transparent pixels")},
         .run = RunLoad,
         .synopsis = "load NAME FILE.png FORMAT        a bitmap holding a PNG image"});
    // There is no format parameter, since the layout of the two planes is settled by the command.
    // The result is an ordinary bitmap and so fits the mask parameter of pointer.
    add({.name = "load-pointer",
         .positional = {NewName("name", KindBitmap, "a name for the pointer bitmap"), FileOf("file", "a PNG file")},
         .run = RunLoadPointer,
         .synopsis = "load-pointer NAME FILE.png       AND and XOR planes of a pointer from a PNG image"});
    // The drawing bypasses the driver, but the phase is still the default Driver, because a
    // surface may be the screen or a bitmap the driver made. There is no expect option, as no
    // driver call returns a result.
    add({.name = "pixel",
         .positional = {NameOf("surface", surfaceKinds, "a bitmap or the screen"), Int("x", "the pixel's x"),
                        Int("y", "the pixel's y"), Colour("value", "a pixel value or colour")},
         .run = RunPixel,
         .synopsis = "pixel SURFACE X Y VALUE          write one pixel, bypassing the driver"});
    // The group that repeats is the single parameter at index 3. One word may hold several pixels:
    // the values "1.F" 7 stand for 1, 0, 15 and 7, four pixels from two words, so the number of
    // words is not the width of the row.
    add({.name = "pixels",
         .positional = {NameOf("surface", surfaceKinds, "a bitmap or the screen"), Int("x", "the first pixel's x"),
                        Int("y", "the row's y"),
                        {"values", ValueKind::PixelRun, "pixel values (colours, numbers or a quoted string of hex digits)"}},
         .repeatFrom = 3,
         .minRepeats = 1,
         .run = RunPixels,
         .synopsis = "pixels SURFACE X Y VALUE...      write a row of pixels, bypassing the driver"});
    // The joined list has 1 + 4 + 1 = 6 positionals: the surface at index 0, the edges at 1 to 4
    // and the value at 5.
    add({.name = "pixel-rect",
         .positional = Join({NameOf("surface", surfaceKinds, "a bitmap or the screen")}, RectParameters(),
                            std::vector<ParameterSpec>{Colour("value", "a pixel value or colour")}),
         .run = RunPixelRect,
         .synopsis = "pixel-rect SURFACE L T R B VALUE fill a rectangle, bypassing the driver"});
    add({.name = "pixel-fill",
         .positional = {NameOf("surface", surfaceKinds, "a bitmap or the screen"), Colour("value", "a pixel value or colour")},
         .run = RunPixelFill,
         .synopsis = "pixel-fill SURFACE VALUE         fill a whole surface, bypassing the driver"});

    // Palettes and translations ---------------------------------------------
    add({.name = "palette",
         .positional = {NewName("name", KindPalette, "a name for the palette"),
                        Colour("colours", "palette colours (#rrggbb, or 32-bit entries)")},
         .repeatFrom = 1,
         .minRepeats = 1,
         .run = RunPalette,
         .synopsis = "palette NAME COLOUR...           a palette (#rrggbb entries)"});
    // The forms of translation carry their keyword at index 1, after the name, so the form can be
    // settled before the words that differ are looked at. Keep these entries next to one another
    // and the keyword in that place when adding a form.
    add({.name = "translation",
         .positional = {NewName("name", KindTranslation, "a name for the translation"), Key("trivial")},
         .options = {Uint("uniq", "the translation's identity")},
         .run = RunTranslationTrivial,
         .synopsis = "translation NAME trivial         no translation (XO_TRIVIAL)"});
    // Index 2 repeats by itself, so "translation t table 5 6 7" gives a table of three values. At
    // least one is needed, which rules out an empty table.
    add({.name = "translation",
         .positional = {NewName("name", KindTranslation, "a name for the translation"), Key("table"),
                        Uint("values", "table values")},
         .repeatFrom = 2,
         .minRepeats = 1,
         .options = {Uint("uniq", "the translation's identity")},
         .run = RunTranslationTable,
         .synopsis = "translation NAME table V...      a table of values (XO_TABLE)"});
    add({.name = "translation",
         .positional = {NewName("name", KindTranslation, "a name for the translation"), Key("to-mono"),
                        Uint("background", "the background value")},
         .options = {Uint("uniq", "the translation's identity")},
         .run = RunTranslationToMono,
         .synopsis = "translation NAME to-mono BG      background to 1, all else to 0 (XO_TO_MONO)"});
    // kinds stays 0 on both sides although indexed:PALETTE mentions an object: the name is buried
    // inside the value, so looking it up is a matter for the PaletteSide kind and not for the
    // kinds mask.
    add({.name = "translation",
         .positional = {NewName("name", KindTranslation, "a name for the translation"), Key("convert"),
                        {"from", ValueKind::PaletteSide, "the source palette (indexed:PALETTE, bitfields[:R,G,B], rgb, bgr or screen)"},
                        {"to", ValueKind::PaletteSide, "the destination palette (indexed:PALETTE, bitfields[:R,G,B], rgb, bgr or screen)"}},
         .options = {Uint("uniq", "the translation's identity")},
         .run = RunTranslationConvert,
         .synopsis = "translation NAME convert FROM TO between two palettes"});

    // Brushes, clips, paths, line styles -------------------------------------
    add({.name = "brush",
         .positional = {NewName("name", KindBrush, "a name for the brush"), Key("solid"),
                        Colour("colour", "the brush colour")},
         .run = RunBrushSolid,
         .synopsis = "brush NAME solid COLOUR          a solid brush"});
    // bitmapKinds leaves out the screen, so a pattern has to come from a bitmap, whichever side
    // created it.
    add({.name = "brush",
         .positional = {NewName("name", KindBrush, "a name for the brush"), Key("pattern"),
                        NameOf("pattern", bitmapKinds, "a bitmap for the pattern")},
         .options = {XlateOption()},
         .run = RunBrushPattern,
         .synopsis = "brush NAME pattern BITMAP        a pattern brush"});
    add({.name = "clip",
         .positional = {NewName("name", KindClip, "a name for the clip region"), Key("none")},
         .options = {RectOf("bounds", "the bounding rectangle (L,T,R,B)")},
         .run = RunClipNone,
         .synopsis = "clip NAME none                   no clipping (DC_TRIVIAL)"});
    add({.name = "clip",
         .positional = Join({NewName("name", KindClip, "a name for the clip region"), Key("rect")}, RectParameters()),
         .run = RunClipRect,
         .synopsis = "clip NAME rect L T R B           one rectangle (DC_RECT)"});
    // The group is what follows index 2, here 6 - 2 = 4 words, one rectangle. Eight numbers make
    // two rectangles; six do not fill a whole number of groups. The rect form above has the same
    // positionals but no repetition, so it takes exactly one.
    add({.name = "clip",
         .positional = Join({NewName("name", KindClip, "a name for the clip region"), Key("rects")}, RectParameters()),
         .repeatFrom = 2,
         .minRepeats = 1,
         .run = RunClipRects,
         .synopsis = "clip NAME rects L T R B ...      a list of rectangles (DC_COMPLEX)"});
    // PathRole::Begins makes this the current path. The commands that add to it take no path name,
    // so the order of lines in the script decides which path they extend. split starts at 1
    // because a record without points could never use up the list.
    add({.name = "path",
         .positional = {NewName("name", KindPath, "a name for the path")},
         .options = {ChoiceOf("units", pathUnits, "the coordinate units (pixels or fix)"),
                     Int("split", "the most points per record", 1)},
         .pathRole = PathRole::Begins,
         .run = RunPath,
         .synopsis = "path NAME                        start a path; move, line, close add to it"});
    add({.name = "move",
         .positional = {Coord("x", "the point's x"), Coord("y", "the point's y")},
         .pathRole = PathRole::Adds,
         .run = RunMove,
         .synopsis = "move X Y                         start a figure of the current path"});
    add({.name = "line",
         .positional = {Coord("x", "the point's x"), Coord("y", "the point's y")},
         .repeatFrom = 0,
         .minRepeats = 1,
         .pathRole = PathRole::Adds,
         .run = RunLine,
         .synopsis = "line X Y ...                     lines to each point in turn"});
    add({.name = "close",
         .pathRole = PathRole::Adds,
         .run = RunClose,
         .synopsis = "close                            close and end the current figure"});
    // The flags stand once at index 0 and the pairs repeat after them. In "record begin,end 0 0 8
    // 0 8 8" the flags are 1 | 2 = 3 and one record holds three points.
    add({.name = "record",
         .positional = {FlagsOf("flags", pathRecordFlags, "record flags (begin, end, close, reset-style, joined by commas, or a number)"),
                        Coord("x", "the point's x"), Coord("y", "the point's y")},
         .repeatFrom = 1,
         .minRepeats = 1,
         .pathRole = PathRole::Adds,
         .run = RunRecord,
         .synopsis = "record FLAGS X Y ...             one path record exactly as given"});
    add({.name = "line-style",
         .positional = {NewName("name", KindLineStyle, "a name for the line style")},
         .options = {Switch("alternate"), Switch("start-gap"), {"style", ValueKind::IntegerList, "a style array (N,N,...)"},
                     Uint("flags", "the LINEATTRS flags")},
         .run = RunLineStyle,
         .synopsis = "line-style NAME                  line attributes: alternate, start-gap, style=N,N"});

    // Drawing -------------------------------------------------------------------
    add({.name = "bitblt",
         .positional = Join({NameOf("target", surfaceKinds, "the target (a bitmap or the screen)")}, RectParameters()),
         .options = {NameOf("source", surfaceKinds, "the source (a bitmap or the screen)"),
                     PointOf("at", "the source point (X,Y)"), NameOf("mask", bitmapKinds, "a mask bitmap"),
                     PointOf("mask-at", "the mask point (X,Y)"), BrushOption(), OriginOption(), ClipOption(),
                     XlateOption(), Rop4Option(), Expect()},
         .run = RunBitBlt,
         .synopsis = "bitblt TARGET L T R B ...        DrvBitBlt"});
    // The source is given as a rectangle and not as a point, because its size may differ from the
    // target's. It stays optional, as a raster operation such as patcopy reads no source. Both
    // flags together are 4 | 8 = 12.
    add({.name = "anyblt",
         .positional = Join({NameOf("target", surfaceKinds, "the target (a bitmap or the screen)")}, RectParameters()),
         .options = {NameOf("source", surfaceKinds, "the source (a bitmap or the screen)"),
                     RectOf("from", "the source rectangle (L,T,R,B)"), NameOf("mask", bitmapKinds, "a mask bitmap"),
                     PointOf("mask-at", "the mask point (X,Y)"), BrushOption(), OriginOption(), ClipOption(),
                     XlateOption(), Rop4Option(), FlagsOf("flags", blitFlags, "blit flags (stretch, transparent, or a number)"),
                     Uint("mode", "the stretch mode"), Expect()},
         .run = RunAnyBlt,
         .synopsis = "anyblt TARGET L T R B ...        DrvAnyBlt (stretches, mirrors)"});
    // Source and key are marked required because the operation has no meaning without them, and
    // the handler can read both without testing for their presence. There is no mask, brush or
    // raster operation to choose.
    add({.name = "transparentblt",
         .positional = Join({NameOf("target", surfaceKinds, "the target (a bitmap or the screen)")}, RectParameters()),
         .options = {Required(NameOf("source", surfaceKinds, "the source (a bitmap or the screen)")),
                     RectOf("from", "the source rectangle (L,T,R,B)"),
                     Required(Colour("key", "the transparent colour of the source")), ClipOption(), XlateOption(),
                     Expect()},
         .run = RunTransparentBlt,
         .synopsis = "transparentblt TARGET L T R B .. DrvTransparentBlt (colour key)"});
    // No rectangle is given: the clip region is the area to be painted, which is why clip is
    // required here and optional in the blits.
    add({.name = "paint",
         .positional = {NameOf("target", surfaceKinds, "the target (a bitmap or the screen)")},
         .options = {Required(ClipOption()), Required(BrushOption()), OriginOption(), MixOption(), Expect()},
         .run = RunPaint,
         .synopsis = "paint TARGET clip=C brush=B      DrvPaint"});
    // A plain copy, so there is no mask, brush or rop4 option; bitblt is the command for those.
    add({.name = "copybits",
         .positional = Join({NameOf("target", surfaceKinds, "the target (a bitmap or the screen)")}, RectParameters()),
         .options = {NameOf("source", surfaceKinds, "the source (a bitmap or the screen)"),
                     PointOf("at", "the source point (X,Y)"), ClipOption(), XlateOption(), Expect()},
         .run = RunCopyBits,
         .synopsis = "copybits TARGET L T R B ...      DrvCopyBits"});
    add({.name = "strokepath",
         .positional = {NameOf("target", surfaceKinds, "the target (a bitmap or the screen)"), NameOf("path", KindPath, "a path")},
         .options = {Required(BrushOption()), ClipOption(), NameOf("style", KindLineStyle, "a line style"), MixOption(),
                     OriginOption(), Expect()},
         .run = RunStrokePath,
         .synopsis = "strokepath TARGET PATH brush=B   DrvStrokePath"});
    add({.name = "fillpath",
         .positional = {NameOf("target", surfaceKinds, "the target (a bitmap or the screen)"), NameOf("path", KindPath, "a path")},
         .options = {Required(BrushOption()), ClipOption(), OriginOption(), MixOption(), Switch("alternate"), Expect()},
         .run = RunFillPath,
         .synopsis = "fillpath TARGET PATH brush=B     DrvFillPath"});
    // The raster operation is fixed, so there is no rop4 option. In 0xAAF0 the low byte 0xF0
    // (patcopy) applies where the glyph mask is set and paints the brush, and the high byte 0xAA
    // (nop) leaves the target alone elsewhere.
    add({.name = "text",
         .positional = {NameOf("target", surfaceKinds, "the target (a bitmap or the screen)"), Int("x", "the text's x"),
                        Int("y", "the text's y"), TextOf("text", "the text (a quoted string)")},
         .options = {Int("size", "the font size in pixels", 1, 1000), Colour("colour", "the text colour"),
                     TextOf("font", "a font (a fontconfig name or a font file)"), Switch("mono"), Switch("baseline"),
                     ClipOption(), Expect()},
         .run = RunText,
         .synopsis = "text TARGET X Y \"TEXT\"           glyphs as masked blits (ROP4 0xAAF0)"});

    // Pointer, palette and control ---------------------------------------------
    add({.name = "pointer",
         .positional = {NameOf("mask", bitmapKinds, "a 1-bpp pointer bitmap (AND plane above XOR plane) or none", true)},
         .options = {PointOf("hot", "the hot spot (X,Y)"), PointOf("at", "the position (X,Y)"),
                     NameOf("colour", bitmapKinds, "a colour bitmap"), Expect()},
         .run = RunPointer,
         .synopsis = "pointer MASK hot=X,Y at=X,Y      DrvSetPointerShape"});
    // The coordinates keep the full signed range on purpose: a lower bound of 0 would shut out the
    // -1 -1 pair that hides the pointer.
    add({.name = "move-pointer",
         .positional = {Int("x", "the pointer's x"), Int("y", "the pointer's y")},
         .run = RunMovePointer,
         .synopsis = "move-pointer X Y                 DrvMovePointer (-1 -1 hides it)"});
    add({.name = "set-palette",
         .positional = {NameOf("palette", KindPalette, "a palette")},
         .options = {Uint("first", "the first index"), Uint("count", "the number of colours"), Expect()},
         .run = RunSetPalette,
         .synopsis = "set-palette PALETTE              DrvSetPalette"});
    // in-size is separate from in, so a script can name a size other than the four bytes of the
    // value. The limit of 4096 bounds the buffers a script can ask for.
    add({.name = "escape",
         .positional = {Uint("code", "the escape code")},
         .options = {Uint("in", "the 32-bit input value"), Int("in-size", "the input size in bytes", 0, 4096),
                     Int("out-size", "the output size in bytes", 0, 4096), Expect()},
         .run = RunEscape,
         .synopsis = "escape CODE in=V                 DrvEscape"});
    add({.name = "contrast",
         .positional = {Uint("command", "the contrast command")},
         .options = {Uint("value", "the value passed"), Expect()},
         .run = RunContrast,
         .synopsis = "contrast COMMAND value=V         DrvContrastControl"});
    add({.name = "power",
         .positional = {ChoiceOf("state", powerStates, "on or off")},
         .run = RunPower,
         .synopsis = "power on|off                     DrvPowerHandler"});

    // Output ----------------------------------------------------------------------
    add({.name = "snapshot",
         .positional = {NameOf("surface", surfaceKinds, "a bitmap or the screen"), FileOf("file", "a PNG file to write")},
         .options = {Int("scale", "the scale factor", 1, 64), RectOf("rect", "the part to write (L,T,R,B)"), PaletteOption()},
         .run = RunSnapshot,
         .synopsis = "snapshot SURFACE FILE.png        write a PNG image"});
    add({.name = "dump",
         .positional = {NameOf("surface", surfaceKinds, "a bitmap or the screen"), FileOf("file", "a file to write")},
         .run = RunDump,
         .synopsis = "dump SURFACE FILE                write the pixel rows as stored"});
    // Takes the same scale, rect and palette options as snapshot, so an image written by snapshot
    // can serve as the reference when the same options are repeated.
    add({.name = "expect",
         .positional = {NameOf("surface", surfaceKinds, "a bitmap or the screen"), FileOf("file", "a reference PNG file")},
         .options = {Int("scale", "the scale factor", 1, 64), RectOf("rect", "the part to compare (L,T,R,B)"), PaletteOption()},
         .run = RunExpect,
         .synopsis = "expect SURFACE FILE.png          compare with a reference image"});
    add({.name = "expect-pixel",
         .positional = {NameOf("surface", surfaceKinds, "a bitmap or the screen"), Int("x", "the pixel's x"),
                        Int("y", "the pixel's y"), Colour("value", "the expected pixel value or colour")},
         .run = RunExpectPixel,
         .synopsis = "expect-pixel SURFACE X Y VALUE   compare one pixel's value"});
    return t;
}

}  // namespace

// The local static is initialised once, on first use, even if threads race for it, and is not
// modified afterwards. References and pointers to its entries therefore stay valid until the
// program ends.
const std::vector<CommandSpec>& CommandTable() {
    static const std::vector<CommandSpec> table = BuildTable();
    return table;
}

// The match is on the whole name and is case-sensitive, so "pixel" does not bring up "pixels". A
// name can have several forms: "brush" yields two pointers and "clip" three, in table order. The
// pointers belong to the table and must not be deleted.
std::vector<const CommandSpec*> FindCommand(const std::string& name) {
    std::vector<const CommandSpec*> forms;
    for (const CommandSpec& command : CommandTable())
        if (name == command.name) forms.push_back(&command);
    return forms;
}

// Comparing with just the last name collected is enough because forms of one command are adjacent:
// the four translation entries yield one name. A form moved elsewhere in the table would make its
// name appear twice. The empty test comes first because back() on an empty vector is undefined.
std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const CommandSpec& command : CommandTable())
        if (names.empty() || names.back() != command.name) names.push_back(command.name);
    return names;
}

// These return views of the static arrays, not copies, so callers may keep them for as long as
// they like.
std::span<const Choice> BitmapFormatChoices() { return bitmapFormats; }
std::span<const Choice> Rop2Choices() { return rop2s; }
std::span<const Choice> Rop3Choices() { return rop3s; }

// Expects a single bit. A combination such as surfaceKinds matches no case and comes out as
// "object"; use DescribeKinds for a set. The screen's name brings its own article, which
// DescribeKinds has to allow for.
const char* KindName(unsigned kind) {
    switch (kind) {
        case KindBitmap: return "bitmap";
        case KindDeviceBitmap: return "device bitmap";
        case KindScreen: return "the screen";
        case KindPalette: return "palette";
        case KindTranslation: return "translation";
        case KindBrush: return "brush";
        case KindClip: return "clip region";
        case KindPath: return "path";
        case KindLineStyle: return "line style";
        default: return "object";
    }
}

// The wider set is tested first: surfaceKinds (7) contains bitmapKinds (3), so with the tests
// swapped a parameter that takes the screen would be described as "a bitmap". KindBitmap alone
// fails both tests, as 1 & 3 is not 3, and is left to the loop.
std::string DescribeKinds(unsigned kinds) {
    if ((kinds & surfaceKinds) == surfaceKinds) return "a bitmap or the screen";
    if ((kinds & bitmapKinds) == bitmapKinds) return "a bitmap";
    // Tries one bit at a time from 1 to 256, so KindLineStyle has to stay the highest kind or the
    // bound must move with it. A mixed set such as KindBitmap | KindScreen (5) equals no single
    // bit and falls through to "an object", as does 0.
    for (unsigned kind = 1; kind <= KindLineStyle; kind <<= 1) {
        if (kinds == kind) {
            const std::string name = KindName(kind);
            // Returns before an article is added, which would otherwise give "a the screen".
            if (kind == KindScreen) return name;
            return ((name[0] == 'a' || name[0] == 'e' || name[0] == 'i' || name[0] == 'o' || name[0] == 'u') ? "an "
                                                                                                             : "a ") +
                   name;
        }
    }
    return "an object";
}

}  // namespace kdxsim
