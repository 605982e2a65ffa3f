// libkdxtrace: a display driver that records. It exports the three functions
// of a display driver; DisplayInit reads from the display's registry key the
// real driver to load and the trace file to write, and DrvEnableDriver hands
// the subsystem a table of recorders, each of which writes its call to the
// trace and then makes it on the real driver.
//
// The real driver is loaded with LoadLibraryW (whose loader runs its
// DllMain) at the first DisplayInit or DrvEnableDriver, and released with
// FreeLibrary when the display is disabled (DrvDisablePDEV, which also
// finishes the trace) or its start-up failed; a later call loads and starts
// it again. The platform lets no library be loaded or freed, and no file be
// written, while a DllMain runs, so this library's own DllMain only closes
// what is still open and frees its memory.
//
// Registry values under the display's key (HKEY_LOCAL_MACHINE\<path given
// to DisplayInit>):
//   "TraceDriver"              REG_SZ     the real driver's file; without it
//                                         the driver beside this library
//   "TraceFile"                REG_SZ     the trace to write; without it the
//                                         calls are only forwarded
//   "TraceScreenHashInterval"  REG_DWORD  a screen hash after every N calls
//                                         (default 16); 0: at the end only
//   "TraceRecordLimit"         REG_DWORD  for tests: the largest record in
//                                         bytes (default and most 256 MiB)
#include <cstring>

#include "platform_library.h"
#include "trace/recorder/recorder_state.h"
#include "trace/trace_format.h"

#define KDX_EXPORT extern "C" __attribute__((visibility("default")))

namespace kdxtrace {

namespace {

RecorderState* state = nullptr;  // set on attach
RecorderState stateStorage;  // constructed at load, like any driver's statics

constexpr WCHAR defaultPath[] = u"Drivers\\Display\\KAVELTA\\CONFIG";
constexpr WCHAR gdiKey[] = u"System\\GDI";
// The real driver's file name, looked for beside this library when no
// "TraceDriver" value names one.
constexpr WCHAR realDriverName[] = u"" KDX_REAL_DRIVER_FILE_NAME;

// A registry value of the key: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND when the
// key or the value does not exist, or the registry's error. `size` is in
// bytes, in and out.
LONG ReadValue(LPCWSTR keyPath, LPCWSTR name, DWORD& type, BYTE* data, DWORD& size) {
    HKEY key = nullptr;
    const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, 0, &key);
    if (opened != ERROR_SUCCESS) return opened;
    const LONG status = RegQueryValueExW(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    return status;
}

// An export as its real type (through the generic function type, which
// converts to any other).
template <typename F>
F ExportOf(HMODULE module, LPCWSTR name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddressW(module, name)));
}

// A REG_SZ value; a value of another type counts as missing.
LONG ReadString(LPCWSTR keyPath, LPCWSTR name, WCHAR* out, size_t capacity) {
    DWORD type = 0, size = static_cast<DWORD>((capacity - 1) * sizeof(WCHAR));
    out[0] = 0;
    const LONG status = ReadValue(keyPath, name, type, reinterpret_cast<BYTE*>(out), size);
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        out[0] = 0;
        return status != ERROR_SUCCESS ? status : ERROR_FILE_NOT_FOUND;
    }
    out[size / sizeof(WCHAR) < capacity ? size / sizeof(WCHAR) : capacity - 1] = 0;
    return out[0] ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// A REG_DWORD value; a value of another type or size counts as missing.
LONG ReadDword(LPCWSTR keyPath, LPCWSTR name, DWORD& value) {
    DWORD type = 0, size = sizeof(value);
    DWORD read = 0;
    const LONG status = ReadValue(keyPath, name, type, reinterpret_cast<BYTE*>(&read), size);
    if (status != ERROR_SUCCESS) return status;
    if (type != REG_DWORD || size != sizeof(read)) return ERROR_FILE_NOT_FOUND;
    value = read;
    return ERROR_SUCCESS;
}

size_t Length(LPCWSTR text) {
    size_t n = 0;
    while (text && text[n]) ++n;
    return n;
}

