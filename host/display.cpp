/*
 * Plays the graphics subsystem for a display driver: it prepares the platform, loads the driver
 * library, brings up device and screen, and passes calls on to the driver's entry table. Open runs
 * these stages in order and Close undoes them in reverse. The Drv methods fetch their function
 * through EntryOrMissing, so an empty slot gives a counted error and a neutral result instead of a
 * crash. Drawing calls first prepare their records, may narrow the clip to the target surface, and
 * blits whose areas do not fit are refused before the driver sees them.
 */
#include "host/display.h"

#include <cstring>

#include "host/callback_log.h"
#include "host/engine_callbacks.h"
#include "host/subsystem.h"
#include "host/surface_image.h"
#include "host/unique_ids.h"
#include "platform_control.h"

namespace kdxhost {

namespace {

// Indexed by the Entry value, so the order must match both that enum and the slots of
// DRVENABLEDATA.
constexpr const char* entryNames[entryCount] = {
    "DrvEnablePDEV",      "DrvDisablePDEV",    "DrvEnableSurface",  "DrvDisableSurface", "DrvCreateDeviceBitmap",
    "DrvDeleteDeviceBitmap", "DrvRealizeBrush", "DrvStrokePath",    "DrvFillPath",       "DrvPaint",
    "DrvBitBlt",          "DrvCopyBits",       "DrvAnyBlt",         "DrvTransparentBlt", "DrvSetPalette",
    "DrvSetPointerShape", "DrvMovePointer",    "DrvGetModes",       "DrvRealizeColor",   "DrvGetMasks",
    "DrvUnrealizeColor",  "DrvContrastControl", "DrvPowerHandler",  "DrvEndDoc",         "DrvStartDoc",
    "DrvStartPage",       "DrvEscape",         "the reserved 28th slot",
};

// The handle value that tells DrvCreateDeviceBitmap's caller it failed.
const HBITMAP deviceBitmapFailed = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(0xFFFFFFFFu));

// The record of an optional argument that needs no preparation.
template <typename T>
auto RecordOf(T* object) -> decltype(object->Record()) {
    return object ? object->Record() : nullptr;
}

// For messages only: a UTF-16 unit from 0x80 up becomes one '?', so a surrogate pair shows as two.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

const char* EntryName(Entry entry) {
    const int i = static_cast<int>(entry);
    return i >= 0 && i < entryCount ? entryNames[i] : "unknown entry";
}

Display::Display(DisplayOptions options) : options_(std::move(options)) {}

Display::~Display() { Close(); }

// Holds one message, so a later failure replaces an earlier one.
void Display::Fail(const std::string& message) { error_ = message; }

// Each stage needs the one before it: the entry table comes from EnableDriver, the default mode
// from QueryModes, and the surface needs the device. A failed stage ends the sequence without
// undoing the earlier ones; Close does that. The result of DisplayInit does not stop the sequence,
// it is kept in displayInitResult_.
bool Display::Open() {
    error_.clear();
    if (!SetUpPlatform() || !Load()) return false;
    if (options_.callDisplayInit) {
        const std::u16string path = options_.displayInitPath.value_or(options_.registryKey);
        DisplayInit(path.c_str());
    }
    if (!EnableDriver(options_.engineVersion, options_.enableDataSize)) return false;
    if (!QueryModes()) return false;
    if (!EnablePDEV()) return false;
    return EnableSurface() != nullptr;
}

// Can be called after a partly failed Open or a second time, because each step tests whether there
// is something to undo.
bool Display::Close() {
    bool clean = true;
    if (library_.IsLoaded()) {
        // Device bitmaps first: they belong to the device.
        while (!deviceBitmaps_.empty()) DeleteDeviceBitmap(**deviceBitmaps_.begin());
        // The surface goes before the device, since the driver is given device_ to disable it.
        if (screenHandle_) DisableSurface();
        if (device_) DisablePDEV();
    }
    clean = Unload() && clean;
    // Runs after the unload, so the driver code is finished with the memory before its
    // registration goes. The flag limits this to a range this Display registered itself.
    if (registeredVideoMemory_) {
        kdxplatform::UnregisterVideoMemory(options_.virtualFrameBase);
        registeredVideoMemory_ = false;
    }
    return clean;
}

bool Display::SetUpPlatform() {
    // The call log serves the whole process, so counts left by an earlier Display would otherwise
    // show up in this one.
    ResetCallLog();
    ResetSubsystem();
    const std::u16string& key = options_.registryKey;
    kdxplatform::RegistryCreateKey(key);
    // An unset option removes the value, because one left in the registry by an earlier Display
    // would otherwise reach the driver.
    if (options_.setVirtualFrameBase)
        kdxplatform::RegistrySetDword(key, u"LCDVirtualFrameBase", options_.virtualFrameBase);
    else
        kdxplatform::RegistryRemoveValue(key, u"LCDVirtualFrameBase");
    if (options_.setPhysicalFrameBase)
        kdxplatform::RegistrySetDword(key, u"LCDPhysicalFrameBase", options_.physicalFrameBase);
    else
        kdxplatform::RegistryRemoveValue(key, u"LCDPhysicalFrameBase");
    // The flag keeps a repeated Open without a Close from registering the same range twice.
    if (options_.registerVideoMemory && !registeredVideoMemory_) {
        if (!kdxplatform::RegisterVideoMemory(options_.virtualFrameBase, options_.videoMemorySize)) {
            Fail("cannot register video memory at the virtual frame base");
            return false;
        }
        registeredVideoMemory_ = true;
    }
    return true;
}

bool Display::Load() {
    if (!library_.Load(options_.driverPath)) {
        Fail(library_.Error());
        return false;
    }
    // Missing exports are recorded but do not fail the load; DisplayInit and EnableDriver test for
    // their own function when they are called.
    if (!library_.Missing().empty()) Fail(library_.Error());
    return true;
}

// Returns 0 both when the export is missing and when the driver refuses; displayInitResult_
// changes only in the second case.
BOOL Display::DisplayInit(const WCHAR* path) {
    if (!library_.DisplayInit()) {
        Fail("the driver does not export DisplayInit");
        return 0;
    }
    displayInitResult_ = library_.DisplayInit()(path);
    if (!displayInitResult_) Fail("DisplayInit returned 0 for " + (path ? Narrow(path) : std::string("null")));
    return displayInitResult_;
}

BOOL Display::EnableDriver(ULONG version, ULONG size) {
    if (!library_.DrvEnableDriver()) {
        Fail("the driver does not export DrvEnableDriver");
        return 0;
    }
    // Cleared first, so that a slot the driver leaves alone reads as null and is reported as
    // missing.
    entries_ = DRVENABLEDATA{};
    // The callback table is a local that ends with this method, so a driver that needs the
    // callbacks later has to copy them during the call.
    ENGCALLBACKS callbacks = EngineCallbacks();
    const BOOL result = library_.DrvEnableDriver()(version, size, &entries_, &callbacks);
    // Lets a Brush reach the driver from inside a callback, where no Display is at hand.
    Subsystem().realizeBrush = entries_.DrvRealizeBrush;
    if (!result) Fail("DrvEnableDriver returned 0");
    return result;
}

bool Display::HasEntry(Entry entry) const {
    const int i = static_cast<int>(entry);
    if (i < 0 || i >= entryCount) return false;
    void* slot = nullptr;
    // Reads the table as a plain array of pointers in Entry order: DrvRealizeBrush, index 6, lies
    // at byte 24 with 4-byte pointers. The copy avoids reading a function pointer through an
    // lvalue of another type.
    std::memcpy(&slot, reinterpret_cast<const char*>(&entries_) + static_cast<size_t>(i) * sizeof(void*),
                sizeof(void*));
    return slot != nullptr;
}

// The member pointer gives the slot its exact function type, so the wrappers need no cast. On null
// the caller has to return without calling.
template <typename F>
F Display::EntryOrMissing(Entry entry, F DRVENABLEDATA::*slot) {
    F function = entries_.*slot;
    if (!function) {
        ++missingEntryCalls_;
        Fail(std::string("entry missing: ") + EntryName(entry));
    }
    return function;
}

// Asks twice, as the entry is built for: without a buffer for the size in bytes, then with a
// buffer of that size. On failure modes_ stays empty, so a later EnablePDEV without a mode asks
// again.
bool Display::QueryModes() {
    modes_.clear();
    const ULONG needed = DrvGetModes(0, nullptr);
    // A missing entry arrives here as 0 too. Ruling out 0 also guarantees that front() below has
    // an element.
    if (needed == 0 || needed % sizeof(ModeRecord) != 0) {
        Fail("DrvGetModes reported " + std::to_string(needed) + " bytes of mode records");
        return false;
    }
    std::vector<ModeRecord> modes(needed / sizeof(ModeRecord));
    const ULONG written = DrvGetModes(needed, &modes.front().devmode);
    if (written != needed) {
        Fail("DrvGetModes wrote " + std::to_string(written) + " of " + std::to_string(needed) + " bytes");
        return false;
    }
    modes_ = std::move(modes);
    return true;
}

// Without a mode the first one the driver listed is used. That pointer leads into modes_, so it
// holds only until the next QueryModes.
DHPDEV Display::EnablePDEV(DEVMODEW* mode) {
    if (!mode) {
        if (modes_.empty() && !QueryModes()) return nullptr;
        mode = &modes_.front().devmode;
    }
    // Zeroed so that fields the driver does not fill read as 0 and not as values from an earlier
    // device.
    gdiInfo_ = GDIINFO{};
    devInfo_ = DEVINFO{};
    return DrvEnablePDEV(mode, reinterpret_cast<ULONG*>(&gdiInfo_), &devInfo_);
}

HSURF Display::EnableSurface() {
    screenHandle_ = DrvEnableSurface(device_);
    if (!screenHandle_) {
        Fail("DrvEnableSurface returned no surface");
        return nullptr;
    }
    // Brushes that have no target of their own are then realized for the screen's format.
    Subsystem().defaultBrushTarget = FindDeviceSurface(screenHandle_);
    return screenHandle_;
}

void Display::DisableSurface() {
    DrvDisableSurface(device_);
    screenHandle_ = nullptr;
    // Cleared with the surface, so that a brush without a target does not follow a record the
    // driver has given up.
    Subsystem().defaultBrushTarget = nullptr;
}

void Display::DisablePDEV() {
    DrvDisablePDEV(device_);
    device_ = nullptr;
    Subsystem().device = nullptr;
}

// Also covers a direct call that skips Close. The host's state is dropped whenever a library was
// loaded, even if unloading it reports failure, as the entry pointers can no longer be relied on.
bool Display::Unload() {
    const bool wasLoaded = library_.IsLoaded();
    const bool gone = library_.Unload();
    if (!gone) Fail(library_.Error());
    if (wasLoaded) {
        // Read after the driver has gone and before the subsystem is reset, so it shows the
        // surfaces the driver left behind.
        surfacesLeftAtClose_ = LiveDeviceSurfaceCount();
        // The DeviceBitmap objects belong to the caller and may live on. Without a display_ they
        // report themselves dead, and their destructor makes no call.
        for (DeviceBitmap* bitmap : deviceBitmaps_) bitmap->display_ = nullptr;
        deviceBitmaps_.clear();
        ResetSubsystem();
        entries_ = DRVENABLEDATA{};
        device_ = nullptr;
        screenHandle_ = nullptr;
    }
    return gone;
}

SURFOBJ* Display::Screen() const { return screenHandle_ ? FindDeviceSurface(screenHandle_) : nullptr; }

uint8_t* Display::FrameBuffer() const { return kdxplatform::VideoMemoryView(options_.virtualFrameBase); }

// Describes the video memory directly and not through the screen's SURFOBJ, so it shows what
// really lies in the frame buffer. The geometry comes from the panel constants, and the view is
// empty when no memory is found at the base address.
PixelView Display::ScreenPixels() const {
    PixelView view;
    view.scan0 = FrameBuffer();
    if (!view.scan0) return view;
    view.delta = panelStride;
    view.width = panelWidth;
    view.height = panelHeight;
    view.bitsPerPixel = 16;
    return view;
}

// The 565 expansion fits only because ScreenPixels reports 16 bits per pixel.
RgbImage Display::ScreenImage() const { return ImageOf(ScreenPixels(), ExpandRgb565); }

std::unique_ptr<DeviceBitmap> Display::CreateDeviceBitmap(LONG width, LONG height, ULONG format) {
    const HBITMAP handle = DrvCreateDeviceBitmap(SIZEL{width, height}, format);
    // The driver can report failure in two ways, as null or as 0xFFFFFFFF; callers of this method
    // see null for both.
    if (!handle || handle == deviceBitmapFailed) return nullptr;
    SURFOBJ* surface = FindDeviceSurface(reinterpret_cast<HSURF>(handle));
    if (!surface) {
        Fail("DrvCreateDeviceBitmap returned a handle the subsystem never gave out");
        return nullptr;
    }
    // The constructor is private to DeviceBitmap and its friend Display, so std::make_unique could
    // not call it.
    std::unique_ptr<DeviceBitmap> bitmap(new DeviceBitmap(this, handle, surface));
    // The set only observes: the caller owns the object, whose destructor takes it out again
    // through DeleteDeviceBitmap.
    deviceBitmaps_.insert(bitmap.get());
    return bitmap;
}

// Detaches the object before the driver is called, so a second delete, or the destructor after
// Close, does nothing. The erase is also what ends the loop in Close.
void Display::DeleteDeviceBitmap(DeviceBitmap& bitmap) {
    if (bitmap.display_ != this) return;
    deviceBitmaps_.erase(&bitmap);
    bitmap.display_ = nullptr;
    // The record may already be gone when the driver released the handle.
    if (FindDeviceSurface(reinterpret_cast<HSURF>(bitmap.handle_))) DrvDeleteDeviceBitmap(bitmap.surface_->dhsurf);
}

// Argument preparation --------------------------------------------------------

SURFOBJ* Display::Prepare(const SurfaceRef& surface) {
    // A host bitmap gets the current device just before use, since device_ may have changed since
    // it was made. One fixed by SetDevice keeps its own value, and other surfaces are passed as
    // they are.
    Bitmap* bitmap = surface.HostBitmap();
    if (bitmap && bitmap->FollowsDevice()) bitmap->Surface()->dhpdev = device_;
    return surface.Record();
}

// Must be given the final clip, after any narrowing by ClipToTarget, as it is the record returned
// here that the driver enumerates.
CLIPOBJ* Display::Prepare(ClipRegion* clip) {
    if (!clip) return nullptr;
    clip->Restart();
    return clip->Record();
}

// Needs the prepared target, because setting it selects the pvRbrush for that surface's format. A
// null target falls back to the subsystem's default one.
BRUSHOBJ* Display::Prepare(Brush* brush, SURFOBJ* target) {
    if (!brush) return nullptr;
    brush->SetTarget(target);
    return brush->Record();
}

// The subsystem's side of drawing calls -----------------------------------------

namespace {

const char* AreaName(CallRefusal::Reason reason) {
    switch (reason) {
        case CallRefusal::Reason::Source: return "source";
        case CallRefusal::Reason::Mask: return "mask";
        default: return "destination";
    }
}

}  // namespace

// Always returns false, so a check can end with it. The details stay in refusal_, which lets a
// caller tell a refused call from one where the driver itself returned 0. Without a surface the
// size is given as 0 x 0.
bool Display::Refuse(Entry entry, CallRefusal::Reason reason, const Area& area, const SURFOBJ* surface,
                     const std::string& why) {
    refusal_.reason = reason;
    refusal_.area = area;
    refusal_.surfaceSize = surface ? surface->sizlBitmap : SIZEL{0, 0};
    refusal_.message = std::string(EntryName(entry)) + ": " + why;
    Fail(refusal_.message + " (not called)");
    return false;
}

// Only the size of the rectangle is judged. Parts outside the target are no reason to refuse, as
// ClipToTarget deals with them.
bool Display::CheckDestination(Entry entry, const RECTL& rect) {
    if (ExtentFitsInLong(rect)) return true;
    return Refuse(entry, CallRefusal::Reason::Destination, AreaOf(rect), nullptr,
                  "the destination rectangle " + DescribeArea(AreaOf(rect)) + " is too large for 32-bit coordinates");
}

// Source and mask areas must lie wholly inside their surface, since the clip limits only the
// destination. A 100-wide area at x = 600 of a 640-wide source reaches 700 and is refused. A null
// surface passes, leaving that case to the driver.
bool Display::CheckArea(Entry entry, CallRefusal::Reason reason, const SURFOBJ* surface, const Area& area,
                        const std::string& note) {
    if (!surface || Contains(SurfaceArea(*surface), area)) return true;
    const std::string name = AreaName(reason);
    return Refuse(entry, reason, area, surface,
                  "the " + name + " area " + DescribeArea(area) + note + " is not inside the " + name + " surface (" +
                      std::to_string(surface->sizlBitmap.cx) + " x " + std::to_string(surface->sizlBitmap.cy) + ")");
}

// The returned pointer may lead to the region in holder, so the caller must keep holder until the
// driver has returned. When no narrower region is made, the caller's own clip is used, null
// included.
ClipRegion* Display::ClipToTarget(const SURFOBJ* target, const Area& extent, ClipRegion* clip,
                                  std::unique_ptr<ClipRegion>& holder) const {
    if (!options_.clipToSurfaces || !target) return clip;
    holder = SurfaceClipFor(SurfaceArea(*target), extent, clip);
    return holder ? holder.get() : clip;
}

// On success clip may have been replaced by the region in holder; on refusal it is untouched. With
// clipToSurfaces off, or without a target or destination, nothing is checked and the driver
// receives the arguments as given.
bool Display::CheckBlit(Entry entry, const SURFOBJ* target, const SURFOBJ* source, const SURFOBJ* mask,
                        const RECTL* destRect, const Area* sourceArea, const POINTL* maskPoint, ROP4 rop4,
                        ClipRegion*& clip, std::unique_ptr<ClipRegion>& holder) {
    if (!options_.clipToSurfaces || !target || !destRect) return true;
    if (!CheckDestination(entry, *destRect)) return false;
    // A raster operation that ignores the source may come with any source area, so it is not
    // refused for one.
    if (RopUsesSource(rop4) && sourceArea && !CheckArea(entry, CallRefusal::Reason::Source, source, *sourceArea))
        return false;
    if (RopUsesMask(rop4)) {
        const Area maskArea = MaskArea(maskPoint, *destRect, sourceArea, rop4);
        // A stretch reads the mask at the source's size; say so where that
        // is not the destination's.
        const Area dest = AreaOf(*destRect);
        // Only adds a hint to the message: with a 100 x 100 destination and a mask area of 50 x
        // 50, the reader learns why the sizes differ.
        const bool sourceSized = maskPoint && (maskArea.Width() != dest.Width() || maskArea.Height() != dest.Height());
        if (!CheckArea(entry, CallRefusal::Reason::Mask, mask, maskArea,
                       sourceSized ? " (the source's size, at the mask point)" : ""))
            return false;
    }
    clip = ClipToTarget(target, AreaOf(*destRect), clip, holder);
    return true;
}

// Entry points ------------------------------------------------------------------

DHPDEV Display::DrvEnablePDEV(DEVMODEW* mode, ULONG* caps, DEVINFO* info) {
    auto f = EntryOrMissing(Entry::DrvEnablePDEV, &DRVENABLEDATA::DrvEnablePDEV);
    if (!f) return nullptr;
    // Made once and reused, so the driver sees the same HDEV when this Display enables a device
    // again.
    if (!hdev_) hdev_ = reinterpret_cast<HDEV>(NewHandleValue());
    const DHPDEV device = f(mode, nullptr, 0, nullptr, sizeof(GDIINFO), caps, sizeof(DEVINFO), info, hdev_, nullptr,
                            DriverHandle());
    if (!device) {
        Fail("DrvEnablePDEV returned null");
        return nullptr;
    }
    // Stored only on success, so a failed attempt leaves an earlier device in place.
    device_ = device;
    Subsystem().device = device;
    return device;
}

void Display::DrvDisablePDEV(DHPDEV device) {
    if (auto f = EntryOrMissing(Entry::DrvDisablePDEV, &DRVENABLEDATA::DrvDisablePDEV)) f(device);
}

HSURF Display::DrvEnableSurface(DHPDEV device) {
    auto f = EntryOrMissing(Entry::DrvEnableSurface, &DRVENABLEDATA::DrvEnableSurface);
    return f ? f(device) : nullptr;
}

void Display::DrvDisableSurface(DHPDEV device) {
    if (auto f = EntryOrMissing(Entry::DrvDisableSurface, &DRVENABLEDATA::DrvDisableSurface)) f(device);
}

HBITMAP Display::DrvCreateDeviceBitmap(SIZEL size, ULONG format) {
    auto f = EntryOrMissing(Entry::DrvCreateDeviceBitmap, &DRVENABLEDATA::DrvCreateDeviceBitmap);
    return f ? f(device_, size, format) : nullptr;
}

void Display::DrvDeleteDeviceBitmap(DHSURF surface) {
    if (auto f = EntryOrMissing(Entry::DrvDeleteDeviceBitmap, &DRVENABLEDATA::DrvDeleteDeviceBitmap)) f(surface);
}

BOOL Display::DrvRealizeBrush(Brush* brush, SurfaceRef target, SurfaceRef pattern, SurfaceRef mask,
                              Translation* translation, ULONG hatch) {
    auto f = EntryOrMissing(Entry::DrvRealizeBrush, &DRVENABLEDATA::DrvRealizeBrush);
    if (!f) return 0;
    // Prepared in a statement of its own because the brush needs the result; the order in which
    // call arguments are evaluated is not fixed.
    SURFOBJ* t = Prepare(target);
    BRUSHOBJ* b = Prepare(brush, t);
    const BOOL realized = f(b, t, Prepare(pattern), Prepare(mask), RecordOf(translation), hatch);
    // Does for a direct call what Brush::GetRealization does after a failure, so half-filled
    // memory is not found later.
    if (!realized && brush) brush->DropFailedRealization();
    return realized;
}

BOOL Display::DrvStrokePath(SurfaceRef surface, Path* path, ClipRegion* clip, XFORMOBJ* transform, Brush* brush,
                            POINTL* brushOrigin, LineAttributes* attributes, MIX mix) {
    auto f = EntryOrMissing(Entry::DrvStrokePath, &DRVENABLEDATA::DrvStrokePath);
    if (!f) return 0;
    // Cleared at the start of a drawing call, so that refusal_ speaks of this call and not of an
    // earlier one.
    refusal_ = CallRefusal{};
    SURFOBJ* s = Prepare(surface);
    std::unique_ptr<ClipRegion> surfaceClip;
    // Strokes are narrowed but never refused. Without a path there is no extent to work from, and
    // the clip stays as given.
    if (path) clip = ClipToTarget(s, StrokeArea(path->Bounds()), clip, surfaceClip);
    CLIPOBJ* c = Prepare(clip);
    BRUSHOBJ* b = Prepare(brush, s);
    return f(s, RecordOf(path), c, transform, b, brushOrigin, RecordOf(attributes), mix);
}

BOOL Display::DrvFillPath(SurfaceRef surface, Path* path, ClipRegion* clip, Brush* brush, POINTL* brushOrigin,
                          MIX mix, FLONG options) {
    auto f = EntryOrMissing(Entry::DrvFillPath, &DRVENABLEDATA::DrvFillPath);
    if (!f) return 0;
    refusal_ = CallRefusal{};
    SURFOBJ* s = Prepare(surface);
    std::unique_ptr<ClipRegion> surfaceClip;
    // Like the stroke, but with the extent that FillArea derives from the path's bounds.
    if (path) clip = ClipToTarget(s, FillArea(path->Bounds()), clip, surfaceClip);
    CLIPOBJ* c = Prepare(clip);
    BRUSHOBJ* b = Prepare(brush, s);
    return f(s, RecordOf(path), c, b, brushOrigin, mix, options);
}

BOOL Display::DrvPaint(SurfaceRef surface, ClipRegion* clip, Brush* brush, POINTL* brushOrigin, MIX mix) {
    auto f = EntryOrMissing(Entry::DrvPaint, &DRVENABLEDATA::DrvPaint);
    if (!f) return 0;
    refusal_ = CallRefusal{};
    SURFOBJ* s = Prepare(surface);
    // The area painted is the clip's bounding rectangle.
    std::unique_ptr<ClipRegion> surfaceClip;
    // Without a clip there is no area to narrow, so the driver receives null.
    if (clip) clip = ClipToTarget(s, AreaOf(clip->Record()->rclBounds), clip, surfaceClip);
    CLIPOBJ* c = Prepare(clip);
    BRUSHOBJ* b = Prepare(brush, s);
    return f(s, c, b, brushOrigin, mix);
}

BOOL Display::DrvBitBlt(SurfaceRef target, SurfaceRef source, SurfaceRef mask, ClipRegion* clip,
                        Translation* translation, RECTL* destRect, POINTL* sourcePoint, POINTL* maskPoint,
                        Brush* brush, POINTL* brushOrigin, ROP4 rop4) {
    auto f = EntryOrMissing(Entry::DrvBitBlt, &DRVENABLEDATA::DrvBitBlt);
    if (!f) return 0;
    refusal_ = CallRefusal{};
    SURFOBJ* t = Prepare(target);
    SURFOBJ* s = Prepare(source);
    SURFOBJ* m = Prepare(mask);
    // The source area: the destination's size at the source point.
    const Area sourceArea = destRect ? AreaAt(sourcePoint, *destRect) : Area{};
    std::unique_ptr<ClipRegion> surfaceClip;
    // For a destination of (10,20) to (110,70) and the source point (5,5), the source area checked
    // is 100 x 50 at (5,5). The area is passed as null when there is no destination to take a size
    // from.
    if (!CheckBlit(Entry::DrvBitBlt, t, s, m, destRect, destRect ? &sourceArea : nullptr, maskPoint, rop4, clip,
                   surfaceClip))
        return 0;
    CLIPOBJ* c = Prepare(clip);
    BRUSHOBJ* b = Prepare(brush, t);
    return f(t, s, m, c, RecordOf(translation), destRect, sourcePoint, maskPoint, b, brushOrigin, rop4);
}

BOOL Display::DrvCopyBits(SurfaceRef target, SurfaceRef source, ClipRegion* clip, Translation* translation,
                          RECTL* destRect, POINTL* sourcePoint) {
    auto f = EntryOrMissing(Entry::DrvCopyBits, &DRVENABLEDATA::DrvCopyBits);
    if (!f) return 0;
    refusal_ = CallRefusal{};
    SURFOBJ* t = Prepare(target);
    SURFOBJ* s = Prepare(source);
    const Area sourceArea = destRect ? AreaAt(sourcePoint, *destRect) : Area{};
    std::unique_ptr<ClipRegion> surfaceClip;
    // 0xCCCC is the plain source copy as a ROP4: it reads the source and no mask, so the source
    // check runs and the mask check is skipped.
    if (!CheckBlit(Entry::DrvCopyBits, t, s, nullptr, destRect, destRect ? &sourceArea : nullptr, nullptr, 0xCCCC,
                   clip, surfaceClip))
        return 0;
    CLIPOBJ* c = Prepare(clip);
    return f(t, s, c, RecordOf(translation), destRect, sourcePoint);
}

BOOL Display::DrvAnyBlt(SurfaceRef target, SurfaceRef source, SurfaceRef mask, ClipRegion* clip,
                        Translation* translation, POINTL* halftoneOrigin, RECTL* destRect, RECTL* sourceRect,
                        POINTL* maskPoint, Brush* brush, POINTL* brushOrigin, ROP4 rop4, ULONG mode, ULONG flags) {
    auto f = EntryOrMissing(Entry::DrvAnyBlt, &DRVENABLEDATA::DrvAnyBlt);
    if (!f) return 0;
    refusal_ = CallRefusal{};
    SURFOBJ* t = Prepare(target);
    SURFOBJ* s = Prepare(source);
    SURFOBJ* m = Prepare(mask);
    // A stretch has its own source rectangle, so the source is checked at that size and not at the
    // destination's. Without one, the source check is skipped.
    const Area sourceArea = sourceRect ? AreaOf(*sourceRect) : Area{};
    std::unique_ptr<ClipRegion> surfaceClip;
    if (!CheckBlit(Entry::DrvAnyBlt, t, s, m, destRect, sourceRect ? &sourceArea : nullptr, maskPoint, rop4, clip,
                   surfaceClip))
        return 0;
    CLIPOBJ* c = Prepare(clip);
    BRUSHOBJ* b = Prepare(brush, t);
    return f(t, s, m, c, RecordOf(translation), halftoneOrigin, destRect, sourceRect, maskPoint, b, brushOrigin, rop4,
             mode, flags);
}

BOOL Display::DrvTransparentBlt(SurfaceRef target, SurfaceRef source, ClipRegion* clip, Translation* translation,
                                RECTL* destRect, RECTL* sourceRect, ULONG transparentColor) {
    auto f = EntryOrMissing(Entry::DrvTransparentBlt, &DRVENABLEDATA::DrvTransparentBlt);
    if (!f) return 0;
    refusal_ = CallRefusal{};
    SURFOBJ* t = Prepare(target);
    SURFOBJ* s = Prepare(source);
    const Area sourceArea = sourceRect ? AreaOf(*sourceRect) : Area{};
    std::unique_ptr<ClipRegion> surfaceClip;
    // The copy code stands in for the missing ROP4 argument, so the source is checked and no mask
    // is expected; the transparent colour plays no part in the checks.
    if (!CheckBlit(Entry::DrvTransparentBlt, t, s, nullptr, destRect, sourceRect ? &sourceArea : nullptr, nullptr,
                   0xCCCC, clip, surfaceClip))
        return 0;
    CLIPOBJ* c = Prepare(clip);
    return f(t, s, c, RecordOf(translation), destRect, sourceRect, transparentColor);
}

BOOL Display::DrvSetPalette(Palette* palette, FLONG flags, ULONG first, ULONG count) {
    auto f = EntryOrMissing(Entry::DrvSetPalette, &DRVENABLEDATA::DrvSetPalette);
    return f ? f(device_, RecordOf(palette), flags, first, count) : 0;
}

ULONG Display::DrvSetPointerShape(SurfaceRef surface, SurfaceRef mask, SurfaceRef colour, Translation* translation,
                                  LONG hotX, LONG hotY, LONG x, LONG y, RECTL* rect, FLONG flags) {
    auto f = EntryOrMissing(Entry::DrvSetPointerShape, &DRVENABLEDATA::DrvSetPointerShape);
    if (!f) return 0;
    // Pointer calls have no clip and pass no area checks, and refusal_ keeps what the last drawing
    // call left there.
    return f(Prepare(surface), Prepare(mask), Prepare(colour), RecordOf(translation), hotX, hotY, x, y, rect, flags);
}

void Display::DrvMovePointer(SurfaceRef surface, LONG x, LONG y, RECTL* rect) {
    if (auto f = EntryOrMissing(Entry::DrvMovePointer, &DRVENABLEDATA::DrvMovePointer)) f(Prepare(surface), x, y, rect);
}

ULONG Display::DrvGetModes(ULONG byteCount, DEVMODEW* modes) {
    auto f = EntryOrMissing(Entry::DrvGetModes, &DRVENABLEDATA::DrvGetModes);
    // Takes the driver's handle instead of device_, because Open asks for the modes before a
    // device exists.
    return f ? f(DriverHandle(), byteCount, modes) : 0;
}

ULONG Display::DrvRealizeColor(USHORT type, ULONG count, ULONG* entries, ULONG rgb) {
    auto f = EntryOrMissing(Entry::DrvRealizeColor, &DRVENABLEDATA::DrvRealizeColor);
    return f ? f(type, count, entries, rgb) : 0;
}

ULONG* Display::DrvGetMasks() {
    auto f = EntryOrMissing(Entry::DrvGetMasks, &DRVENABLEDATA::DrvGetMasks);
    // The masks stay the driver's memory: the pointer is handed on without a copy.
    return f ? f(device_) : nullptr;
}

ULONG Display::DrvUnrealizeColor(USHORT type, ULONG count, ULONG* entries, ULONG value) {
    auto f = EntryOrMissing(Entry::DrvUnrealizeColor, &DRVENABLEDATA::DrvUnrealizeColor);
    return f ? f(type, count, entries, value) : 0;
}

ULONG Display::DrvContrastControl(ULONG command, ULONG* value) {
    auto f = EntryOrMissing(Entry::DrvContrastControl, &DRVENABLEDATA::DrvContrastControl);
    return f ? f(device_, command, value) : 0;
}

void Display::DrvPowerHandler(BOOL off) {
    if (auto f = EntryOrMissing(Entry::DrvPowerHandler, &DRVENABLEDATA::DrvPowerHandler)) f(device_, off);
}

ULONG Display::DrvEscape(SurfaceRef surface, ULONG code, ULONG inSize, PVOID input, ULONG outSize, PVOID output) {
    auto f = EntryOrMissing(Entry::DrvEscape, &DRVENABLEDATA::DrvEscape);
    return f ? f(device_, Prepare(surface), code, inSize, input, outSize, output) : 0;
}

}  // namespace kdxhost
