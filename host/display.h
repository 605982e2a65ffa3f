// The display as a test or tool drives it: the platform set-up (registry
// values, simulated video memory), the driver loaded and enabled exactly as
// the graphics subsystem does it, typed wrappers for every entry point of the
// driver's table, and the panel's pixels read through the host's own mapping
// of the video memory.
//
// Open() runs the whole start-up:
//   SetUpPlatform   registry key with "LCDVirtualFrameBase" and
//                   "LCDPhysicalFrameBase", video memory registered at the
//                   virtual frame base (each can be left out, see
//                   DisplayOptions)
//   Load            dlopen the driver, DllMain(DLL_PROCESS_ATTACH)
//   DisplayInit     with the registry path
//   EnableDriver    DrvEnableDriver(0x40001, 28 pointers, table, callbacks)
//   QueryModes      DrvGetModes for the size, then for the records
//   EnablePDEV      DrvEnablePDEV(first mode, ..., GDIINFO, DEVINFO, ...)
//   EnableSurface   DrvEnableSurface; the screen's SURFOBJ is then Screen()
// Each step can be called on its own, to test failures. Close() (also run by
// the destructor) deletes live device bitmaps, calls DrvDisableSurface and
// DrvDisablePDEV for what was enabled, and unloads the driver.
//
// Entry-point wrappers are named after the entries and take the platform's
// arguments in the platform's order, with host objects where the platform
// passes records; null is allowed wherever the platform allows it. Before
// each call they restart the enumeration of the clip region, point every
// brush at the call's destination surface, and give host Bitmaps the
// device's handle as dhpdev (see Bitmap::SetDevice). They return the driver's
// raw result. A null slot in the table is not called: the wrapper returns 0
// (null, nothing) and counts it in MissingEntryCalls(), and Error() names it.
//
// The drawing wrappers (DrvBitBlt, DrvAnyBlt, DrvTransparentBlt, DrvCopyBits,
// DrvPaint, DrvStrokePath, DrvFillPath) keep the graphics subsystem's promise
// that the driver draws only inside the target surface (see
// surface_clipping.h): drawing that reaches beyond it gets a clip region that
// keeps it inside, and a call whose source or mask area is not inside its
// surface, or whose rectangle is too large for 32-bit coordinates, is refused
// without calling the driver (the wrapper returns 0; Refused() tells why).
// Drawing that stays inside its surface reaches the driver exactly as given.
// DisplayOptions::clipToSurfaces = false passes every argument as given, for
// tests that probe the driver with what the subsystem never sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/brush.h"
#include "host/clip_region.h"
#include "host/device_bitmap.h"
#include "host/driver_library.h"
#include "host/palette.h"
#include "host/path.h"
#include "host/pixel_view.h"
#include "host/png_image.h"
#include "host/surface_clipping.h"
#include "host/surface_ref.h"
#include "host/translation.h"
#include "platform.h"

namespace kdxhost {

// The panel the display controller scans out: 320 x 240 pixels of RGB 5-6-5
// at the start of the video memory, rows 640 bytes apart.
constexpr int32_t panelWidth = 320;
constexpr int32_t panelHeight = 240;
constexpr int32_t panelStride = panelWidth * 2;

// The slots of the driver's entry-point table.
enum class Entry : int {
    DrvEnablePDEV = 0,
    DrvDisablePDEV,
    DrvEnableSurface,
    DrvDisableSurface,
    DrvCreateDeviceBitmap,
    DrvDeleteDeviceBitmap,
    DrvRealizeBrush,
    DrvStrokePath,
    DrvFillPath,
    DrvPaint,
    DrvBitBlt,
    DrvCopyBits,
    DrvAnyBlt,
    DrvTransparentBlt,
    DrvSetPalette,
    DrvSetPointerShape,
    DrvMovePointer,
    DrvGetModes,
    DrvRealizeColor,
    DrvGetMasks,
    DrvUnrealizeColor,
    DrvContrastControl,
    DrvPowerHandler,
    DrvEndDoc,
    DrvStartDoc,
    DrvStartPage,
    DrvEscape,
    Reserved,  // the 28th slot
};
constexpr int entryCount = 28;
const char* EntryName(Entry entry);

// One mode as DrvGetModes describes it: the platform's mode description and
// the driver's 24 bytes of private data (the driver's mode record).
struct ModeRecord {
    DEVMODEW devmode;
    int32_t modeId;
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    int32_t frequency;
    int32_t format;
};
static_assert(sizeof(ModeRecord) == 216, "a mode record is the 192-byte description and 24 private bytes");

struct DisplayOptions {
    std::string driverPath = DriverLibrary::DefaultPath();
    std::u16string registryKey = u"Drivers\\Display\\KAVELTA\\CONFIG";
    bool setVirtualFrameBase = true;  // "LCDVirtualFrameBase"
    uint32_t virtualFrameBase = 0x8C000000;
    bool setPhysicalFrameBase = true;  // "LCDPhysicalFrameBase"
    uint32_t physicalFrameBase = 0x0C000000;
    bool registerVideoMemory = true;  // at virtualFrameBase
    size_t videoMemorySize = 0x40000;
    // The path Open passes to DisplayInit; the registry key when not set.
    std::optional<std::u16string> displayInitPath;
    bool callDisplayInit = true;
    ULONG engineVersion = DDI_DRIVER_VERSION;
    ULONG enableDataSize = DRVENABLEDATA_FULL_SIZE;
    // The drawing wrappers clip to the target surface and refuse source and
    // mask areas outside their surfaces, as the graphics subsystem does.
    bool clipToSurfaces = true;
};

// The options of a Display whose drawing wrappers pass every argument as
// given, for tests that probe the driver with rectangles and areas the
// graphics subsystem would clip or refuse.
inline DisplayOptions RawCallOptions() {
    DisplayOptions options;
    options.clipToSurfaces = false;
    return options;
}

// Why a drawing wrapper refused a call instead of passing it to the driver.
struct CallRefusal {
    enum class Reason {
        None,         // the driver was called
        Destination,  // the destination rectangle's size does not fit in 32 bits
        Source,       // the source area is not inside the source surface
        Mask,         // the mask area is not inside the mask surface
    };
    Reason reason = Reason::None;
    Area area;                    // the area refused
    SIZEL surfaceSize{0, 0};      // the size of the surface it should lie in (Source, Mask)
    std::string message;          // e.g. "DrvBitBlt: the source area ... is not inside the source surface (8 x 8)"
};

class Display {
public:
    explicit Display(DisplayOptions options = {});
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    const DisplayOptions& Options() const { return options_; }