// The registry values a replay needs to start the display as it started
// here. A value that does not exist is left out; one the registry could not
// read is listed as unread, with the registry's error, so that a replay can
// tell the two apart.
void WriteSetup(LPCWSTR path) {
    RecorderState& r = Recorder();
    TraceWriter& w = r.writer;
    struct Value {
        LPCWSTR key;
        LPCWSTR name;
    };
    const Value values[] = {
        {r.registryPath, u"LCDVirtualFrameBase"},
        {r.registryPath, u"LCDPhysicalFrameBase"},
        {gdiKey, u"ExpensiveAntialias"},
    };
    w.BeginChunk(tagSetup);
    w.U32(path ? 1 : 0);
    w.U32(static_cast<uint32_t>(Length(path)));
    for (size_t i = 0; i < Length(path); ++i) w.U16(path[i]);
    size_t listed = 0;
    DWORD numbers[3] = {r.frameBase, 0, 0};
    LONG statuses[3] = {r.frameBaseStatus, 0, 0};
    for (size_t i = 1; i < 3; ++i) statuses[i] = ReadDword(values[i].key, values[i].name, numbers[i]);
    for (LONG status : statuses) listed += status != ERROR_FILE_NOT_FOUND;
    w.U32(static_cast<uint32_t>(listed));
    for (size_t i = 0; i < 3; ++i) {
        if (statuses[i] == ERROR_FILE_NOT_FOUND) continue;
        w.U32(static_cast<uint32_t>(Length(values[i].key)));
        for (size_t c = 0; c < Length(values[i].key); ++c) w.U16(values[i].key[c]);
        w.U32(static_cast<uint32_t>(Length(values[i].name)));
        for (size_t c = 0; c < Length(values[i].name); ++c) w.U16(values[i].name[c]);
        const bool read = statuses[i] == ERROR_SUCCESS;
        w.U32(read ? REG_DWORD : setupValueUnread);
        w.U32(read ? numbers[i] : static_cast<uint32_t>(statuses[i]));
        if (!read)
            NKDbgPrintfW(u"kdxtrace: cannot read \"%s\" (error %d); the trace says it is unknown\r\n", values[i].name,
                         statuses[i]);
    }
    w.EndChunk();
    // Without the frame base the recorder cannot see the screen.
    if (r.frameBaseStatus != ERROR_SUCCESS && r.frameBaseStatus != ERROR_FILE_NOT_FOUND)
        w.Loss(0, lossScreenHashes, 0);
    w.Flush();
}

// The real driver's file: the "TraceDriver" value, or the driver beside this
// library. False (with a debug message) when there is none.
bool ChooseRealDriver() {
    RecorderState& r = Recorder();
    const LONG status = ReadString(r.registryPath, u"TraceDriver", r.driverPath, 260);
    if (status == ERROR_SUCCESS) return true;
    if (status != ERROR_FILE_NOT_FOUND) {
        NKDbgPrintfW(u"kdxtrace: cannot read \"TraceDriver\" under %s (error %d): there is no driver to record\r\n",
                     r.registryPath, status);
        return false;
    }
    WCHAR own[260];
    const DWORD n = GetModuleFileNameW(r.self, own, 260);
    size_t folder = n && n < 260 ? n : 0;
    while (folder > 0 && own[folder - 1] != u'/' && own[folder - 1] != u'\\') --folder;
    if (folder == 0 || folder + sizeof(realDriverName) / sizeof(WCHAR) > 260) {
        NKDbgPrintfW(u"kdxtrace: no \"TraceDriver\" value under %s, and this library's own folder is unknown (error "
                     u"%u): there is no driver to record\r\n",
                     r.registryPath, GetLastError());
        return false;
    }
    for (size_t i = 0; i < folder; ++i) r.driverPath[i] = own[i];
    for (size_t i = 0; i < sizeof(realDriverName) / sizeof(WCHAR); ++i) r.driverPath[folder + i] = realDriverName[i];
    return true;
}

// LoadLibraryW of the chosen driver and its two exports.
bool LoadRealModule() {
    RecorderState& r = Recorder();
    r.realModule = LoadLibraryW(r.driverPath);
    if (!r.realModule) {
        NKDbgPrintfW(u"kdxtrace: cannot load the driver %s (error %u)\r\n", r.driverPath, GetLastError());
        return false;
    }
    r.realDisplayInit = ExportOf<PFN_DisplayInit>(r.realModule, u"DisplayInit");
    r.realEnableDriver = ExportOf<PFN_DrvEnableDriver>(r.realModule, u"DrvEnableDriver");
    if (!r.realEnableDriver) {
        NKDbgPrintfW(u"kdxtrace: the driver %s does not export DrvEnableDriver\r\n", r.driverPath);
        FreeLibrary(r.realModule);
        r.realModule = nullptr;
        return false;
    }
    return true;
}

void ReleaseRealDriver() {
    RecorderState& r = Recorder();
    if (!r.realModule) return;
    FreeLibrary(r.realModule);
    r.realModule = nullptr;
    r.realDisplayInit = nullptr;
    r.realEnableDriver = nullptr;
    r.real = DRVENABLEDATA{};
}

// The real driver as the subsystem started it so far (not recorded).
void RestartRealDriver() {
    RecorderState& r = Recorder();
    if (r.displayInitCalled && r.realDisplayInit) r.realDisplayInit(r.displayInitHadPath ? r.registryPath : nullptr);
}

