// snapshot, dump, expect and expect-pixel.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/kdx-sim/colour_conversion.h"
#include "tools/kdx-sim/command_handlers.h"
#include "tools/kdx-sim/png_loader.h"
#include "tools/kdx-sim/png_writer.h"
#include "tools/kdx-sim/script_parser.h"
#include "tools/kdx-sim/session.h"
#include "tools/kdx-sim/surface_checks.h"
#include "tools/kdx-sim/surface_image.h"

namespace kdxsim {

namespace {

// Digits without leading zeros, so 31 reads "0x1F". The longest result, "0xFFFFFFFF", needs 11
// characters with its terminator and fits the buffer.
std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// The image a snapshot or an expect line takes: the surface, or rect= of
// it, through palette= when given, scaled by scale=.
Outcome ImageFor(Session& session, const Command& command, kdxhost::RgbImage& image) {
    // Shared by snapshot and expect so that both see a surface the same way. The image is assigned
    // only on the last step, and each failed check returns an outcome the caller passes on
    // unchanged.
    const SurfaceView view = session.Surface(command.Text("surface"));
    Outcome has = CheckHasPixels(command, view);
    if (!has.Succeeded()) return has;
    RECTL rect{0, 0, view.pixels.width, view.pixels.height};
    if (command.Has("rect")) {
        rect = command.Get("rect").Rect();
        Outcome inside = CheckInside(command, view, rect.left, rect.top, rect.right, rect.bottom, &command.Get("rect"));
        if (!inside.Succeeded()) return inside;
        // Right and bottom are exclusive, so equal edges mean no pixels: 10,10,10,20 is 0 wide.
        if (rect.right == rect.left || rect.bottom == rect.top)
            return ScriptFailureAt(command.Get("rect"), command, "expected a rectangle with pixels, found an empty one");
    }
    // The size of a loaded image is known only now.
    const int64_t scale = command.IntOr("scale", 1);
    // Widened to 64 bits before multiplying, because the product may not fit an int: 20000 x 20000
    // at scale 4 is 6,400,000,000 pixels. The limit is tested before the scaled image is built, so
    // an oversized request fails without allocating it.
    const int64_t width = int64_t{rect.right} - rect.left, height = int64_t{rect.bottom} - rect.top;
    if (width * height * scale * scale > maxImagePixels)
        return ScriptFailureAt(command.Has("scale") ? command.Get("scale") : command.Get("surface"), command,
                               ImageTooLarge(width, height, scale));
    // Null tells the conversion that the script named no palette.
    const std::vector<uint32_t>* palette = command.Has("palette") ? session.PaletteEntries(command.Text("palette")) : nullptr;
    image = Scaled(ImageOfSurface(view, rect, palette), static_cast<int>(scale));
    return Ok();
}

// Used for messages only; files are opened by the path as given. Normalising works on the text
// alone, so "/a/./b/../c.png" reads "/a/c.png" without looking at links. If the absolute path
// cannot be formed, the message shows the original one.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

// The image is taken before the output is prepared, so a bad rectangle or scale ends the command
// without touching the output directory.
Outcome RunSnapshot(Session& session, const Command& command) {
    kdxhost::RgbImage image;
    Outcome taken = ImageFor(session, command, image);
    if (!taken.Succeeded()) return taken;
    const std::string path = session.OutputPath(command.Text("file"));
    std::string error;
    // Saving is tried only after the output was prepared, and whichever step fails leaves its
    // reason in error.
    if (!session.PrepareOutput(path, error) || !SavePng(path, image, error)) return FileFailure(command, error);
    session.Out() << "kdx-sim: wrote " << Absolute(path) << " (" << image.width << " x " << image.height << ")\n";
    return Ok();
}

// Writes the surface's memory byte for byte, without colour conversion, and reports the layout a
// reader needs to interpret it.
Outcome RunDump(Session& session, const Command& command) {
    const SurfaceView view = session.Surface(command.Text("surface"));
    if (!view.memory) return ScriptFailure(command, view.name + " has no pixel memory");
    const std::string path = session.OutputPath(command.Text("file"));
    std::string error;
    if (!session.PrepareOutput(path, error)) return FileFailure(command, error);
    std::ofstream file(path, std::ios::binary);
    // Whole rows are written, including any padding at their ends. A 320 x 240 surface at 16 bpp
    // with a stride of 640 gives 153,600 bytes.
    file.write(reinterpret_cast<const char*>(view.memory), static_cast<std::streamsize>(view.stride * static_cast<size_t>(view.rows)));
    // Closing flushes the buffer, so the test that follows also sees errors that show up only
    // then. A file that could not be opened is caught there too, since writing to a failed stream
    // does nothing but keep it failed.
    file.close();
    if (!file) return FileFailure(command, "cannot write " + path);
    session.Out() << "kdx-sim: wrote " << Absolute(path) << " (" << view.rows << " rows of " << view.stride
                  << " bytes; " << view.pixels.width << " x " << view.pixels.height << " pixels, "
                  << view.bitsPerPixel << " bpp" << (view.bottomUp ? ", bottom-up: last row first" : "") << ")\n";
    return Ok();
}

// An unreadable reference is a file error and ends the run, while a difference is an expectation
// failure and lets the script go on. The reference is compared with the image after rect=,
// palette= and scale= were applied, so a 320 x 240 panel at scale=2 needs a 640 x 480 reference.
Outcome RunExpect(Session& session, const Command& command) {
    kdxhost::RgbImage actual;
    Outcome taken = ImageFor(session, command, actual);
    if (!taken.Succeeded()) return taken;
    const std::string referencePath = session.InputPath(command.Text("file"));
    RgbaImage reference;
    std::string error;
    if (!LoadPng(referencePath, reference, error)) return FileFailure(command, error);
    const kdxhost::RgbImage expected = RgbOf(reference);
    const ImageDifference d = CompareImages(expected, actual);
    if (!d.sizesDiffer && d.differing == 0) return Ok();

    std::string message = command.Text("surface") + " differs from " + referencePath + ": ";
    if (d.sizesDiffer)
        message += "the image is " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
                   ", the reference " + std::to_string(expected.width) + " x " + std::to_string(expected.height);
    else
        message += std::to_string(d.differing) + " pixels differ, the first at (" + std::to_string(d.firstX) + ", " +
                   std::to_string(d.firstY) + "): expected " + RgbText(d.expected) + ", found " + RgbText(d.actual);
    // Expected, actual and difference images next to each other in the
    // output directory, named after the reference.
    const std::string stem = std::filesystem::path(command.Text("file")).stem().string();
    // For the reference "refs/panel.png" the stem is "panel", giving panel.expected.png,
    // panel.actual.png and panel.diff.png.
    const struct {
        const char* kind;
        kdxhost::RgbImage image;
    } images[] = {{"expected", expected}, {"actual", actual}, {"diff", DifferenceImage(expected, actual)}};
    message += "; wrote";
    for (const auto& [kind, image] : images) {
        const std::string path = session.OutputPath(stem + "." + kind + ".png");
        // A failed write adds its reason to the message but neither stops the loop nor changes the
        // outcome, so the difference found is still what the command reports.
        if (session.PrepareOutput(path, error) && SavePng(path, image, error)) message += " " + path;
        else message += " (" + error + ")";
    }
    return ExpectationFailure(command, message);
}

// Compares pixel values in the surface's own format, not colours: two palette indices with the
// same colour still count as different.
Outcome RunExpectPixel(Session& session, const Command& command) {
    const SurfaceView view = session.Surface(command.Text("surface"));
    int x, y;
    uint32_t expected;
    Outcome given = PixelArguments(command, session, view, x, y, expected);
    // The coordinates and the expected value are set by the call above, so they must not be read
    // before this check.
    if (!given.Succeeded()) return given;
    const uint32_t actual = view.pixels.Get(x, y);
    if (actual == expected) return Ok();
    // Both values appear raw and as colours through the surface's palette: 0xF800 at 16 bpp has
    // all five red bits set and reads as pure red.
    return ExpectationFailure(command, "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") of " +
                                           view.name + " is " + Hex(actual) + " (" +
                                           RgbText(RgbOfPixel(actual, view.bitsPerPixel, view.palette)) +
                                           "), expected " + Hex(expected) + " (" +
                                           RgbText(RgbOfPixel(expected, view.bitsPerPixel, view.palette)) + ")");
}

}  // namespace kdxsim