    // The whole start-up; false at the first step that fails, with Error().
    bool Open();
    // True when everything that was enabled is disabled and the driver left
    // memory.
    bool Close();
    // The last failure, e.g. "DrvEnablePDEV returned null".
    const std::string& Error() const { return error_; }
    // Why the last drawing call was refused; reason None when the driver
    // was called.
    const CallRefusal& Refused() const { return refusal_; }

    // Steps ---------------------------------------------------------------
    bool SetUpPlatform();
    bool Load();
    BOOL DisplayInit(const WCHAR* path);
    BOOL EnableDriver(ULONG version = DDI_DRIVER_VERSION, ULONG size = DRVENABLEDATA_FULL_SIZE);
    bool QueryModes();
    // With null, the first mode of QueryModes (queried if not yet done).
    // GDIINFO and DEVINFO go to GdiInfo() and DevInfo().
    DHPDEV EnablePDEV(DEVMODEW* mode = nullptr);
    HSURF EnableSurface();
    void DisableSurface();
    void DisablePDEV();
    bool Unload();

    // Results -------------------------------------------------------------
    DriverLibrary& Library() { return library_; }
    const DRVENABLEDATA& Entries() const { return entries_; }
    bool HasEntry(Entry entry) const;
    uint64_t MissingEntryCalls() const { return missingEntryCalls_; }
    BOOL DisplayInitResult() const { return displayInitResult_; }
    const std::vector<ModeRecord>& Modes() const { return modes_; }
    const GDIINFO& GdiInfo() const { return gdiInfo_; }
    const DEVINFO& DevInfo() const { return devInfo_; }
    DHPDEV Device() const { return device_; }
    HANDLE DriverHandle() const { return library_.Module(); }
    HSURF ScreenHandle() const { return screenHandle_; }
    SURFOBJ* Screen() const;  // the screen's SURFOBJ, null until enabled
    // Surfaces the driver had not deleted when Close released the subsystem.
    size_t SurfacesLeftAtClose() const { return surfacesLeftAtClose_; }

    // The panel -----------------------------------------------------------
    uint8_t* FrameBuffer() const;  // the host's mapping of the video memory
    PixelView ScreenPixels() const;
    uint32_t ScreenPixel(int32_t x, int32_t y) const { return ScreenPixels().Get(x, y); }
    // The panel as an RGB image (5-6-5 expanded); empty without video memory.
    RgbImage ScreenImage() const;

    // Device bitmaps: DrvCreateDeviceBitmap, wrapped; null when the driver
    // refuses (0xFFFFFFFF) or no surface was announced for the handle.
    std::unique_ptr<DeviceBitmap> CreateDeviceBitmap(LONG width, LONG height, ULONG format);
    void DeleteDeviceBitmap(DeviceBitmap& bitmap);