// Reads the configuration, loads the real driver and opens the trace, at
// the first call; later, loads the real driver again if it was released.
bool LoadRealDriver(LPCWSTR setupPath) {
    RecorderState& r = Recorder();
    if (r.realModule) return true;
    if (r.loadTried) {
        if (!r.driverPath[0] || !LoadRealModule()) return false;
        RestartRealDriver();
        return true;
    }
    r.loadTried = true;
    if (!ChooseRealDriver() || !LoadRealModule()) return false;
    DWORD interval = 16;
    if (ReadDword(r.registryPath, u"TraceScreenHashInterval", interval) == ERROR_SUCCESS) r.hashInterval = interval;
    DWORD limit = 0;
    if (ReadDword(r.registryPath, u"TraceRecordLimit", limit) == ERROR_SUCCESS) r.writer.SetRecordLimit(limit);
    DWORD base = 0;
    r.frameBaseStatus = ReadDword(r.registryPath, u"LCDVirtualFrameBase", base);
    r.hasFrameBase = r.frameBaseStatus == ERROR_SUCCESS;
    r.frameBase = base;
    WCHAR file[260];
    const LONG fileStatus = ReadString(r.registryPath, u"TraceFile", file, 260);
    if (fileStatus == ERROR_SUCCESS && r.writer.Open(file)) WriteSetup(setupPath);
    else if (fileStatus != ERROR_SUCCESS && fileStatus != ERROR_FILE_NOT_FOUND)
        NKDbgPrintfW(u"kdxtrace: cannot read \"TraceFile\" (error %d); drawing goes on without a trace\r\n", fileStatus);
    return true;
}

// The recorder's own view of the frame buffer, for screen hashes: mapped
// read-only from the address the registry gives, as the display maps it.
void MapFrameBuffer() {
    RecorderState& r = Recorder();
    if (r.frame || !r.hasFrameBase || r.screenSize.cx <= 0 || r.screenSize.cy <= 0) return;
    int32_t bits = 0;
    switch (r.screenFormat) {
        case BMF_8BPP: bits = 8; break;
        case BMF_16BPP: bits = 16; break;
        case BMF_24BPP: bits = 24; break;
        case BMF_32BPP: bits = 32; break;
        default: return;
    }
    const uint64_t bytes = uint64_t(r.screenSize.cx) * uint64_t(r.screenSize.cy) * uint64_t(bits) / 8;
    if (bytes > 64u * 1024 * 1024) return;
    const DWORD span = static_cast<DWORD>((bytes + 0xFFF) & ~uint64_t{0xFFF});
    void* reserved = VirtualAlloc(nullptr, span, MEM_RESERVE, PAGE_NOACCESS);
    if (reserved && !VirtualCopy(reserved, reinterpret_cast<void*>(static_cast<uintptr_t>(r.frameBase)), span,
                                 PAGE_READONLY | PAGE_NOCACHE)) {
        VirtualFree(reserved, 0, MEM_RELEASE);
        reserved = nullptr;
    }
    if (!reserved) {
        NKDbgPrintfW(u"kdxtrace: cannot map the frame buffer; the trace holds no screen hashes\r\n");
        r.writer.Loss(r.calls, lossScreenHashes, 0);
        return;
    }
    r.frame = static_cast<uint8_t*>(reserved);
    r.frameBytes = static_cast<size_t>(bytes);
}

// Callbacks the real driver receives: the subsystem's, three of them watched
// to learn which driver surfaces are the screen and the device bitmaps.
HSURF WatchCreateDeviceSurface(DHSURF surface, SIZEL size, ULONG format) {
    RecorderState& r = Recorder();
    const HSURF handle = r.subsystem.EngCreateDeviceSurface(surface, size, format);
    if (handle) {
        r.screen = surface;
        r.screenSize = size;
        r.screenFormat = format;
        MapFrameBuffer();
    }
    return handle;
}

HBITMAP WatchCreateDeviceBitmap(DHSURF surface, SIZEL size, ULONG format) {
    RecorderState& r = Recorder();
    const HBITMAP handle = r.subsystem.EngCreateDeviceBitmap(surface, size, format);
    if (handle) {
        r.createdSurface = r.nextSurfaceNumber++;
        AddSurface(surface, r.createdSurface);
    }
    return handle;
}

BOOL WatchDeleteSurface(HSURF surface) { return Recorder().subsystem.EngDeleteSurface(surface); }

void ForgetObjects() {
    RecorderState& r = Recorder();
    delete[] r.surfaces;
    r.surfaces = nullptr;
    r.surfaceCount = r.surfaceCapacity = 0;
    delete[] r.brushes;
    r.brushes = nullptr;
    r.brushCount = r.brushCapacity = 0;
}

