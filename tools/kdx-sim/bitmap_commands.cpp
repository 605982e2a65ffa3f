// bitmap, device-bitmap, load, load-pointer and the direct pixel writes.
#include <memory>

#include "engine/pixel_format.h"
#include "tools/kdx-sim/colour_conversion.h"
#include "tools/kdx-sim/command_handlers.h"
#include "tools/kdx-sim/png_loader.h"
#include "tools/kdx-sim/refusal_messages.h"
#include "tools/kdx-sim/script_parser.h"
#include "tools/kdx-sim/session.h"
#include "tools/kdx-sim/surface_checks.h"

namespace kdxsim {

namespace {

// The name given with palette= goes to the session with each bitmap added here. Without the option
// it is an empty string.
std::string PaletteOption(const Command& command) { return command.Has("palette") ? command.Text("palette") : ""; }

// Sets every pixel of the surface to the colour argument.
Outcome FillWith(Session& session, const Command& command, const SurfaceView& view, const Value& colour) {
    // Both checks come before Fill, so a surface or colour that fails them leaves the pixels as
    // they were.
    Outcome has = CheckHasPixels(command, view);
    if (!has.Succeeded()) return has;
    uint32_t value;
    Outcome fits = PixelValueOf(command, session, colour, view, value);
    if (!fits.Succeeded()) return fits;
    view.pixels.Fill(value);
    // Reports the write after the pixels have changed. Right and bottom are exclusive, so width
    // and height cover the whole surface.
    return session.SendDirectWrite(command, view, RECTL{0, 0, view.pixels.width, view.pixels.height});
}

// Fills a new surface when the command has fill=.
Outcome FillIfAsked(Session& session, const Command& command, const std::string& name) {
    // Looks the surface up by name, so the caller must have added the bitmap to the session first.
    return command.Has("fill") ? FillWith(session, command, session.Surface(name), command.Get("fill")) : Ok();
}

// Copies a PNG image into a surface of the same size: colours through the
// surface's format and palette, transparent pixels (alpha below 128) as the
// transparent= value when one is given.
Outcome CopyImage(Session& session, const Command& command, const RgbaImage& image, const SurfaceView& view) {
    uint32_t transparent = 0;
    const bool keyed = command.Has("transparent");
    if (keyed) {
        // Converted once, before the loop, so a transparent= value that does not fit the surface
        // fails before any pixel is copied.
        Outcome fits = PixelValueOf(command, session, command.Get("transparent"), view, transparent);
        if (!fits.Succeeded()) return fits;
    }
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint32_t argb = image.At(x, y);
            // The top byte is alpha: with transparent= given, alpha 127 takes the transparent
            // value and 128 takes the converted colour. Without it alpha is ignored, and even a
            // fully transparent pixel gets its own colour. An opaque pixel whose colour converts
            // to the same value cannot be told apart from a transparent one afterwards.
            const uint32_t value =
                keyed && (argb >> 24) < 128 ? transparent : PixelOfRgb(argb & 0xFFFFFF, view.bitsPerPixel, view.palette);
            view.pixels.Set(x, y, value);
        }
    return session.SendDirectWrite(command, view, RECTL{0, 0, image.width, image.height});
}

// Asks the driver for a device bitmap and keeps it under name. created
// tells whether the driver made one; a refusal the script expects succeeds.
Outcome AddDeviceBitmap(Session& session, const Command& command, const std::string& name, int width, int height,
                        uint32_t format, bool& created) {
    std::unique_ptr<kdxhost::DeviceBitmap> bitmap = session.Display().CreateDeviceBitmap(width, height, format);
    // Set before the check, so the caller can read it whatever the outcome. It must look at both:
    // a successful outcome alone does not mean that a bitmap exists.
    created = bitmap != nullptr;
    Outcome checked = session.CheckCall(command, kdxhost::Entry::DrvCreateDeviceBitmap, created ? 1 : 0xFFFFFFFF,
                                        created, created ? "a bitmap" : "0xFFFFFFFF (no bitmap)");
    // Ownership passes to the session only when the bitmap exists and the check succeeded. In the
    // other cases the unique_ptr releases whatever was made on return.
    if (checked.Succeeded() && created)
        session.AddDeviceBitmap(name, std::move(bitmap), format, PaletteOption(command));
    return checked;
}

}  // namespace

