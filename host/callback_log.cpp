/*
 * Counts the calls of the engine callbacks, keeps the arguments of the latest one and decides when
 * a call has to fail. The callbacks report through EnterCallback, while tests read the results or
 * arm a failure through the public functions; both sides meet in one process-wide state. That
 * state has no lock, so its users must not run at the same time.
 */
#include "host/callback_log.h"

#include <array>

namespace kdxhost {
namespace {

struct CallbackEntry {
    uint64_t count = 0;
    detail::CallArguments arguments{};
    int failAfter = 0;  // calls still to pass before one fails; 0 = no failure pending
};

struct CallLogState {
    std::array<CallbackEntry, callbackCount> entries;
    uint64_t unknownRecords = 0;
};

CallLogState& State() {
    static CallLogState state;
    return state;
}

// Indexed by the enum value, so the order here must follow Callback.
constexpr const char* callbackNames[callbackCount] = {
    "BRUSHOBJ_pvAllocRbrush", "BRUSHOBJ_pvGetRbrush",   "CLIPOBJ_cEnumStart",    "CLIPOBJ_bEnum",
    "PALOBJ_cGetColors",      "PATHOBJ_vEnumStart",     "PATHOBJ_bEnum",         "PATHOBJ_vGetBounds",
    "XLATEOBJ_cGetPalette",   "EngCreateDeviceSurface", "EngDeleteSurface",      "EngCreateDeviceBitmap",
    "EngCreatePalette",
};

bool Valid(Callback callback) {
    const int i = static_cast<int>(callback);
    return i >= 0 && i < callbackCount;
}

}  // namespace

const char* CallbackName(Callback callback) {
    return Valid(callback) ? callbackNames[static_cast<int>(callback)] : "unknown callback";
}

uint64_t CallCount(Callback callback) {
    return Valid(callback) ? State().entries[static_cast<int>(callback)].count : 0;
}

uintptr_t LastArgument(Callback callback, size_t index) {
    if (!Valid(callback) || index >= maxCallbackArguments) return 0;
    return State().entries[static_cast<int>(callback)].arguments.values[index];
}

uint64_t UnknownRecordCount() { return State().unknownRecords; }

void ResetCallLog() {
    // Cleared field by field, since assigning a fresh entry would also drop a pending failure.
    for (CallbackEntry& entry : State().entries) {
        entry.count = 0;
        entry.arguments = detail::CallArguments{};
    }
    State().unknownRecords = 0;
}

void FailCallback(Callback callback, int n) {
    if (!Valid(callback) || n < 1) return;
    State().entries[static_cast<int>(callback)].failAfter = n;
}

void ClearCallbackFailures() {
    for (CallbackEntry& entry : State().entries) entry.failAfter = 0;
}

namespace detail {

bool EnterCallback(Callback callback, const CallArguments& arguments) {
    CallbackEntry& entry = State().entries[static_cast<int>(callback)];
    ++entry.count;
    entry.arguments = arguments;
    // FailCallback with 3 stores 3; the next calls lower it to 2, 1 and 0, and the third returns
    // true. At 0 the countdown is idle and later calls pass.
    if (entry.failAfter > 0 && --entry.failAfter == 0) return true;
    return false;
}

void NoteUnknownRecord() { ++State().unknownRecords; }

}  // namespace detail
}  // namespace kdxhost