void UnmapFrameBuffer() {
    RecorderState& r = Recorder();
    if (r.frame) VirtualFree(r.frame, 0, MEM_RELEASE);
    r.frame = nullptr;
}

}  // namespace

RecorderState& Recorder() { return state ? *state : stateStorage; }

bool RealDriverReady() {
    RecorderState& r = Recorder();
    if (r.realModule) return true;
    if (!r.driverEnabled || !LoadRealDriver(nullptr)) return false;
    DRVENABLEDATA real{};
    if (!r.realEnableDriver(r.engineVersion, r.enableSize, &real, &r.forDriver)) {
        NKDbgPrintfW(u"kdxtrace: the driver %s refused to start again\r\n", r.driverPath);
        ReleaseRealDriver();
        return false;
    }
    r.real = real;
    return true;
}

void AfterEnablePDEV(bool enabled) {
    RecorderState& r = Recorder();
    if (enabled) {
        r.deviceEnabled = true;
        if (r.traceEnded && !r.writer.IsWriting())
            NKDbgPrintfW(u"kdxtrace: the display is enabled again after its trace ended; its calls are not recorded\r\n");
        return;
    }
    if (r.deviceEnabled) return;
    r.writer.Flush();
    ReleaseRealDriver();
}

void AfterDisablePDEV() {
    RecorderState& r = Recorder();
    r.deviceEnabled = false;
    if (r.writer.IsWriting()) {
        if (r.lastHashedCall != r.calls || r.calls == 0) WriteScreenHash(r.calls);
        r.writer.BeginChunk(tagEnd);
        r.writer.U32(r.calls);
        r.writer.EndChunk();
        r.writer.Close();
        r.traceEnded = true;
    }
    UnmapFrameBuffer();
    ForgetObjects();
    ReleaseRealDriver();
}

}  // namespace kdxtrace

using namespace kdxtrace;

KDX_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        state = &stateStorage;
        state->self = module;
        std::memcpy(state->registryPath, defaultPath, sizeof(defaultPath));
        DisableThreadLibraryCalls(module);
    } else if (reason == DLL_PROCESS_DETACH && state) {
        // Only what a DllMain may do: a trace still open (the display was
        // never disabled) is closed as it stands, without writing; memory
        // is freed. A real driver still loaded stays loaded: a library may
        // not be freed here.
        state->writer.Abandon();
        UnmapFrameBuffer();
        ForgetObjects();
    }
    return TRUE;
}

KDX_EXPORT BOOL DisplayInit(LPCWSTR path) {
    RecorderState& r = Recorder();
    if (path) {
        size_t n = 0;
        for (; path[n] && n < 255; ++n) r.registryPath[n] = path[n];
        r.registryPath[n] = 0;
    }
    if (!LoadRealDriver(path)) return FALSE;
    r.displayInitCalled = true;
    r.displayInitHadPath = path != nullptr;
    if (!r.realDisplayInit) return TRUE;
    const uint32_t n = BeginCall(entryDisplayInit);
    WriteBytes(path, path ? (Length(path) + 1) * sizeof(WCHAR) : 0);
    EndArguments();
    const BOOL result = r.realDisplayInit(path);
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}

KDX_EXPORT BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* enableData,
                                ENGCALLBACKS* callbacks) {
    RecorderState& r = Recorder();
    // Without DisplayInit the default key names the real driver.
    if (!LoadRealDriver(nullptr)) return FALSE;
    if (callbacks) {
        r.subsystem = *callbacks;
        r.forDriver = *callbacks;
        if (callbacks->EngCreateDeviceSurface) r.forDriver.EngCreateDeviceSurface = &WatchCreateDeviceSurface;
        if (callbacks->EngCreateDeviceBitmap) r.forDriver.EngCreateDeviceBitmap = &WatchCreateDeviceBitmap;
        if (callbacks->EngDeleteSurface) r.forDriver.EngDeleteSurface = &WatchDeleteSurface;
    }
    const uint32_t n = BeginCall(entryDrvEnableDriver);
    WriteU32(engineVersion);
    WriteU32(size);
    EndArguments();
    DRVENABLEDATA real{};
    const BOOL result = r.realEnableDriver(engineVersion, size, &real, callbacks ? &r.forDriver : nullptr);
    if (result && enableData) {
        r.real = real;
        r.driverEnabled = true;
        r.engineVersion = engineVersion;
        r.enableSize = size;
        DRVENABLEDATA recorders{};
        InstallRecorders(recorders, real);
        std::memcpy(enableData, &recorders, size < sizeof(recorders) ? size : sizeof(recorders));
    }
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    // A subsystem that cannot use the driver unloads it: the real driver is
    // released now, as DllMain may not.
    if (!result && !r.driverEnabled) {
        r.writer.Flush();
        ReleaseRealDriver();
    }
    return result;
}