    // Entry points ----------------------------------------------------------
    DHPDEV DrvEnablePDEV(DEVMODEW* mode, ULONG* caps, DEVINFO* info);  // also records the device
    void DrvDisablePDEV(DHPDEV device);
    HSURF DrvEnableSurface(DHPDEV device);
    void DrvDisableSurface(DHPDEV device);
    HBITMAP DrvCreateDeviceBitmap(SIZEL size, ULONG format);
    void DrvDeleteDeviceBitmap(DHSURF surface);
    BOOL DrvRealizeBrush(Brush* brush, SurfaceRef target, SurfaceRef pattern, SurfaceRef mask,
                         Translation* translation, ULONG hatch);
    BOOL DrvStrokePath(SurfaceRef surface, Path* path, ClipRegion* clip, XFORMOBJ* transform, Brush* brush,
                       POINTL* brushOrigin, LineAttributes* attributes, MIX mix);
    BOOL DrvFillPath(SurfaceRef surface, Path* path, ClipRegion* clip, Brush* brush, POINTL* brushOrigin, MIX mix,
                     FLONG options);
    BOOL DrvPaint(SurfaceRef surface, ClipRegion* clip, Brush* brush, POINTL* brushOrigin, MIX mix);
    BOOL DrvBitBlt(SurfaceRef target, SurfaceRef source, SurfaceRef mask, ClipRegion* clip, Translation* translation,
                   RECTL* destRect, POINTL* sourcePoint, POINTL* maskPoint, Brush* brush, POINTL* brushOrigin,
                   ROP4 rop4);
    BOOL DrvCopyBits(SurfaceRef target, SurfaceRef source, ClipRegion* clip, Translation* translation,
                     RECTL* destRect, POINTL* sourcePoint);
    BOOL DrvAnyBlt(SurfaceRef target, SurfaceRef source, SurfaceRef mask, ClipRegion* clip, Translation* translation,
                   POINTL* halftoneOrigin, RECTL* destRect, RECTL* sourceRect, POINTL* maskPoint, Brush* brush,
                   POINTL* brushOrigin, ROP4 rop4, ULONG mode, ULONG flags);
    BOOL DrvTransparentBlt(SurfaceRef target, SurfaceRef source, ClipRegion* clip, Translation* translation,
                           RECTL* destRect, RECTL* sourceRect, ULONG transparentColor);
    BOOL DrvSetPalette(Palette* palette, FLONG flags, ULONG first, ULONG count);
    ULONG DrvSetPointerShape(SurfaceRef surface, SurfaceRef mask, SurfaceRef colour, Translation* translation,
                             LONG hotX, LONG hotY, LONG x, LONG y, RECTL* rect, FLONG flags);
    void DrvMovePointer(SurfaceRef surface, LONG x, LONG y, RECTL* rect);
    ULONG DrvGetModes(ULONG byteCount, DEVMODEW* modes);
    ULONG DrvRealizeColor(USHORT type, ULONG count, ULONG* entries, ULONG rgb);
    ULONG* DrvGetMasks();
    ULONG DrvUnrealizeColor(USHORT type, ULONG count, ULONG* entries, ULONG value);
    ULONG DrvContrastControl(ULONG command, ULONG* value);
    void DrvPowerHandler(BOOL off);
    ULONG DrvEscape(SurfaceRef surface, ULONG code, ULONG inSize, PVOID input, ULONG outSize, PVOID output);

private:
    // The slot's function when present; otherwise null, counted and named.
    template <typename F>
    F EntryOrMissing(Entry entry, F DRVENABLEDATA::*slot);
    void Fail(const std::string& message);
    // Each readies an argument for an entry point and returns its record
    // (null for a null argument).
    SURFOBJ* Prepare(const SurfaceRef& surface);
    CLIPOBJ* Prepare(ClipRegion* clip);
    BRUSHOBJ* Prepare(Brush* brush, SURFOBJ* target);
    // The subsystem's side of a drawing call (see surface_clipping.h).
    // Refuse records why a call is not made and returns false. CheckArea is
    // false (refused) when `area` of a given surface lies outside it.
    // ClipToTarget returns the clip to hand the driver for drawing over
    // `extent` of `target`: `clip` itself, or a region kept in `holder`.
    bool Refuse(Entry entry, CallRefusal::Reason reason, const Area& area, const SURFOBJ* surface,
                const std::string& why);
    bool CheckDestination(Entry entry, const RECTL& rect);
    // `note` follows the area in the message.
    bool CheckArea(Entry entry, CallRefusal::Reason reason, const SURFOBJ* surface, const Area& area,
                   const std::string& note = "");
    ClipRegion* ClipToTarget(const SURFOBJ* target, const Area& extent, ClipRegion* clip,
                             std::unique_ptr<ClipRegion>& holder) const;
    // The checks of the blits: destination size, source and mask areas,
    // then the clip. False when refused.
    bool CheckBlit(Entry entry, const SURFOBJ* target, const SURFOBJ* source, const SURFOBJ* mask,
                   const RECTL* destRect, const Area* sourceArea, const POINTL* maskPoint, ROP4 rop4,
                   ClipRegion*& clip, std::unique_ptr<ClipRegion>& holder);

    DisplayOptions options_;
    DriverLibrary library_;
    DRVENABLEDATA entries_{};
    std::vector<ModeRecord> modes_;
    GDIINFO gdiInfo_{};
    DEVINFO devInfo_{};
    DHPDEV device_ = nullptr;
    HSURF screenHandle_ = nullptr;
    HDEV hdev_ = nullptr;
    BOOL displayInitResult_ = 0;
    bool registeredVideoMemory_ = false;
    uint64_t missingEntryCalls_ = 0;
    size_t surfacesLeftAtClose_ = 0;
    std::set<DeviceBitmap*> deviceBitmaps_;
    std::string error_;
    CallRefusal refusal_;
};

}  // namespace kdxhost
