// The call log of the engine callbacks: how often each callback was called,
// the arguments of its last call, and failures a test asks for. One log per
// process, as there is one graphics subsystem per process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kdxhost {

// The 13 engine callbacks, by their index in ENGCALLBACKS.
enum class Callback : int {
    BRUSHOBJ_pvAllocRbrush = 0,
    BRUSHOBJ_pvGetRbrush = 1,
    CLIPOBJ_cEnumStart = 2,
    CLIPOBJ_bEnum = 3,
    PALOBJ_cGetColors = 4,
    PATHOBJ_vEnumStart = 5,
    PATHOBJ_bEnum = 6,
    PATHOBJ_vGetBounds = 7,
    XLATEOBJ_cGetPalette = 8,
    EngCreateDeviceSurface = 9,
    EngDeleteSurface = 10,
    EngCreateDeviceBitmap = 11,
    EngCreatePalette = 12,
};
constexpr int callbackCount = 13;

// The callback's platform name, e.g. "CLIPOBJ_cEnumStart".
const char* CallbackName(Callback callback);

// Arguments are recorded as pointer-sized integers, in the callback's order;
// a SIZEL argument counts as two (cx, cy):
//   BRUSHOBJ_pvAllocRbrush   brush, bytes
//   BRUSHOBJ_pvGetRbrush     brush
//   CLIPOBJ_cEnumStart       clip, all, type, direction, limit
//   CLIPOBJ_bEnum            clip, bytes, buffer
//   PALOBJ_cGetColors        palette, start, count, buffer
//   PATHOBJ_vEnumStart       path
//   PATHOBJ_bEnum            path, data
//   PATHOBJ_vGetBounds       path, bounds
//   XLATEOBJ_cGetPalette     xlate, which, count, buffer
//   EngCreateDeviceSurface   dhsurf, cx, cy, format
//   EngDeleteSurface         handle
//   EngCreateDeviceBitmap    dhsurf, cx, cy, format
//   EngCreatePalette         mode, count, colours, red, green, blue
constexpr size_t maxCallbackArguments = 6;

// Calls since the last ResetCallLog.
uint64_t CallCount(Callback callback);

// Argument `index` of the last call (0 when never called or out of range).
uintptr_t LastArgument(Callback callback, size_t index);

// Records the callback could not match to a live host object (a bad or
// stale pointer, or a record of the wrong kind), since the last reset.
uint64_t UnknownRecordCount();

// Clears counts, arguments and the unknown-record count (not the failures).
void ResetCallLog();

// The n-th call of `callback` from now (n counts from 1) fails once: it
// returns null, 0 or FALSE (void callbacks do nothing) without any effect.
void FailCallback(Callback callback, int n);
void ClearCallbackFailures();

namespace detail {
// A call's arguments, in the callback's order; those it does not have are 0.
// A fixed array, so that recording them is one copy of a few words: the
// driver enters a callback for every record of a path it reads.
struct CallArguments {
    uintptr_t values[maxCallbackArguments];
};

// Called on entry of every callback: counts the call, records its arguments
// and reports whether this call is to fail.
bool EnterCallback(Callback callback, const CallArguments& arguments);
void NoteUnknownRecord();
}  // namespace detail

}  // namespace kdxhost
