// palette, translation, brush, clip, path (with move, line, close, record)
// and line-style: the records the graphics subsystem hands to the driver.
#include <memory>

#include "tools/kdx-sim/colour_conversion.h"
#include "tools/kdx-sim/command_handlers.h"
#include "tools/kdx-sim/session.h"

namespace kdxsim {

namespace {

// Without uniq= the translation keeps the number it was made with. Callers use this before
// AddTranslation, since their pointer is empty once it has been moved into the session.
template <typename T>
void SetUniq(const Command& command, T& translation) {
    if (command.Has("uniq")) translation.SetUniq(command.Uint("uniq"));
}

// One side of a general translation: its palette type and entries.
void PaletteSideOf(Session& session, const Value& side, USHORT& type, std::vector<ULONG>& entries) {
    // Sets both outputs in every branch, as RunTranslationConvert passes them in without values.
    // The indexed side gets its own list of the palette's entries, so the translation does not
    // depend on the session's palette afterwards.
    if (side.text == "indexed") {
        type = PAL_INDEXED;
        entries = session.PaletteNamed(side.name).Entries();
    } else if (side.text == "bitfields") {
        type = PAL_BITFIELDS;
        entries.clear();
        // The masks keep the order in which they were written, and each is cut to 32 bits. Three
        // numbers such as 0xF800 0x7E0 0x1F become three entries.
        for (int64_t mask : side.numbers) entries.push_back(static_cast<ULONG>(mask));
    } else {
        // A word other than rgb is taken as BGR here without a check, so a new kind of side needs
        // its own branch above. Both layouts are fixed and need no entries.
        type = side.text == "rgb" ? PAL_RGB : PAL_BGR;
        entries.clear();
    }
}

// Takes left, top, right and bottom in that order. The group must hold at least four values, as
// the indexing does not check.
RECTL RectOfGroup(const std::vector<Value>& group) {
    return {group[0].Int(), group[1].Int(), group[2].Int(), group[3].Int()};
}

}  // namespace

Outcome RunPalette(Session& session, const Command& command) {
    std::vector<ULONG> entries;
    // A colour written as rgb is converted to the layout of a palette entry, while a plain number
    // is used unchanged. Groups keep their order, so the third one becomes index 2.
    for (const std::vector<Value>& group : command.groups)
        entries.push_back(group[0].isRgb ? PaletteEntryOf(group[0].Uint()) : group[0].Uint());
    session.AddPalette(command.Text("name"), std::make_unique<kdxhost::Palette>(std::move(entries)));
    return Ok();
}

Outcome RunTranslationTrivial(Session& session, const Command& command) {
    // Trivial() returns a translation by value, and new builds it directly in its final place.
    // With make_unique it would first be a temporary and then be moved. The table, mono and
    // bounded clip forms below do the same.
    std::unique_ptr<kdxhost::Translation> t(new kdxhost::Translation(kdxhost::Translation::Trivial()));
    SetUniq(command, *t);
    session.AddTranslation(command.Text("name"), std::move(t));
    return Ok();
}

Outcome RunTranslationTable(Session& session, const Command& command) {
    std::vector<ULONG> values;
    // Values are added in script order: the first group is entry 0 of the table, the second entry
    // 1.
    for (const std::vector<Value>& group : command.groups) values.push_back(group[0].Uint());
    std::unique_ptr<kdxhost::Translation> t(new kdxhost::Translation(kdxhost::Translation::Table(std::move(values))));
    SetUniq(command, *t);
    session.AddTranslation(command.Text("name"), std::move(t));
    return Ok();
}

Outcome RunTranslationToMono(Session& session, const Command& command) {
    std::unique_ptr<kdxhost::Translation> t(
        new kdxhost::Translation(kdxhost::Translation::ToMono(command.Uint("background"))));
    SetUniq(command, *t);
    session.AddTranslation(command.Text("name"), std::move(t));
    return Ok();
}

Outcome RunTranslationConvert(Session& session, const Command& command) {
    // Both types are set by PaletteSideOf before they are read. With from=indexed and to=rgb, the
    // result is PAL_INDEXED with the palette's entries and PAL_RGB with an empty list.
    USHORT fromType, toType;
    std::vector<ULONG> from, to;
    PaletteSideOf(session, command.Get("from"), fromType, from);
    PaletteSideOf(session, command.Get("to"), toType, to);
    auto t = std::make_unique<kdxhost::Translation>(fromType, std::move(from), toType, std::move(to));
    SetUniq(command, *t);
    session.AddTranslation(command.Text("name"), std::move(t));
    return Ok();
}

Outcome RunBrushSolid(Session& session, const Command& command) {
    // Hands over the parsed value itself and not a number, so whether it was written as rgb is
    // still known to the session.
    session.AddSolidBrush(command.Text("name"), command.Get("colour"));
    return Ok();
}

Outcome RunBrushPattern(Session& session, const Command& command) {
    session.AddPatternBrush(command.Text("name"), command.Text("pattern"),
                            command.Has("xlate") ? command.Text("xlate") : "");
    return Ok();
}

Outcome RunClipNone(Session& session, const Command& command) {
    std::unique_ptr<kdxhost::ClipRegion> clip;
    // With bounds= the region is a trivial one that still carries a rectangle; without it the
    // region is default constructed. Either way a region object exists under the name, unlike a
    // drawing command without clip=, which passes null.
    if (command.Has("bounds")) clip.reset(new kdxhost::ClipRegion(kdxhost::ClipRegion::Trivial(command.Get("bounds").Rect())));
    else clip = std::make_unique<kdxhost::ClipRegion>();
    session.AddClip(command.Text("name"), std::move(clip));
    return Ok();
}

Outcome RunClipRect(Session& session, const Command& command) {
    session.AddClip(command.Text("name"), std::make_unique<kdxhost::ClipRegion>(command.PositionalRect()));
    return Ok();
}

Outcome RunClipRects(Session& session, const Command& command) {
    std::vector<RECTL> rects;
    // The rectangles are passed in the order of the script; nothing here sorts, merges or checks
    // them.
    for (const std::vector<Value>& group : command.groups) rects.push_back(RectOfGroup(group));
    session.AddClip(command.Text("name"), std::make_unique<kdxhost::ClipRegion>(std::move(rects)));
    return Ok();
}

Outcome RunPath(Session& session, const Command& command) {
    auto path = std::make_unique<kdxhost::Path>();
    // Set while the path is still empty and before the move into the session, after which the
    // local pointer no longer holds it.
    if (command.Has("split")) path->SplitFigures(static_cast<size_t>(command.Int("split")));
    session.AddPath(command.Text("name"), std::move(path));
    return Ok();
}

Outcome RunMove(Session& session, const Command& command) {
    session.PathNamed(command.Text("path")).MoveTo(command.Int("x"), command.Int("y"));
    return Ok();
}

Outcome RunLine(Session& session, const Command& command) {
    // Must stay a reference: lines added to a copy would be lost when the function returns. Groups
    // are added in order, so three groups make three lines, each starting where the one before
    // ended.
    kdxhost::Path& path = session.PathNamed(command.Text("path"));
    for (const std::vector<Value>& point : command.groups) path.LineTo(point[0].Int(), point[1].Int());
    return Ok();
}

Outcome RunClose(Session& session, const Command& command) {
    session.PathNamed(command.Text("path")).Close();
    return Ok();
}

Outcome RunRecord(Session& session, const Command& command) {
    std::vector<POINTFIX> points;
    // POINTFIX counts sixteenths of a pixel and nothing is converted here: a value that arrives as
    // 40 is 2.5 pixels.
    for (const std::vector<Value>& point : command.groups) points.push_back({point[0].Int(), point[1].Int()});
    // The flags go through as given, which lets a script build a path record directly instead of
    // through move, line and close.
    session.PathNamed(command.Text("path")).AddRecord(command.Uint("flags"), std::move(points));
    return Ok();
}

Outcome RunLineStyle(Session& session, const Command& command) {
    FLONG flags = command.UintOr("flags", 0);
    // The words can add bits to flags= but not clear them: flags=1 together with alternate gives
    // 3.
    if (command.Has("alternate")) flags |= LA_ALTERNATE;
    if (command.Has("start-gap")) flags |= LA_STARTGAP;
    std::vector<LONG> style;
    if (command.Has("style"))
        for (int64_t n : command.Get("style").numbers) style.push_back(static_cast<LONG>(n));
    // Without style= the list is empty, so the attributes carry no dash pattern.
    session.AddLineStyle(command.Text("name"), std::make_unique<kdxhost::LineAttributes>(flags, std::move(style)));
    return Ok();
}

}  // namespace kdxsim
