/*
 * Implements the functions a driver calls back into and hands them out as one table. Each callback
 * first reports its identity and arguments, widened to integers, to detail::EnterCallback; a true
 * result makes it return at once with its failure value, before any host object is touched.
 * Otherwise the callbacks that receive a record find the host object behind it through Owner and
 * forward to that object, while those that create or delete surfaces and palettes forward to
 * functions in detail. No state is kept here.
 */
#include "host/engine_callbacks.h"

#include "host/brush.h"
#include "host/callback_log.h"
#include "host/clip_region.h"
#include "host/object_registry.h"
#include "host/palette.h"
#include "host/path.h"
#include "host/subsystem.h"
#include "host/translation.h"

namespace kdxhost {

namespace {

// The Arg overloads bring pointers and numbers to the one integer type that EnterCallback's
// argument list holds.
template <typename T>
uintptr_t Arg(T* pointer) {
    return reinterpret_cast<uintptr_t>(pointer);
}
uintptr_t Arg(ULONG value) { return value; }
// Going through ULONG first prevents sign extension: with a 32-bit LONG and a 64-bit uintptr_t, -1
// is passed as 0xFFFFFFFF and not as sixteen F digits.
uintptr_t Arg(LONG value) { return static_cast<uintptr_t>(static_cast<ULONG>(value)); }

// The host object of a record, or null (counted) when the record is unknown.
template <typename T>
T* Owner(const void* record, RecordKind kind) {
    // T and kind are given separately and must name the same sort of object, since nothing in this
    // function ties one to the other.
    T* owner = FindOwner<T>(record, kind);
    if (!owner) detail::NoteUnknownRecord();
    return owner;
}

PVOID BrushAllocRbrush(BRUSHOBJ* brush, ULONG cj) {
    // This exit comes before the owner lookup, so a call made to fail here never adds to the count
    // of unknown records. The other callbacks that take a record keep the same order.
    if (detail::EnterCallback(Callback::BRUSHOBJ_pvAllocRbrush, {Arg(brush), Arg(cj)})) return nullptr;
    Brush* owner = Owner<Brush>(brush, RecordKind::Brush);
    return owner ? owner->Allocate(cj) : nullptr;
}

PVOID BrushGetRbrush(BRUSHOBJ* brush) {
    if (detail::EnterCallback(Callback::BRUSHOBJ_pvGetRbrush, {Arg(brush)})) return nullptr;
    Brush* owner = Owner<Brush>(brush, RecordKind::Brush);
    return owner ? owner->GetRealization() : nullptr;
}

ULONG ClipEnumStart(CLIPOBJ* clip, BOOL all, ULONG type, ULONG direction, ULONG limit) {
    if (detail::EnterCallback(Callback::CLIPOBJ_cEnumStart,
                              {Arg(clip), Arg(static_cast<ULONG>(all)), Arg(type), Arg(direction), Arg(limit)}))
        return 0;
    ClipRegion* owner = Owner<ClipRegion>(clip, RecordKind::Clip);
    // Only direction reaches the region; all, type and limit are reported to EnterCallback and
    // otherwise have no effect. A result of 0 also stands for an unknown clip record.
    return owner ? owner->StartEnumeration(direction) : 0;
}

BOOL ClipEnum(CLIPOBJ* clip, ULONG cj, ULONG* buffer) {
    if (detail::EnterCallback(Callback::CLIPOBJ_bEnum, {Arg(clip), Arg(cj), Arg(buffer)})) return FALSE;
    ClipRegion* owner = Owner<ClipRegion>(clip, RecordKind::Clip);
    if (!owner) return FALSE;
    // The driver's ULONG buffer is filled in as an ENUMRECTS, with cj passed along as its size. On
    // the two FALSE exits above, the buffer is left as the driver supplied it.
    return owner->Enumerate(cj, reinterpret_cast<ENUMRECTS*>(buffer)) ? TRUE : FALSE;
}

ULONG PaletteGetColors(PALOBJ* palette, ULONG start, ULONG count, ULONG* colors) {
    if (detail::EnterCallback(Callback::PALOBJ_cGetColors, {Arg(palette), Arg(start), Arg(count), Arg(colors)}))
        return 0;
    Palette* owner = Owner<Palette>(palette, RecordKind::Palette);
    return owner ? owner->CopyEntries(start, count, colors) : 0;
}

void PathEnumStart(PATHOBJ* path) {
    if (detail::EnterCallback(Callback::PATHOBJ_vEnumStart, {Arg(path)})) return;
    if (Path* owner = Owner<Path>(path, RecordKind::Path)) owner->StartEnumeration();
}

BOOL PathEnum(PATHOBJ* path, PATHDATA* data) {
    if (detail::EnterCallback(Callback::PATHOBJ_bEnum, {Arg(path), Arg(data)})) {
        // Clearing the record keeps a driver that reads it despite the FALSE result from following
        // a stale point pointer: it finds a zero count and null. The unknown-path exit below does
        // the same.
        if (data) *data = PATHDATA{0, 0, nullptr};
        return FALSE;
    }
    Path* owner = Owner<Path>(path, RecordKind::Path);
    if (!owner) {
        if (data) *data = PATHDATA{0, 0, nullptr};
        return FALSE;
    }
    return owner->Enumerate(data) ? TRUE : FALSE;
}

void PathGetBounds(PATHOBJ* path, RECTFX* bounds) {
    if (detail::EnterCallback(Callback::PATHOBJ_vGetBounds, {Arg(path), Arg(bounds)})) return;
    Path* owner = Owner<Path>(path, RecordKind::Path);
    // With no return value to signal failure, an unknown path leaves the driver's rectangle
    // unchanged, as does the early exit above.
    if (owner && bounds) *bounds = owner->Bounds();
}

ULONG XlateGetPalette(XLATEOBJ* xlate, ULONG which, ULONG count, ULONG* entries) {
    if (detail::EnterCallback(Callback::XLATEOBJ_cGetPalette, {Arg(xlate), Arg(which), Arg(count), Arg(entries)}))
        return 0;
    Translation* owner = Owner<Translation>(xlate, RecordKind::Translation);
    return owner ? owner->CopyPalette(which, count, entries) : 0;
}

HSURF CreateDeviceSurface(DHSURF surface, SIZEL size, ULONG format) {
    if (detail::EnterCallback(Callback::EngCreateDeviceSurface,
                              {Arg(surface), Arg(size.cx), Arg(size.cy), Arg(format)}))
        return nullptr;
    // CreateDeviceBitmap below uses the same maker; only the STYPE value and the type of the
    // returned handle differ.
    return detail::CreateDeviceSurface(surface, size, format, STYPE_DEVICE);
}

BOOL DeleteSurface(HSURF surface) {
    if (detail::EnterCallback(Callback::EngDeleteSurface, {Arg(surface)})) return FALSE;
    return detail::DeleteDeviceSurface(surface) ? TRUE : FALSE;
}

HBITMAP CreateDeviceBitmap(DHSURF surface, SIZEL size, ULONG format) {
    if (detail::EnterCallback(Callback::EngCreateDeviceBitmap,
                              {Arg(surface), Arg(size.cx), Arg(size.cy), Arg(format)}))
        return nullptr;
    return reinterpret_cast<HBITMAP>(detail::CreateDeviceSurface(surface, size, format, STYPE_DEVBITMAP));
}

HPALETTE CreatePalette(ULONG mode, ULONG count, ULONG* colors, FLONG red, FLONG green, FLONG blue) {
    if (detail::EnterCallback(Callback::EngCreatePalette,
                              {Arg(mode), Arg(count), Arg(colors), Arg(red), Arg(green), Arg(blue)}))
        return nullptr;
    return detail::CreatePalette(mode, count, colors, red, green, blue);
}

}  // namespace

ENGCALLBACKS EngineCallbacks() {
    // Value-initialisation leaves null in any slot that is not assigned below, so a new callback
    // needs its own assignment here before a driver can reach it.
    ENGCALLBACKS callbacks{};
    callbacks.BRUSHOBJ_pvAllocRbrush = BrushAllocRbrush;
    callbacks.BRUSHOBJ_pvGetRbrush = BrushGetRbrush;
    callbacks.CLIPOBJ_cEnumStart = ClipEnumStart;
    callbacks.CLIPOBJ_bEnum = ClipEnum;
    callbacks.PALOBJ_cGetColors = PaletteGetColors;
    callbacks.PATHOBJ_vEnumStart = PathEnumStart;
    callbacks.PATHOBJ_bEnum = PathEnum;
    callbacks.PATHOBJ_vGetBounds = PathGetBounds;
    callbacks.XLATEOBJ_cGetPalette = XlateGetPalette;
    callbacks.EngCreateDeviceSurface = CreateDeviceSurface;
    callbacks.EngDeleteSurface = DeleteSurface;
    callbacks.EngCreateDeviceBitmap = CreateDeviceBitmap;
    callbacks.EngCreatePalette = CreatePalette;
    return callbacks;
}

}  // namespace kdxhost