Outcome RunBitmap(Session& session, const Command& command) {
    const std::string name = command.Text("name");
    auto bitmap = std::make_unique<kdxhost::Bitmap>(command.Int("width"), command.Int("height"), command.Uint("format"),
                                                    command.Has("bottom-up"));
    // Added before the fill, because FillIfAsked finds the surface through its name.
    session.AddBitmap(name, std::move(bitmap), PaletteOption(command));
    return FillIfAsked(session, command, name);
}

Outcome RunDeviceBitmap(Session& session, const Command& command) {
    const std::string name = command.Text("name");
    bool created;
    Outcome checked = AddDeviceBitmap(session, command, name, command.Int("width"), command.Int("height"),
                                      command.Uint("format"), created);
    // An expected refusal returns success here without a bitmap, so there is no new surface to
    // fill.
    if (!checked.Succeeded() || !created) return checked;
    return FillIfAsked(session, command, name);
}

Outcome RunLoad(Session& session, const Command& command) {
    const std::string name = command.Text("name");
    const uint32_t format = command.Uint("format");
    if (kdxhost::IsRunLengthFormat(format))
        return ScriptFailureAt(command.Get("format"), command, "expected a format with pixels (1bpp to 32bpp), found " +
                                                                   command.Text("format"));
    RgbaImage image;
    std::string error;
    if (!LoadPng(session.InputPath(command.Text("file")), image, error)) return FileFailure(command, error);
    // The bitmap's size is known only now; it is held to what a bitmap line
    // may make (the host would leave a larger one without pixels).
    const int bits = kdxhost::BitsPerPixelOfFormat(format);
    const int64_t bytes = BitmapBytes(image.width, image.height, bits);
    if (bytes > maxBitmapBytes)
        return ScriptFailureAt(command.Get("file"), command,
                               "expected an image whose bitmap holds at most " + std::to_string(maxBitmapBytes >> 20) +
                                   " MiB of pixels, found " + std::to_string(image.width) + " x " +
                                   std::to_string(image.height) + " pixels of " + std::to_string(bits) + " bits (" +
                                   std::to_string(bytes) + " bytes)");
    if (command.Has("device")) {
        bool created;
        Outcome checked = AddDeviceBitmap(session, command, name, image.width, image.height, format, created);
        if (!checked.Succeeded() || !created) return checked;
    } else {
        session.AddBitmap(name, std::make_unique<kdxhost::Bitmap>(image.width, image.height, format, command.Has("bottom-up")),
                          PaletteOption(command));
    }
    return CopyImage(session, command, image, session.Surface(name));
}

Outcome RunLoadPointer(Session& session, const Command& command) {
    RgbaImage image;
    std::string error;
    if (!LoadPng(session.InputPath(command.Text("file")), image, error)) return FileFailure(command, error);
    // The driver expands whole bytes of each plane, so the width is rounded
    // up to a multiple of 8 with transparent pixels.
    const int width = (image.width + 7) / 8 * 8;
    // One 1bpp bitmap holds both masks, the AND mask in the upper half and the XOR mask below it.
    // A 13 x 10 image gives a bitmap 16 wide and 20 high.
    auto bitmap = std::make_unique<kdxhost::Bitmap>(width, image.height * 2, 1);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < width; ++x) {
            // AND 1 / XOR 0 leaves the screen, AND 0 / XOR 0 is black,
            // AND 0 / XOR 1 is white, AND 1 / XOR 1 inverts.
            uint32_t andBit = 1, xorBit = 0;
            // The column test comes first so that the padding columns never read outside the
            // image. They keep AND 1 / XOR 0, as do pixels with alpha below 128.
            if (x < image.width && (image.At(x, y) >> 24) >= 128) {
                const uint32_t rgb = image.At(x, y) & 0xFFFFFF;
                // Magenta marks the pixels that invert the screen: andBit keeps its 1. It has to
                // be tested before the luminance, which is 105 for this colour and would make it
                // black.
                if (rgb == 0xFF00FF) xorBit = 1;
                else {
                    andBit = 0;
                    // Other colours become black or white at the middle: grey 127 gives black,
                    // grey 128 gives white.
                    xorBit = Luminance(rgb) >= 128 ? 1 : 0;
                }
            }
            bitmap->Set(x, y, andBit);
            // The XOR bit of a pixel lies image.height rows below its AND bit.
            bitmap->Set(x, y + image.height, xorBit);
        }
    session.AddBitmap(command.Text("name"), std::move(bitmap), "");
    return Ok();
}

