// The state of one script run: the display (the host with the driver
// loaded), every named object the script defined, the font setting, and
// where files are read and written.
//
// The display starts when the first command that needs the driver runs: the
// core services are reset, the registry gets the display's configuration and
// the script's registry values, and the driver is loaded and enabled exactly
// as the graphics subsystem does it. It is closed (device bitmaps deleted,
// surface and device disabled, driver unloaded) when the session ends.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/host.h"
#include "tools/kdx-sim/font_locator.h"
#include "tools/kdx-sim/outcome.h"
#include "tools/kdx-sim/script.h"
#include "tools/kdx-sim/text_renderer.h"

namespace kdxsim {

struct RunOptions {
    std::string outputDirectory;      // snapshots, dumps, difference images; "" = the current directory
    std::string font = defaultFont;   // the font until a `font` line changes it
    std::string driverPath;           // "" = the build's driver (or $KDX_DRIVER)
    bool trace = false;               // print every driver call and its result
    bool window = false;              // show the panel in a window (panel_window.h)
    int windowScale = 1;              // its pixels per panel pixel
    int delayMs = 0;                  // its pause after each command
    std::string recordTrace;          // --record: the trace file the recording driver writes
};

// One surface as the handlers see it.
struct SurfaceView {
    std::string name;
    kdxhost::SurfaceRef ref = nullptr;
    kdxhost::PixelView pixels;   // image coordinates, row 0 at the top
    uint32_t formatCode = 0;     // platform bitmap format code
    int bitsPerPixel = 0;
    const std::vector<uint32_t>* palette = nullptr;  // for colours of indexed formats; null: grey ramp
    bool bottomUp = false;
    bool isScreen = false;
    // The pixel memory in address order: `rows` rows of `stride` bytes.
    const uint8_t* memory = nullptr;
    size_t stride = 0;
    int rows = 0;
};

class Session {
public:
    Session(RunOptions options, std::string inputDirectory, std::ostream& out, std::ostream& err);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const RunOptions& Options() const { return options_; }
    std::ostream& Out() { return out_; }
    std::ostream& Err() { return err_; }

    // Files: inputs relative to the script's directory, outputs relative to
    // the output directory (created when needed).
    std::string InputPath(const std::string& file) const;
    std::string OutputPath(const std::string& file) const;
    bool PrepareOutput(const std::string& path, std::string& error) const;

    // The display -------------------------------------------------------------
    void AddRegistryValue(std::u16string key, std::u16string name, bool isString, uint32_t number,
                          std::u16string text);
    bool DisplayStarted() const { return display_ != nullptr; }
    // Starts the display if it is not running yet.
    Outcome StartDisplay(const Command& command);
    kdxhost::Display& Display() { return *display_; }
    // Ends the display; false with a message when the driver did not shut
    // down cleanly.
    bool StopDisplay(std::string& error);

    // Checks a driver call's result against the command's expect= option
    // (success, when none is given: `succeeded`). `entry` names the call.
    Outcome CheckCall(const Command& command, kdxhost::Entry entry, uint32_t result, bool succeeded,
                      const std::string& resultText);
    // The same for calls that return nothing: only that the entry exists.
    Outcome CheckVoidCall(const Command& command, kdxhost::Entry entry);
    // After pixels of `rect` were written straight into the screen or a
    // device bitmap: when recording, sends them through the driver as well
    // (recorded_writes.cpp), so that the trace holds them.
    Outcome SendDirectWrite(const Command& command, const SurfaceView& view, const RECTL& rect);

    // Objects -----------------------------------------------------------------
    // True when an object of that name exists (a definition the script
    // expected to fail leaves none).
    bool Has(const std::string& name) const;
    void AddBitmap(const std::string& name, std::unique_ptr<kdxhost::Bitmap> bitmap, const std::string& palette);
    void AddDeviceBitmap(const std::string& name, std::unique_ptr<kdxhost::DeviceBitmap> bitmap,
                         uint32_t formatCode, const std::string& palette);
    SurfaceView Surface(const std::string& name);
    // For arguments that may be absent: a null reference when not given.
    kdxhost::SurfaceRef SurfaceOrNull(const Command& command, const std::string& option);

