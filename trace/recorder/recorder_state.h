// The recording driver's module state: the real driver it forwards to, the
// subsystem's callbacks, the trace being written, and what it knows of the
// objects it has seen (the screen, device bitmaps, brushes). One instance per
// load of the library; entry points are called one at a time.
#pragma once

#include <cstdint>

#include "platform.h"
#include "trace/recorder/trace_writer.h"

namespace kdxtrace {

struct KnownSurface {
    DHSURF dhsurf;
    uint32_t number;  // 1, 2, ... in order of creation
};

struct KnownBrush {
    BRUSHOBJ* brush;
    uint32_t number;
    bool defined;  // a realization recorded its pattern
};

struct RecorderState {
    HINSTANCE self = nullptr;        // this library, as its DllMain was given it
    WCHAR driverPath[260] = {};      // the real driver's file, once chosen
    HINSTANCE realModule = nullptr;  // loaded from DisplayInit or DrvEnableDriver to DrvDisablePDEV
    PFN_DisplayInit realDisplayInit = nullptr;
    PFN_DrvEnableDriver realEnableDriver = nullptr;
    DRVENABLEDATA real{};            // the real driver's table
    ENGCALLBACKS subsystem{};        // the subsystem's callbacks
    ENGCALLBACKS forDriver{};        // what the real driver was given

    TraceWriter writer;
    uint32_t calls = 0;              // calls recorded so far
    uint32_t depth = 0;              // calls in progress
    uint32_t hashInterval = 16;      // screen hash after every N calls; 0: at the end only
    uint32_t lastHashedCall = 0;
    uint32_t flushedCalls = 0;       // calls handed to the file system
    WCHAR registryPath[256] = {};
    bool loadTried = false;
    // What the real driver was started with, to start it again when the
    // subsystem enables the display after it was released.
    bool displayInitCalled = false, displayInitHadPath = false;
    bool driverEnabled = false;
    ULONG engineVersion = 0, enableSize = 0;
    bool deviceEnabled = false;      // a DrvEnablePDEV succeeded and no DrvDisablePDEV followed
    bool traceEnded = false;         // DrvDisablePDEV finished the trace

    // The screen, once the real driver announced it, and the recorder's own
    // read-only mapping of the frame buffer.
    DHSURF screen = nullptr;
    SIZEL screenSize{};
    ULONG screenFormat = 0;
    uint32_t frameBase = 0;          // "LCDVirtualFrameBase"
    bool hasFrameBase = false;
    LONG frameBaseStatus = ERROR_FILE_NOT_FOUND;  // how reading it went
    uint8_t* frame = nullptr;
    size_t frameBytes = 0;

    KnownSurface* surfaces = nullptr;
    size_t surfaceCount = 0, surfaceCapacity = 0;
    uint32_t nextSurfaceNumber = 1;
    uint32_t createdSurface = 0;     // set by EngCreateDeviceBitmap during DrvCreateDeviceBitmap

    KnownBrush* brushes = nullptr;
    size_t brushCount = 0, brushCapacity = 0;
    uint32_t nextBrushNumber = 1;
};

RecorderState& Recorder();

// Argument items (trace_format.h) -----------------------------------------------
void WriteNull();
void WriteU32(uint32_t value);
void WriteRect(const RECTL* rect);
void WritePoint(const POINTL* point);
void WriteSurface(SURFOBJ* surface);
void WriteClip(CLIPOBJ* clip);
void WritePath(PATHOBJ* path);
void WriteLine(const LINEATTRS* attributes);
void WriteBrush(BRUSHOBJ* brush, bool realizing);
void WriteXlate(XLATEOBJ* xlate);
void WriteBytes(const void* data, size_t size);
void WriteWords(const ULONG* words, size_t count);

// A call: BeginCall writes the call's chunk header fields and returns the
// call's number; the items follow; EndArguments writes the chunk. After the
// real call, BeginResult / items / EndResult write its result, then the
// screen hash when a mark is due.
uint32_t BeginCall(uint32_t entry);
void EndArguments();
void BeginResult(uint32_t number, uint32_t value);
void EndResult();

// Surface and brush bookkeeping.
uint32_t SurfaceNumber(DHSURF dhsurf);  // 0 when unknown
void AddSurface(DHSURF dhsurf, uint32_t number);
void RemoveSurface(DHSURF dhsurf);
void MarkBrushDefined(BRUSHOBJ* brush);

// The screen hash now, written as a mark after `call`.
void WriteScreenHash(uint32_t call);

// Fills `table` with the recorders of every entry `real` has.
void InstallRecorders(DRVENABLEDATA& table, const DRVENABLEDATA& real);

// The real driver for the next call: true when it is loaded, loading and
// starting it again (DisplayInit and DrvEnableDriver as the subsystem made
// them, not recorded) when it was released at a DrvDisablePDEV or a failed
// start-up. False, with a debug message, when it cannot be.
bool RealDriverReady();
// The subsystem's DrvEnablePDEV returned (or DrvGetModes, false when it gave
// no mode): on a failure with no device enabled the real driver is released (the subsystem is likely to unload
// this library next, and DllMain may not free libraries), after the whole
// calls are handed to the file.
void AfterEnablePDEV(bool enabled);
// The subsystem's DrvDisablePDEV returned: the trace is finished (the last
// screen hash, the end record, the file forced to storage and closed) and
// the real driver released.
void AfterDisablePDEV();

}  // namespace kdxtrace
