// libkdxtrace: a display driver that records. It exports the three functions
// of a display driver; DisplayInit reads from the display's registry key the
// real driver to load and the trace file to write, and DrvEnableDriver hands
// the subsystem a table of recorders, each of which writes its call to the
// trace and then makes it on the real driver. The real driver is loaded with
// LoadLibraryW, whose loader runs the real DllMain on attach, and FreeLibrary
// runs it on detach when this library's own DllMain is told to detach.
//
// Registry values under the display's key (HKEY_LOCAL_MACHINE\<path given
// to DisplayInit>):
//   "TraceDriver"              REG_SZ     the real driver's file (required)
//   "TraceFile"                REG_SZ     the trace to write; without it the
//                                         calls are only forwarded
//   "TraceScreenHashInterval"  REG_DWORD  a screen hash after every N calls
//                                         (default 16); 0: at the end only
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

// A registry value of the key; false when missing. `size` is in bytes, in
// and out.
bool ReadValue(LPCWSTR keyPath, LPCWSTR name, DWORD& type, BYTE* data, DWORD& size) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, 0, &key) != ERROR_SUCCESS) return false;
    const LONG status = RegQueryValueExW(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// An export as its real type (through the generic function type, which
// converts to any other).
template <typename F>
F ExportOf(HMODULE module, LPCWSTR name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddressW(module, name)));
}

bool ReadString(LPCWSTR keyPath, LPCWSTR name, WCHAR* out, size_t capacity) {
    DWORD type = 0, size = static_cast<DWORD>((capacity - 1) * sizeof(WCHAR));
    out[0] = 0;
    if (!ReadValue(keyPath, name, type, reinterpret_cast<BYTE*>(out), size) || type != REG_SZ) {
        out[0] = 0;
        return false;
    }
    out[size / sizeof(WCHAR) < capacity ? size / sizeof(WCHAR) : capacity - 1] = 0;
    return out[0] != 0;
}

bool ReadDword(LPCWSTR keyPath, LPCWSTR name, DWORD& value) {
    DWORD type = 0, size = sizeof(value);
    DWORD read = 0;
    if (!ReadValue(keyPath, name, type, reinterpret_cast<BYTE*>(&read), size) || type != REG_DWORD ||
        size != sizeof(read))
        return false;
    value = read;
    return true;
}

size_t Length(LPCWSTR text) {
    size_t n = 0;
    while (text && text[n]) ++n;
    return n;
}

// The registry values a replay needs to start the display as it started here.
void WriteSetup(LPCWSTR path) {
    TraceWriter& w = Recorder().writer;
    struct Value {
        LPCWSTR key;
        LPCWSTR name;
    };
    const Value values[] = {
        {Recorder().registryPath, u"LCDVirtualFrameBase"},
        {Recorder().registryPath, u"LCDPhysicalFrameBase"},
        {gdiKey, u"ExpensiveAntialias"},
    };
    w.BeginChunk(tagSetup);
    w.U32(path ? 1 : 0);
    w.U32(static_cast<uint32_t>(Length(path)));
    for (size_t i = 0; i < Length(path); ++i) w.U16(path[i]);
    size_t present = 0;
    DWORD numbers[3];
    bool found[3];
    for (size_t i = 0; i < 3; ++i) {
        found[i] = ReadDword(values[i].key, values[i].name, numbers[i]);
        present += found[i];
    }
    w.U32(static_cast<uint32_t>(present));
    for (size_t i = 0; i < 3; ++i) {
        if (!found[i]) continue;
        w.U32(static_cast<uint32_t>(Length(values[i].key)));
        for (size_t c = 0; c < Length(values[i].key); ++c) w.U16(values[i].key[c]);
        w.U32(static_cast<uint32_t>(Length(values[i].name)));
        for (size_t c = 0; c < Length(values[i].name); ++c) w.U16(values[i].name[c]);
        w.U32(REG_DWORD);
        w.U32(numbers[i]);
    }
    w.EndChunk();
    w.Flush();
}

// Reads the configuration, loads the real driver and opens the trace; once
// per load of this library.
bool LoadRealDriver(LPCWSTR setupPath) {
    RecorderState& r = Recorder();
    if (r.loadTried) return r.realModule != nullptr;
    r.loadTried = true;
    WCHAR driver[260];
    if (!ReadString(r.registryPath, u"TraceDriver", driver, 260)) {
        NKDbgPrintfW(u"kdxtrace: no \"TraceDriver\" value under %s: there is no driver to record\r\n",
                     r.registryPath);
        return false;
    }
    r.realModule = LoadLibraryW(driver);
    if (!r.realModule) {
        NKDbgPrintfW(u"kdxtrace: cannot load the driver %s (error %u)\r\n", driver, GetLastError());
        return false;
    }
    r.realDisplayInit = ExportOf<PFN_DisplayInit>(r.realModule, u"DisplayInit");
    r.realEnableDriver = ExportOf<PFN_DrvEnableDriver>(r.realModule, u"DrvEnableDriver");
    if (!r.realEnableDriver) {
        NKDbgPrintfW(u"kdxtrace: the driver %s does not export DrvEnableDriver\r\n", driver);
        FreeLibrary(r.realModule);
        r.realModule = nullptr;
        return false;
    }
    DWORD interval = 16;
    if (ReadDword(r.registryPath, u"TraceScreenHashInterval", interval)) r.hashInterval = interval;
    DWORD base = 0;
    r.hasFrameBase = ReadDword(r.registryPath, u"LCDVirtualFrameBase", base);
    r.frameBase = base;
    WCHAR file[260];
    if (ReadString(r.registryPath, u"TraceFile", file, 260) && r.writer.Open(file)) WriteSetup(setupPath);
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
    if (!reserved) return;
    if (!VirtualCopy(reserved, reinterpret_cast<void*>(static_cast<uintptr_t>(r.frameBase)), span,
                     PAGE_READONLY | PAGE_NOCACHE)) {
        VirtualFree(reserved, 0, MEM_RELEASE);
        NKDbgPrintfW(u"kdxtrace: cannot map the frame buffer; the trace holds no screen hashes\r\n");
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

void Finish() {
    RecorderState& r = Recorder();
    if (r.writer.IsWriting()) {
        if (r.lastHashedCall != r.calls || r.calls == 0) WriteScreenHash(r.calls);
        r.writer.BeginChunk(tagEnd);
        r.writer.U32(r.calls);
        r.writer.EndChunk();
        r.writer.Close();
    }
    if (r.frame) VirtualFree(r.frame, 0, MEM_RELEASE);
    r.frame = nullptr;
    if (r.realModule) FreeLibrary(r.realModule);
    r.realModule = nullptr;
    delete[] r.surfaces;
    r.surfaces = nullptr;
    delete[] r.brushes;
    r.brushes = nullptr;
}

}  // namespace

RecorderState& Recorder() { return state ? *state : stateStorage; }

}  // namespace kdxtrace

using namespace kdxtrace;

KDX_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        state = &stateStorage;
        std::memcpy(state->registryPath, defaultPath, sizeof(defaultPath));
        DisableThreadLibraryCalls(module);
    } else if (reason == DLL_PROCESS_DETACH && state) {
        Finish();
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
        DRVENABLEDATA recorders{};
        InstallRecorders(recorders, real);
        std::memcpy(enableData, &recorders, size < sizeof(recorders) ? size : sizeof(recorders));
    }
    BeginResult(n, static_cast<uint32_t>(result));
    EndResult();
    return result;
}
