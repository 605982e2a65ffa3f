// The driver library as the graphics subsystem loads it: dlopen with
// RTLD_NOW | RTLD_LOCAL, the three exports resolved, DllMain called with
// DLL_PROCESS_ATTACH. Unload calls DllMain with DLL_PROCESS_DETACH and
// dlclose, and checks that the library really left memory, so that the next
// load starts from fresh module state (a library still resident would keep
// its statics: saved callbacks, engine, caches).
//
// Load refuses a library that is already resident for the same reason. A
// missing export is not a load failure: its pointer stays null and Missing()
// names it, so callers can report it.
#pragma once

#include <string>

#include "platform.h"

namespace kdxhost {

class DriverLibrary {
public:
    DriverLibrary() = default;
    ~DriverLibrary();  // unloads
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    // The driver's path: the environment variable KDX_DRIVER when set and not
    // empty; otherwise the libkdxdisp.so beside the platform library in use,
    // where an installed kit has it; otherwise the libkdxdisp.so of the build.
    static std::string DefaultPath();
    // The file `fileName` in the folder of the platform library this process
    // uses, where an installed kit keeps its libraries; "" when there is no
    // such file.
    static std::string BesidePlatformLibrary(const std::string& fileName);

    // True while the file at `path` is loaded in this process (dlopen with
    // RTLD_NOLOAD).
    static bool IsResident(const std::string& path);

    bool Load(const std::string& path = DefaultPath());
    // DllMain(DLL_PROCESS_DETACH), dlclose. True when the library is gone
    // from memory afterwards (also when nothing was loaded).
    bool Unload();
    bool IsLoaded() const { return handle_ != nullptr; }

    const std::string& Path() const { return path_; }
    HINSTANCE Module() const { return static_cast<HINSTANCE>(handle_); }
    // What the last Load or Unload found wrong, empty when nothing.
    const std::string& Error() const { return error_; }
    // The exports that were not found, separated by spaces; empty when none.
    const std::string& Missing() const { return missing_; }

    PFN_DllMain DllMain() const { return dllMain_; }
    PFN_DisplayInit DisplayInit() const { return displayInit_; }
    PFN_DrvEnableDriver DrvEnableDriver() const { return enableDriver_; }
    // DllMain's result on attach (0 when it has no DllMain).
    BOOL AttachResult() const { return attachResult_; }

private:
    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
    std::string missing_;
    PFN_DllMain dllMain_ = nullptr;
    PFN_DisplayInit displayInit_ = nullptr;
    PFN_DrvEnableDriver enableDriver_ = nullptr;
    BOOL attachResult_ = 0;
};

}  // namespace kdxhost