Outcome RunPixel(Session& session, const Command& command) {
    const SurfaceView view = session.Surface(command.Text("surface"));
    int x, y;
    uint32_t value;
    // x, y and value have no contents until this succeeds, so the return below must come before
    // their first use.
    Outcome given = PixelArguments(command, session, view, x, y, value);
    if (!given.Succeeded()) return given;
    view.pixels.Set(x, y, value);
    // A rectangle of one pixel, with exclusive right and bottom: pixel 5,7 is reported as 5,7,6,8.
    return session.SendDirectWrite(command, view, RECTL{x, y, x + 1, y + 1});
}

Outcome RunPixels(Session& session, const Command& command) {
    const SurfaceView view = session.Surface(command.Text("surface"));
    std::vector<uint32_t> values;
    for (const std::vector<Value>& group : command.groups) {
        const Value& v = group[0];
        if (v.isString) {
            for (char c : v.text) {
                const uint32_t digit = c == '.' ? 0 : c <= '9' ? static_cast<uint32_t>(c - '0')
                                                   : static_cast<uint32_t>((c | 0x20) - 'a' + 10);
                if (digit > PixelMask(view.bitsPerPixel))
                    return ScriptFailureAt(v, command,
                                           PixelDigitTooLarge(PixelMask(view.bitsPerPixel), Describe(view), c));
                values.push_back(digit);
            }
            continue;
        }
        uint32_t value;
        Outcome fits = PixelValueOf(command, session, v, view, value);
        if (!fits.Succeeded()) return fits;
        values.push_back(value);
    }
    const int x = command.Int("x"), y = command.Int("y");
    Outcome inside = CheckInside(command, view, x, y, int64_t{x} + static_cast<int64_t>(values.size()),
                                 int64_t{y} + 1, &command.Get("x"));
    if (!inside.Succeeded()) return inside;
    for (size_t i = 0; i < values.size(); ++i) view.pixels.Set(x + static_cast<int>(i), y, values[i]);
    return session.SendDirectWrite(command, view, RECTL{x, y, x + static_cast<int>(values.size()), y + 1});
}

Outcome RunPixelRect(Session& session, const Command& command) {
    const SurfaceView view = session.Surface(command.Text("surface"));
    const RECTL r = command.PositionalRect();
    // The loops below write without testing bounds, so the rectangle is checked first.
    Outcome inside = CheckInside(command, view, r.left, r.top, r.right, r.bottom, &command.Get("left"));
    if (!inside.Succeeded()) return inside;
    uint32_t value;
    Outcome fits = PixelValueOf(command, session, command.Get("value"), view, value);
    if (!fits.Succeeded()) return fits;
    // Right and bottom are exclusive: left 2 and right 5 write columns 2, 3 and 4.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) view.pixels.Set(x, y, value);
    return session.SendDirectWrite(command, view, r);
}

Outcome RunPixelFill(Session& session, const Command& command) {
    // Shares FillWith with the fill= option, so both take the same checks and report the same
    // rectangle.
    return FillWith(session, command, session.Surface(command.Text("surface")), command.Get("value"));
}

}  // namespace kdxsim
