/*
 * Keeps the state of one simulated run: the display with its loaded driver, and the named bitmaps,
 * palettes, translations, brushes, clips, paths and line styles that commands refer to. Registry
 * values are queued until StartDisplay brings the driver up; StopDisplay releases the device's
 * objects and closes it. In between, commands look names up as non-owning views or pointers, with
 * brushes realized at first use for the format they are drawn on. The result of a driver call goes
 * through CheckCall or CheckVoidCall, which turn it into the command's Outcome. Looking up
 * "screen" needs a running display, and other lookups by name need the object to have been added
 * before.
 */
#include "tools/kdx-sim/session.h"

#include <filesystem>
#include <sstream>

#include "platform_control.h"
#include "tools/kdx-sim/colour_conversion.h"
#include "tools/kdx-sim/text_renderer.h"
#include "tools/kdx-sim/trace_replay.h"

namespace kdxsim {

namespace {

// The prefix is written as text, so std::uppercase touches the digits alone: 255 gives "0xFF".
// There is no padding to a fixed width.
std::string Hex(uint32_t value) {
    std::ostringstream s;
    s << "0x" << std::uppercase << std::hex << value;
    return s.str();
}

}  // namespace

std::string RecorderPath() {
    // An installed kit keeps the recorder beside the platform library (and
    // the driver); the build's is the fallback.
    const std::string installed = kdxhost::DriverLibrary::BesidePlatformLibrary(KDX_TRACE_DRIVER_FILE_NAME);
    return installed.empty() ? KDX_TRACE_DRIVER_PATH : installed;
}

// Recodes UTF-8 as UTF-16, the form in which the registry calls here take strings.
std::u16string Widen(const std::string& text) {
    std::u16string wide;
    for (char32_t cp : DecodeUtf8(text)) {
        if (cp >= 0x10000) {
            // Code points beyond 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xF600:
            // its upper bits, 0x3D, give 0xD83D and its low ten bits, 0x200, give 0xDE00.
            cp -= 0x10000;
            wide += static_cast<char16_t>(0xD800 + (cp >> 10));
            wide += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            wide += static_cast<char16_t>(cp);
        }
    }
    return wide;
}

// font_ is built from the member options_, because the parameter has been moved from by then.
// Members are initialised in the order of their declaration, so options_ has to stay declared
// before font_.
Session::Session(RunOptions options, std::string inputDirectory, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), inputDirectory_(std::move(inputDirectory)), out_(out), err_(err),
      font_(options_.font) {}

// A destructor cannot report a failed shutdown, so the message is dropped. A caller that wants it
// calls StopDisplay itself first; the second call here then finds no display and does nothing.
Session::~Session() {
    std::string ignored;
    StopDisplay(ignored);
}

// Relative names are taken from the input directory: "a.bmp" with the directory "scripts" becomes
// "scripts/a.bmp". Absolute names, and names used while no directory is set, come back unchanged.
std::string Session::InputPath(const std::string& file) const {
    const std::filesystem::path path(file);
    if (path.is_absolute() || inputDirectory_.empty()) return file;
    return (std::filesystem::path(inputDirectory_) / path).string();
}

std::string Session::OutputPath(const std::string& file) const {
    const std::filesystem::path path(file);
    if (path.is_absolute() || options_.outputDirectory.empty()) return file;
    return (std::filesystem::path(options_.outputDirectory) / path).string();
}

// Creates the directories that the output file will lie in, not the file itself. A bare file name
// has no parent and needs none.
bool Session::PrepareOutput(const std::string& path, std::string& error) const {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    // The error code is tested rather than the return value, since create_directories also returns
    // false when the directory already exists.
    if (ec) {
        error = "cannot create the directory " + parent.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// --- display ----------------------------------------------------------------------

void Session::AddRegistryValue(std::u16string key, std::u16string name, bool isString, uint32_t number,
                               std::u16string text) {
    // Only queued here. StartDisplay writes the queue once, after its reset and before the driver
    // is loaded, so a value added while the display runs does not reach the registry.
    registry_.push_back({std::move(key), std::move(name), isString, number, std::move(text)});
}

// Can be called ahead of any command that needs the driver, as it returns at once when a display
// exists. A step that fails leaves display_ set, which lets StopDisplay close what was already
// brought up.
Outcome Session::StartDisplay(const Command& command) {
    if (display_) return Ok();
    // A fresh device: registry, video memory and debug log as after boot.
    kdxplatform::ResetAll();
    // Starts from the default driver path, which stays in force when the options name none.
    kdxhost::DisplayOptions displayOptions;
    if (!options_.driverPath.empty()) displayOptions.driverPath = options_.driverPath;
    // Recording: the recording driver is loaded and the real one named to it.
    const std::string recordedDriver = displayOptions.driverPath;
    // Replaces the path that was just copied to recordedDriver; swapping these two steps would
    // make the recorder name itself as the driver to record.
    if (!options_.recordTrace.empty()) displayOptions.driverPath = RecorderPath();
    display_ = std::make_unique<kdxhost::Display>(displayOptions);
    kdxhost::Display& d = *display_;
    auto failed = [&](const std::string& step) {
        std::string message = "the display could not be started: " + step;
        if (!d.Error().empty()) message += " (" + d.Error() + ")";
        return DriverFailure(command, message);
    };
    if (!d.SetUpPlatform()) return failed("the platform could not be set up");
    if (!options_.recordTrace.empty()) {
        std::string error;
        if (!PrepareOutput(options_.recordTrace, error)) return Failure(ExitCode::FileError, command, error);
        kdxplatform::RegistrySetString(displayOptions.registryKey, u"TraceDriver", Widen(recordedDriver));
        kdxplatform::RegistrySetString(displayOptions.registryKey, u"TraceFile", Widen(options_.recordTrace));
    }
    // Written before Load and DisplayInit, so that the values are in place when the driver's code
    // first runs.
    for (const RegistryValue& v : registry_) {
        if (v.isString) kdxplatform::RegistrySetString(v.key, v.name, v.text);
        else kdxplatform::RegistrySetDword(v.key, v.name, v.number);
    }
    if (!d.Load()) return failed("the driver " + d.Options().driverPath + " could not be loaded");
    d.DisplayInit(d.Options().registryKey.c_str());
    // A trace that cannot be created ends the run before anything is drawn.
    if (!options_.recordTrace.empty()) {
        // The recorder's trouble is read from the debug log, so this has to follow DisplayInit.
        // The log was reset at the top of this method, which keeps messages of an earlier display
        // out of the check.
        const std::string trouble = RecorderTrouble(kdxplatform::DebugLog());
        if (!trouble.empty())
            return Outcome{ExitCode::FileError, "kdx-sim: cannot write the trace " + options_.recordTrace + ": " + trouble};
    }
    // The order is that of a display driver's start: DrvEnableDriver hands over the table of entry
    // points, and the calls after it go through that table. The surface comes last because it
    // belongs to the device that DrvEnablePDEV creates.
    if (!d.EnableDriver()) return failed("DrvEnableDriver failed");
    if (!d.QueryModes()) return failed("DrvGetModes gave no mode");
    if (!d.EnablePDEV()) return failed("DrvEnablePDEV failed");
    if (!d.EnableSurface()) return failed("DrvEnableSurface failed");
    if (options_.trace) out_ << "trace: the display is running (driver " << d.Options().driverPath << ")\n";
    return Ok();
}

bool Session::StopDisplay(std::string& error) {
    // What belongs to the device goes first: brushes realized for its
    // surfaces, then its device bitmaps.
    brushes_.clear();
    bitmaps_.clear();
    if (!display_) return true;
    const bool clean = display_->Close();
    // The message is copied out before reset() destroys the display that holds it.
    if (!clean) error = "the driver did not shut down cleanly: " + display_->Error();
    display_.reset();
    return clean;
}

// Judges one driver call by the command's `expect` option, or by plain success when there is none.
// The caller decides what counts as success and how the result reads in messages.
Outcome Session::CheckCall(const Command& command, kdxhost::Entry entry, uint32_t result, bool succeeded,
                           const std::string& resultText) {
    const std::string name = kdxhost::EntryName(entry);
    // Tested before `expect` is looked at, so a missing entry point cannot pass as an expected
    // failure.
    if (!display_->HasEntry(entry))
        return DriverFailure(command, name + " is not in the driver's entry-point table");
    if (options_.trace)
        out_ << "trace: " << command.where.file << ':' << command.where.line << ": " << name << " returned "
             << resultText << '\n';
    if (!command.Has("expect")) {
        if (succeeded) return Ok();
        return DriverFailure(command, name + " returned " + resultText);
    }
    const Value& expect = command.Get("expect");
    switch (expect.expected) {
        case Expected::Success:
            if (succeeded) return Ok();
            return DriverFailure(command, name + " returned " + resultText + ", expected success");
        case Expected::Failure:
            if (!succeeded) return Ok();
            return DriverFailure(command, name + " returned " + resultText + ", expected it to fail");
        case Expected::Value:
            // Compares the raw result and leaves `succeeded` aside: with an expected value of 0, a
            // returned 0 passes even if the caller counts it as a failure.
            if (result == expect.Uint()) return Ok();
            return DriverFailure(command, name + " returned " + resultText + ", expected " +
                                              std::to_string(expect.Uint()) + " (" + Hex(expect.Uint()) + ")");
    }
    return Ok();
}

// The counterpart of CheckCall for entry points without a result: all that can be checked is that
// the driver's table has the entry.
Outcome Session::CheckVoidCall(const Command& command, kdxhost::Entry entry) {
    const std::string name = kdxhost::EntryName(entry);
    if (!display_->HasEntry(entry))
        return DriverFailure(command, name + " is not in the driver's entry-point table");
    if (options_.trace)
        out_ << "trace: " << command.where.file << ':' << command.where.line << ": " << name << " called\n";
    return Ok();
}

// --- surfaces -------------------------------------------------------------------------

bool Session::Has(const std::string& name) const {
    // All kinds of object share one set of names, and "screen" is taken even before the display
    // runs.
    return name == "screen" || bitmaps_.count(name) || palettes_.count(name) || translations_.count(name) ||
           brushes_.count(name) || clips_.count(name) || paths_.count(name) || lineStyles_.count(name);
}

void Session::AddBitmap(const std::string& name, std::unique_ptr<kdxhost::Bitmap> bitmap,
                        const std::string& palette) {
    BitmapEntry entry;
    // Read before the move below, which leaves `bitmap` null.
    entry.formatCode = bitmap->Format();
    entry.bitmap = std::move(bitmap);
    entry.palette = palette;
    bitmaps_[name] = std::move(entry);
}

// Fills `device` and leaves `bitmap` null, the opposite of AddBitmap. Surface tells the two kinds
// apart by this, so an entry must have exactly one of them set. The format code comes from the
// caller here.
void Session::AddDeviceBitmap(const std::string& name, std::unique_ptr<kdxhost::DeviceBitmap> bitmap,
                              uint32_t formatCode, const std::string& palette) {
    BitmapEntry entry;
    entry.device = std::move(bitmap);
    entry.formatCode = formatCode;
    entry.palette = palette;
    bitmaps_[name] = std::move(entry);
}

// Builds a fresh view on each call. The view owns nothing: its pointers lead into the display, the
// bitmap or the palette, and must not be kept past StopDisplay or a redefinition of the name. An
// unknown name makes at() throw.
SurfaceView Session::Surface(const std::string& name) {
    SurfaceView view;
    view.name = name;
    if (name == "screen") {
        view.isScreen = true;
        view.ref = display_->Screen();
        view.pixels = display_->ScreenPixels();
        view.formatCode = 4;
        view.bitsPerPixel = 16;
        view.memory = display_->FrameBuffer();
        view.stride = static_cast<size_t>(kdxhost::panelStride);
        view.rows = kdxhost::panelHeight;
        return view;
    }
    BitmapEntry& entry = bitmaps_.at(name);
    view.formatCode = entry.formatCode;
    view.bitsPerPixel = kdxhost::BitsPerPixelOfFormat(entry.formatCode);
    // Null both for a bitmap without a palette and for a palette name that is not found.
    view.palette = entry.palette.empty() ? nullptr : PaletteEntries(entry.palette);
    if (entry.bitmap) {
        kdxhost::Bitmap& b = *entry.bitmap;
        view.ref = &b;
        view.pixels = b.Pixels();
        view.bottomUp = b.BottomUp();
        view.memory = b.Bytes();
        view.stride = static_cast<size_t>(b.Stride());
        view.rows = b.Height();
    } else {
        kdxhost::DeviceBitmap& b = *entry.device;
        view.ref = &b;
        view.pixels = b.Pixels();
        const kdxhost::PixelView& p = view.pixels;
        view.bottomUp = p.delta < 0;
        view.stride = static_cast<size_t>(p.delta < 0 ? -p.delta : p.delta);
        view.rows = p.height;
        // `memory` is the lowest address of the pixels, while scan0 is the top row. With a delta
        // of -8 and 3 rows, the last row lies 16 below scan0, so memory starts there and the
        // stride is 8. A bitmap of no rows has no last row to ask for and keeps scan0.
        view.memory = p.delta < 0 && p.height > 0 ? p.Row(p.height - 1) : p.scan0;
    }
    return view;
}

kdxhost::SurfaceRef Session::SurfaceOrNull(const Command& command, const std::string& option) {
    if (!command.Has(option)) return nullptr;
    return Surface(command.Text(option)).ref;
}

// --- other objects ---------------------------------------------------------------------

void Session::AddPalette(const std::string& name, std::unique_ptr<kdxhost::Palette> palette) {
    palettes_[name] = std::move(palette);
}

// The pointer leads into the stored palette and lasts only as long as that palette does.
const std::vector<uint32_t>* Session::PaletteEntries(const std::string& name) const {
    auto it = palettes_.find(name);
    if (it == palettes_.end()) return nullptr;
    return &it->second->Entries();
}

void Session::AddTranslation(const std::string& name, std::unique_ptr<kdxhost::Translation> translation) {
    translations_[name] = std::move(translation);
}

kdxhost::Translation* Session::TranslationOrNull(const Command& command, const std::string& option) {
    if (!command.Has(option)) return nullptr;
    return translations_.at(command.Text(option)).get();
}

// Keeps the colour as the script gave it; the pixel value depends on the surface drawn on and is
// worked out in BrushFor.
void Session::AddSolidBrush(const std::string& name, const Value& colour) {
    BrushEntry entry;
    entry.solid = true;
    entry.colour = colour;
    brushes_[name] = std::move(entry);
}

// Keeps names rather than pointers. BrushFor looks them up at first use, when both the pattern and
// the translation must exist.
void Session::AddPatternBrush(const std::string& name, const std::string& pattern, const std::string& translation) {
    BrushEntry entry;
    entry.solid = false;
    entry.pattern = pattern;
    entry.translation = translation;
    brushes_[name] = std::move(entry);
}

// Returns a brush owned by the entry's `realized` map, so callers must not delete it, and repeated
// use with the same key gets the same brush.
kdxhost::Brush* Session::BrushFor(const std::string& name, const SurfaceView& target) {
    BrushEntry& entry = brushes_.at(name);
    if (entry.solid) {
        const uint32_t colour = PixelValue(entry.colour, target);
        // Format code in the upper half, pixel value in the lower: format 4 with colour 0xF800
        // gives 0x40000F800. The widening to 64 bits comes before the shift, as shifting a 32-bit
        // value by 32 is undefined.
        const uint64_t key = (uint64_t{target.formatCode} << 32) | colour;
        auto& brush = entry.realized[key];
        if (!brush) brush = std::make_unique<kdxhost::Brush>(colour);
        return brush.get();
    }
    // A pattern brush has no colour to convert, so the format code alone is the key.
    auto& brush = entry.realized[target.formatCode];
    if (!brush) {
        SurfaceView pattern = Surface(entry.pattern);
        kdxhost::Translation* translation =
            entry.translation.empty() ? nullptr : translations_.at(entry.translation).get();
        brush = std::make_unique<kdxhost::Brush>(pattern.ref.Record(), translation);
    }
    return brush.get();
}

kdxhost::Brush* Session::BrushOrNull(const Command& command, const std::string& option, const SurfaceView& target) {
    if (!command.Has(option)) return nullptr;
    return BrushFor(command.Text(option), target);
}

void Session::AddClip(const std::string& name, std::unique_ptr<kdxhost::ClipRegion> clip) {
    clips_[name] = std::move(clip);
}

kdxhost::ClipRegion* Session::ClipOrNull(const Command& command, const std::string& option) {
    if (!command.Has(option)) return nullptr;
    return clips_.at(command.Text(option)).get();
}

void Session::AddPath(const std::string& name, std::unique_ptr<kdxhost::Path> path) { paths_[name] = std::move(path); }

void Session::AddLineStyle(const std::string& name, std::unique_ptr<kdxhost::LineAttributes> style) {
    lineStyles_[name] = std::move(style);
}

kdxhost::LineAttributes* Session::LineStyleOrNull(const Command& command, const std::string& option) {
    if (!command.Has(option)) return nullptr;
    return lineStyles_.at(command.Text(option)).get();
}

// A colour given as a plain number is already a pixel value and passes unchanged; an RGB colour is
// converted for the surface's depth and palette, so one script colour can give different values on
// different surfaces.
uint32_t Session::PixelValue(const Value& colour, const SurfaceView& surface) const {
    if (!colour.isRgb) return colour.Uint();
    return PixelOfRgb(colour.Uint(), surface.bitsPerPixel, surface.palette);
}

}  // namespace kdxsim
