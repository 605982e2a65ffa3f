// The recorders that take the places of the real driver's entry points: each
// writes the call, makes it, and writes its result.
#include <cstring>
#include <new>

#include "trace/recorder/recorder_state.h"
#include "trace/trace_format.h"

namespace kdxtrace {

namespace {

// Gives each recorder the real driver's function table. Every recorder follows one path: it
// returns a failure value if RealDriverReady() is false, opens a record with BeginCall and its
// entry number, writes the arguments, closes them with EndArguments, calls through this table,
// then writes the result and outputs between BeginResult and EndResult. Arguments are closed
// before the driver runs, so they show its input even where it changes a buffer in place. The
// number from BeginCall is kept and handed to BeginResult, which ties the result to its own call.
const DRVENABLEDATA& Real() { return Recorder().real; }

// Turns a pointer or handle into 1 or 0, since its value has no meaning outside this run and only
// whether it was null can be compared later.
uint32_t Flag(const void* p) { return p ? 1 : 0; }

DHPDEV RecEnablePDEV(DEVMODEW* mode, LPWSTR logicalAddress, ULONG patternCount, HSURF* patterns, ULONG capsSize,
                     ULONG* caps, ULONG infoSize, DEVINFO* info, HDEV hdev, LPWSTR deviceName, HANDLE driver) {
    // This test comes before BeginCall, so a call refused here leaves no record and uses no call
    // number.
    if (!RealDriverReady()) return nullptr;
    const uint32_t n = BeginCall(0);
    // The driver's private data, dmDriverExtra bytes, follows the DEVMODEW itself, so both are
    // written as one block. The conditional also keeps a null mode from being read.
    WriteBytes(mode, mode ? sizeof(DEVMODEW) + mode->dmDriverExtra : 0);
    WriteU32(patternCount);
    WriteU32(capsSize);
    WriteU32(infoSize);
    EndArguments();
    const DHPDEV device = Real().DrvEnablePDEV(mode, logicalAddress, patternCount, patterns, capsSize, caps, infoSize,
                                               info, hdev, deviceName, driver);
    BeginResult(n, Flag(device));
    // The caps and the DEVINFO are filled in by the driver, so they belong to the result and are
    // written after the call.
    WriteBytes(caps, caps ? capsSize : 0);
    // The DEVINFO is read only when the caller's buffer holds a whole one; otherwise a null item
    // takes its place, so the result still has the same number of items. The handle is cleared in
    // a copy because the caller needs its own left as the driver set it.
    if (info && infoSize >= sizeof(DEVINFO)) {
        DEVINFO copy = *info;
        copy.hpalDefault = nullptr;  // a handle of this run only
        WriteBytes(&copy, sizeof(copy));
    } else {
        WriteNull();
    }
    EndResult();
    // Runs once the result is closed, and for a failed call too, with false.
    AfterEnablePDEV(device != nullptr);
    return device;
}

void RecDisablePDEV(DHPDEV device) {
    if (!RealDriverReady()) return;
    const uint32_t n = BeginCall(1);
    EndArguments();
    Real().DrvDisablePDEV(device);
    BeginResult(n, 0);
    EndResult();
    AfterDisablePDEV();
}

// The surface handle goes into the trace only as 1 or 0, while the caller gets the real one.
HSURF RecEnableSurface(DHPDEV device) {
    if (!RealDriverReady()) return nullptr;
    const uint32_t n = BeginCall(2);
    EndArguments();
    const HSURF surface = Real().DrvEnableSurface(device);
    BeginResult(n, Flag(surface));
    EndResult();
    return surface;
}

void RecDisableSurface(DHPDEV device) {
    if (!RealDriverReady()) return;
    const uint32_t n = BeginCall(3);
    EndArguments();
    Real().DrvDisableSurface(device);
    BeginResult(n, 0);
    EndResult();
}

// The value returned when the driver is not ready is the same one tested for below as a refusal.
// It is built from a 32-bit constant, so in a 64-bit build the upper half of the handle is zero.
HBITMAP RecCreateDeviceBitmap(DHPDEV device, SIZEL size, ULONG format) {
    if (!RealDriverReady()) return reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(0xFFFFFFFFu));
    const uint32_t n = BeginCall(4);
    WriteU32(static_cast<uint32_t>(size.cx));
    WriteU32(static_cast<uint32_t>(size.cy));
    WriteU32(format);
    EndArguments();
    RecorderState& r = Recorder();
    // Cleared just before the driver runs, so that a number found here afterwards was set during
    // this call and is not left over from an earlier bitmap.
    r.createdSurface = 0;
    const HBITMAP bitmap = Real().DrvCreateDeviceBitmap(device, size, format);
    // The result tells four cases apart: null gives deviceBitmapNone, the 0xFFFFFFFF handle gives
    // deviceBitmapRefused, a bitmap whose surface number was noted gives that number, and a bitmap
    // with none noted gives deviceBitmapRefused - 1.
    uint32_t value = deviceBitmapNone;
    if (bitmap == reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(0xFFFFFFFFu))) value = deviceBitmapRefused;
    else if (bitmap) value = r.createdSurface ? r.createdSurface : deviceBitmapRefused - 1;
    BeginResult(n, value);
    EndResult();
    return bitmap;
}