    void AddPalette(const std::string& name, std::unique_ptr<kdxhost::Palette> palette);
    kdxhost::Palette& PaletteNamed(const std::string& name) { return *palettes_.at(name); }
    const std::vector<uint32_t>* PaletteEntries(const std::string& name) const;

    void AddTranslation(const std::string& name, std::unique_ptr<kdxhost::Translation> translation);
    kdxhost::Translation* TranslationOrNull(const Command& command, const std::string& option);

    void AddSolidBrush(const std::string& name, const Value& colour);
    void AddPatternBrush(const std::string& name, const std::string& pattern, const std::string& translation);
    // The brush as the graphics subsystem hands it over for a drawing call on
    // `target`: a solid colour realized in the target's format, or the
    // pattern brush the subsystem keeps for targets of that format.
    kdxhost::Brush* BrushFor(const std::string& name, const SurfaceView& target);
    kdxhost::Brush* BrushOrNull(const Command& command, const std::string& option, const SurfaceView& target);

    void AddClip(const std::string& name, std::unique_ptr<kdxhost::ClipRegion> clip);
    kdxhost::ClipRegion* ClipOrNull(const Command& command, const std::string& option);

    void AddPath(const std::string& name, std::unique_ptr<kdxhost::Path> path);
    kdxhost::Path& PathNamed(const std::string& name) { return *paths_.at(name); }

    void AddLineStyle(const std::string& name, std::unique_ptr<kdxhost::LineAttributes> style);
    kdxhost::LineAttributes* LineStyleOrNull(const Command& command, const std::string& option);

    // A colour argument as a pixel value of the surface's format.
    uint32_t PixelValue(const Value& colour, const SurfaceView& surface) const;

    // Text ----------------------------------------------------------------------
    void SetFont(const std::string& font) { font_ = font; }
    const std::string& Font() const { return font_; }
    TextRenderer& Text() { return text_; }

private:
    struct RegistryValue {
        std::u16string key, name;
        bool isString;
        uint32_t number;
        std::u16string text;
    };
    struct BitmapEntry {
        std::unique_ptr<kdxhost::Bitmap> bitmap;
        std::unique_ptr<kdxhost::DeviceBitmap> device;
        uint32_t formatCode = 0;
        std::string palette;
    };
    struct BrushEntry {
        bool solid = true;
        Value colour;
        std::string pattern;
        std::string translation;
        std::map<uint64_t, std::unique_ptr<kdxhost::Brush>> realized;  // by target format (and colour)
    };

    RunOptions options_;
    std::string inputDirectory_;
    std::ostream& out_;
    std::ostream& err_;
    std::string font_;
    TextRenderer text_;
    std::vector<RegistryValue> registry_;
    std::unique_ptr<kdxhost::Display> display_;
    // Declared after the display so they go first; the destructor also
    // releases them explicitly before closing it.
    std::map<std::string, std::unique_ptr<kdxhost::Palette>> palettes_;
    std::map<std::string, std::unique_ptr<kdxhost::Translation>> translations_;
    std::map<std::string, BitmapEntry> bitmaps_;
    std::map<std::string, BrushEntry> brushes_;
    std::map<std::string, std::unique_ptr<kdxhost::ClipRegion>> clips_;
    std::map<std::string, std::unique_ptr<kdxhost::Path>> paths_;
    std::map<std::string, std::unique_ptr<kdxhost::LineAttributes>> lineStyles_;
};

// The recording driver --record loads: the libkdxtrace.so beside the
// platform library in use (an installed kit), otherwise the build's.
std::string RecorderPath();

// A UTF-8 string as the platform's wide characters (code points above
// U+FFFF as surrogate pairs).
std::u16string Widen(const std::string& text);

}  // namespace kdxsim