void RecDeleteDeviceBitmap(DHSURF surface) {
    if (!RealDriverReady()) return;
    const uint32_t n = BeginCall(5);
    // The number has to be looked up before RemoveSurface is called below, so the record can name
    // the surface being deleted.
    WriteU32(SurfaceNumber(surface));
    EndArguments();
    Real().DrvDeleteDeviceBitmap(surface);
    // Called only after the driver has returned, so the surface is not removed while the driver
    // may still be working on it.
    RemoveSurface(surface);
    BeginResult(n, 0);
    EndResult();
}

BOOL RecRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch) {
    if (!RealDriverReady()) return FALSE;
    const uint32_t n = BeginCall(6);
    // This is the one recorder that passes true to WriteBrush; those that merely draw with a brush
    // pass false.
    WriteBrush(brush, true);
    WriteSurface(target);
    WriteSurface(pattern);
    WriteSurface(mask);
    WriteXlate(xlate);
    WriteU32(hatch);
    EndArguments();
    // The mark is set after the arguments are closed but before the driver is called, so it is
    // already in place for anything that happens while the driver realizes the brush.
    MarkBrushDefined(brush);
    const BOOL result = Real().DrvRealizeBrush(brush, target, pattern, mask, xlate, hatch);
    // The driver's BOOL is stored as it came, not reduced to 1 or 0, so an unusual value stays
    // visible in the trace.
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

BOOL RecStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                   POINTL* brushOrigin, LINEATTRS* attributes, MIX mix) {
    if (!RealDriverReady()) return FALSE;
    const uint32_t n = BeginCall(7);
    WriteSurface(surface);
    WritePath(path);
    WriteClip(clip);
    // Only the presence of a transform is recorded; its contents do not reach the trace.
    WriteU32(Flag(transform));
    WriteBrush(brush, false);
    WritePoint(brushOrigin);
    WriteLine(attributes);
    WriteU32(mix);
    EndArguments();
    const BOOL result = Real().DrvStrokePath(surface, path, clip, transform, brush, brushOrigin, attributes, mix);
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

BOOL RecFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix,
                 FLONG options) {
    if (!RealDriverReady()) return FALSE;
    const uint32_t n = BeginCall(8);
    WriteSurface(surface);
    WritePath(path);
    WriteClip(clip);
    WriteBrush(brush, false);
    WritePoint(brushOrigin);
    WriteU32(mix);
    WriteU32(options);
    EndArguments();
    const BOOL result = Real().DrvFillPath(surface, path, clip, brush, brushOrigin, mix, options);
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

BOOL RecPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
    if (!RealDriverReady()) return FALSE;
    const uint32_t n = BeginCall(9);
    WriteSurface(surface);
    WriteClip(clip);
    WriteBrush(brush, false);
    WritePoint(brushOrigin);
    WriteU32(mix);
    EndArguments();
    const BOOL result = Real().DrvPaint(surface, clip, brush, brushOrigin, mix);
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

BOOL RecBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
    if (!RealDriverReady()) return FALSE;
    const uint32_t n = BeginCall(10);
    // Items carry no parameter names here, so their order is what identifies them: it follows the
    // parameter list, and a change to it changes what a reader takes each item for.
    WriteSurface(target);
    WriteSurface(source);
    WriteSurface(mask);
    WriteClip(clip);
    WriteXlate(xlate);
    WriteRect(destRect);
    WritePoint(sourcePoint);
    WritePoint(maskPoint);
    WriteBrush(brush, false);
    WritePoint(brushOrigin);
    WriteU32(rop4);
    EndArguments();
    const BOOL result = Real().DrvBitBlt(target, source, mask, clip, xlate, destRect, sourcePoint, maskPoint, brush,
                                         brushOrigin, rop4);
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

BOOL RecCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                 POINTL* sourcePoint) {
    if (!RealDriverReady()) return FALSE;
    const uint32_t n = BeginCall(11);
    WriteSurface(target);
    WriteSurface(source);
    WriteClip(clip);
    WriteXlate(xlate);
    WriteRect(destRect);
    WritePoint(sourcePoint);
    EndArguments();
    const BOOL result = Real().DrvCopyBits(target, source, clip, xlate, destRect, sourcePoint);
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

BOOL RecAnyBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               POINTL* halftoneOrigin, RECTL* destRect, RECTL* sourceRect, POINTL* maskPoint, BRUSHOBJ* brush,
               POINTL* brushOrigin, ROP4 rop4, ULONG mode, ULONG flags) {
    if (!RealDriverReady()) return FALSE;
    const uint32_t n = BeginCall(12);
    WriteSurface(target);
    WriteSurface(source);
    WriteSurface(mask);
    WriteClip(clip);
    WriteXlate(xlate);
    // This call has three points and two rectangles, which can be told apart only by position:
    // halftone origin, destination, source, mask point, and later the brush origin.
    WritePoint(halftoneOrigin);
    WriteRect(destRect);
    WriteRect(sourceRect);
    WritePoint(maskPoint);
    WriteBrush(brush, false);
    WritePoint(brushOrigin);
    WriteU32(rop4);
    WriteU32(mode);
    WriteU32(flags);
    EndArguments();
    const BOOL result = Real().DrvAnyBlt(target, source, mask, clip, xlate, halftoneOrigin, destRect, sourceRect,
                                         maskPoint, brush, brushOrigin, rop4, mode, flags);
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

BOOL RecTransparentBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                       RECTL* sourceRect, ULONG transparentColor) {
    if (!RealDriverReady()) return FALSE;
    const uint32_t n = BeginCall(13);
    WriteSurface(target);
    WriteSurface(source);
    WriteClip(clip);
    WriteXlate(xlate);
    WriteRect(destRect);
    WriteRect(sourceRect);
    WriteU32(transparentColor);
    EndArguments();
    const BOOL result = Real().DrvTransparentBlt(target, source, clip, xlate, destRect, sourceRect, transparentColor);
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

BOOL RecSetPalette(DHPDEV device, PALOBJ* palette, FLONG flags, ULONG first, ULONG count) {
    if (!RealDriverReady()) return FALSE;
    const uint32_t n = BeginCall(14);
    // The palette's entries up to the last one the call names.
    RecorderState& r = Recorder();
    // The sum is made in 64 bits so that it cannot wrap: first 0xFFFFFFFF with count 2 gives
    // 0x100000001, which is then cut to maxPaletteEntries, where 32 bits would give 1. In a plain
    // case, first 10 and count 20 give a limit of 30, so entries 0 to 29 are fetched.
    const uint64_t wanted = uint64_t{first} + count;
    const ULONG limit = wanted < maxPaletteEntries ? static_cast<ULONG>(wanted) : maxPaletteEntries;
    // Memory is taken only if there is a palette, something to fetch and a writer that is writing.
    // The nothrow form gives null on failure, so no exception leaves a driver entry point.
    ULONG* entries = palette && limit && r.writer.IsWriting() ? new (std::nothrow) ULONG[limit] : nullptr;
    // With the same conditions met, a null here can only mean that the allocation failed. The loss
    // is noted under this call's number and the call still goes on to the driver.
    if (palette && limit && r.writer.IsWriting() && !entries) r.writer.Loss(n, lossPaletteEntries, 0);
    ULONG copied = 0;
    if (entries && r.subsystem.PALOBJ_cGetColors) copied = r.subsystem.PALOBJ_cGetColors(palette, 0, limit, entries);
    // Bounds the count that came back by the size of the buffer, so that the write below cannot
    // read past it.
    if (copied > limit) copied = limit;
    // A palette whose entries could not be fetched is written as an empty list, with &copied
    // serving only as a non-null pointer for a count of 0. This keeps it apart from a null
    // palette, which goes through WriteNull.
    if (palette) WriteWords(entries ? entries : &copied, entries ? copied : 0);
    else WriteNull();
    delete[] entries;
    WriteU32(flags);
    WriteU32(first);
    WriteU32(count);
    EndArguments();
    const BOOL result = Real().DrvSetPalette(device, palette, flags, first, count);
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

ULONG RecSetPointerShape(SURFOBJ* surface, SURFOBJ* mask, SURFOBJ* colour, XLATEOBJ* xlate, LONG hotX, LONG hotY,
                         LONG x, LONG y, RECTL* rect, FLONG flags) {
    if (!RealDriverReady()) return 0;
    const uint32_t n = BeginCall(15);
    WriteSurface(surface);
    WriteSurface(mask);
    WriteSurface(colour);
    WriteXlate(xlate);
    // The hot spot and position are signed; the cast keeps their bits, so -1 is stored as
    // 0xFFFFFFFF and has to be read back as signed.
    WriteU32(static_cast<uint32_t>(hotX));
    WriteU32(static_cast<uint32_t>(hotY));
    WriteU32(static_cast<uint32_t>(x));
    WriteU32(static_cast<uint32_t>(y));
    WriteRect(rect);
    WriteU32(flags);
    EndArguments();
    const ULONG result = Real().DrvSetPointerShape(surface, mask, colour, xlate, hotX, hotY, x, y, rect, flags);
    BeginResult(n, result);
    EndResult();
    return result;
}

void RecMovePointer(SURFOBJ* surface, LONG x, LONG y, RECTL* rect) {
    if (!RealDriverReady()) return;
    const uint32_t n = BeginCall(16);
    WriteSurface(surface);
    WriteU32(static_cast<uint32_t>(x));
    WriteU32(static_cast<uint32_t>(y));
    WriteRect(rect);
    EndArguments();
    Real().DrvMovePointer(surface, x, y, rect);
    BeginResult(n, 0);
    EndResult();
}

ULONG RecGetModes(HANDLE driver, ULONG byteCount, DEVMODEW* modes) {
    if (!RealDriverReady()) return 0;
    const uint32_t n = BeginCall(17);
    WriteU32(byteCount);
    // The buffer is for output, so before the call only its presence is recorded; its contents
    // follow with the result.
    WriteU32(Flag(modes));
    EndArguments();
    const ULONG result = Real().DrvGetModes(driver, byteCount, modes);
    BeginResult(n, result);
    // The driver's returned byte count is capped by the caller's buffer: a result of 440 with a
    // byteCount of 220 writes 220 bytes.
    if (modes) WriteBytes(modes, result < byteCount ? result : byteCount);
    EndResult();
    // No mode before any device: the start-up failed (no engine).
    if (!result) AfterEnablePDEV(false);
    return result;
}

ULONG RecRealizeColor(USHORT type, ULONG count, ULONG* entries, ULONG rgb) {
    if (!RealDriverReady()) return 0;
    const uint32_t n = BeginCall(18);
    WriteU32(type);
    WriteU32(count);
    // The full count is recorded on the line above, while the entries stop at maxPaletteEntries,
    // so the list may be shorter than the count says.
    WriteWords(entries, entries ? (count < maxPaletteEntries ? count : maxPaletteEntries) : 0);
    WriteU32(rgb);
    EndArguments();
    const ULONG result = Real().DrvRealizeColor(type, count, entries, rgb);
    BeginResult(n, result);
    EndResult();
    return result;
}

ULONG* RecGetMasks(DHPDEV device) {
    if (!RealDriverReady()) return nullptr;
    const uint32_t n = BeginCall(19);
    EndArguments();
    ULONG* masks = Real().DrvGetMasks(device);
    BeginResult(n, Flag(masks));
    // The three masks are written by value, since the result itself says only whether a pointer
    // came back.
    WriteWords(masks, 3);
    EndResult();
    return masks;
}

ULONG RecUnrealizeColor(USHORT type, ULONG count, ULONG* entries, ULONG value) {
    if (!RealDriverReady()) return 0;
    const uint32_t n = BeginCall(20);
    WriteU32(type);
    WriteU32(count);
    WriteWords(entries, entries ? (count < maxPaletteEntries ? count : maxPaletteEntries) : 0);
    WriteU32(value);
    EndArguments();
    const ULONG result = Real().DrvUnrealizeColor(type, count, entries, value);
    BeginResult(n, result);
    EndResult();
    return result;
}

ULONG RecContrastControl(DHPDEV device, ULONG command, ULONG* value) {
    if (!RealDriverReady()) return 0;
    const uint32_t n = BeginCall(21);
    WriteU32(command);
    // The value may be both read and set by the driver, so it is written here as input and again
    // after the call as output.
    WriteWords(value, 1);
    EndArguments();
    const ULONG result = Real().DrvContrastControl(device, command, value);
    BeginResult(n, result);
    WriteWords(value, 1);
    EndResult();
    return result;
}

void RecPowerHandler(DHPDEV device, BOOL off) {
    if (!RealDriverReady()) return;
    const uint32_t n = BeginCall(22);
    WriteU32(static_cast<uint32_t>(off));
    EndArguments();
    Real().DrvPowerHandler(device, off);
    BeginResult(n, 0);
    EndResult();
}

BOOL RecEndDoc(SURFOBJ* surface, FLONG flags) {
    if (!RealDriverReady()) return FALSE;
    const uint32_t n = BeginCall(23);
    WriteSurface(surface);
    WriteU32(flags);
    EndArguments();
    const BOOL result = Real().DrvEndDoc(surface, flags);
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

BOOL RecStartDoc(SURFOBJ* surface, LPWSTR name, DWORD jobId) {
    if (!RealDriverReady()) return FALSE;
    const uint32_t n = BeginCall(24);
    WriteSurface(surface);
    // The scan stops at the terminator or after 4096 characters, and one more is then written:
    // "abc" gives length 3 and 4 WCHARs, terminator included. A name longer than 4096 characters
    // is cut to 4097, without a terminator.
    size_t length = 0;
    while (name && length < 4096 && name[length]) ++length;
    WriteBytes(name, (length + 1) * sizeof(WCHAR));
    WriteU32(jobId);
    EndArguments();
    const BOOL result = Real().DrvStartDoc(surface, name, jobId);
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

BOOL RecStartPage(SURFOBJ* surface) {
    if (!RealDriverReady()) return FALSE;
    const uint32_t n = BeginCall(25);
    WriteSurface(surface);
    EndArguments();
    const BOOL result = Real().DrvStartPage(surface);
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

ULONG RecEscape(DHPDEV device, SURFOBJ* surface, ULONG code, ULONG inSize, PVOID input, ULONG outSize, PVOID output) {
    if (!RealDriverReady()) return 0;
    const uint32_t n = BeginCall(26);
    WriteSurface(surface);
    WriteU32(code);
    WriteU32(inSize);
    WriteBytes(input, input ? inSize : 0);
    WriteU32(outSize);
    // The output buffer is recorded before the call as well as after it, so that what the driver
    // changed can be seen. Both times outSize sets the length, not the driver's return value.
    WriteBytes(output, output ? outSize : 0);
    EndArguments();
    const ULONG result = Real().DrvEscape(device, surface, code, inSize, input, outSize, output);
    BeginResult(n, result);
    WriteBytes(output, output ? outSize : 0);
    EndResult();
    return result;
}

// A function the real driver lacks stays null in the caller's table, so the caller sees the same
// set of entries as without the recorder. It is also why recorders can call through Real() without
// a null test, provided the table given here matches that one. The single type F makes the
// compiler reject a recorder whose signature differs from its slot.
template <typename F>
void Install(F& slot, F real, F recorder) {
    slot = real ? recorder : nullptr;
}

}  // namespace

// Fills t with recorders for the functions present in r. The lines stand in the order of the entry
// numbers the recorders give BeginCall, from 0 for DrvEnablePDEV to 26 for DrvEscape; a recorder's
// number must stay as it is for existing traces to keep their meaning.
void InstallRecorders(DRVENABLEDATA& t, const DRVENABLEDATA& r) {
    Install(t.DrvEnablePDEV, r.DrvEnablePDEV, &RecEnablePDEV);
    Install(t.DrvDisablePDEV, r.DrvDisablePDEV, &RecDisablePDEV);
    Install(t.DrvEnableSurface, r.DrvEnableSurface, &RecEnableSurface);
    Install(t.DrvDisableSurface, r.DrvDisableSurface, &RecDisableSurface);
    Install(t.DrvCreateDeviceBitmap, r.DrvCreateDeviceBitmap, &RecCreateDeviceBitmap);
    Install(t.DrvDeleteDeviceBitmap, r.DrvDeleteDeviceBitmap, &RecDeleteDeviceBitmap);
    Install(t.DrvRealizeBrush, r.DrvRealizeBrush, &RecRealizeBrush);
    Install(t.DrvStrokePath, r.DrvStrokePath, &RecStrokePath);
    Install(t.DrvFillPath, r.DrvFillPath, &RecFillPath);
    Install(t.DrvPaint, r.DrvPaint, &RecPaint);
    Install(t.DrvBitBlt, r.DrvBitBlt, &RecBitBlt);
    Install(t.DrvCopyBits, r.DrvCopyBits, &RecCopyBits);
    Install(t.DrvAnyBlt, r.DrvAnyBlt, &RecAnyBlt);
    Install(t.DrvTransparentBlt, r.DrvTransparentBlt, &RecTransparentBlt);
    Install(t.DrvSetPalette, r.DrvSetPalette, &RecSetPalette);
    Install(t.DrvSetPointerShape, r.DrvSetPointerShape, &RecSetPointerShape);
    Install(t.DrvMovePointer, r.DrvMovePointer, &RecMovePointer);
    Install(t.DrvGetModes, r.DrvGetModes, &RecGetModes);
    Install(t.DrvRealizeColor, r.DrvRealizeColor, &RecRealizeColor);
    Install(t.DrvGetMasks, r.DrvGetMasks, &RecGetMasks);
    Install(t.DrvUnrealizeColor, r.DrvUnrealizeColor, &RecUnrealizeColor);
    Install(t.DrvContrastControl, r.DrvContrastControl, &RecContrastControl);
    Install(t.DrvPowerHandler, r.DrvPowerHandler, &RecPowerHandler);
    Install(t.DrvEndDoc, r.DrvEndDoc, &RecEndDoc);
    Install(t.DrvStartDoc, r.DrvStartDoc, &RecStartDoc);
    Install(t.DrvStartPage, r.DrvStartPage, &RecStartPage);
    Install(t.DrvEscape, r.DrvEscape, &RecEscape);
    // This field has no recorder, so the driver's own value is passed on unchanged.
    t.Reserved = r.Reserved;
}

}  // namespace kdxtrace
