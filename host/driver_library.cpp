/*
 * Finds, loads and unloads the driver library. Load fills handle_ and the export pointers and runs
 * DllMain; Unload runs DllMain again, closes the handle and clears them. Both consult IsResident,
 * because dlopen and dlclose only count references on a library that other code also holds. One
 * object holds one library at a time, so Unload must come before a second Load.
 */
#include "host/driver_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>

#include <cstdlib>

namespace kdxhost {

namespace {

#ifndef KDX_DRIVER_PATH
#define KDX_DRIVER_PATH "libkdxdisp.so"
#endif
#ifndef KDX_DRIVER_FILE_NAME
#define KDX_DRIVER_FILE_NAME "libkdxdisp.so"
#endif
#ifndef KDX_PLATFORM_FILE_NAME
#define KDX_PLATFORM_FILE_NAME "libkdx_platform.so"
#endif

// The folder of the platform library this process uses, "" when it cannot
// be told. An installed kit keeps the driver in the same folder.
std::string PlatformLibraryFolder() {
    // RTLD_NOLOAD gives a handle only when the library is already in the process, so asking never
    // loads it. The handle still counts as a reference and has to be closed.
    void* handle = dlopen(KDX_PLATFORM_FILE_NAME, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return {};
    char origin[PATH_MAX] = {};
    char folder[PATH_MAX] = {};
    const bool known = dlinfo(handle, RTLD_DI_ORIGIN, origin) == 0 && realpath(origin, folder);
    dlclose(handle);
    return known ? folder : "";
}

bool IsFile(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Names add up over successive calls: with the first two exports absent, `missing` ends as
// "DllMain DisplayInit".
template <typename F>
F Resolve(void* handle, const char* name, std::string& missing) {
    void* symbol = dlsym(handle, name);
    if (!symbol) {
        if (!missing.empty()) missing += ' ';
        missing += name;
    }
    return reinterpret_cast<F>(symbol);
}

}  // namespace

std::string DriverLibrary::BesidePlatformLibrary(const std::string& fileName) {
    const std::string folder = PlatformLibraryFolder();
    if (!folder.empty() && IsFile(folder + "/" + fileName)) return folder + "/" + fileName;
    return {};
}

std::string DriverLibrary::DefaultPath() {
    const char* fromEnvironment = std::getenv("KDX_DRIVER");
    // The variable's value is returned without a file check, so a wrong path shows up only when
    // Load fails.
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    const std::string installed = BesidePlatformLibrary(KDX_DRIVER_FILE_NAME);
    return installed.empty() ? KDX_DRIVER_PATH : installed;
}

bool DriverLibrary::IsResident(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);  // drops the reference RTLD_NOLOAD took
    return true;
}

DriverLibrary::~DriverLibrary() { Unload(); }

bool DriverLibrary::Load(const std::string& path) {
    error_.clear();
    missing_.clear();
    if (handle_) {
        error_ = "a driver is already loaded from " + path_;
        return false;
    }
    if (IsResident(path)) {
        error_ = path + " is already in memory; a new load would share its module state";
        return false;
    }
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = dlerror();
        error_ = "cannot load " + path + ": " + (reason ? reason : "unknown error");
        return false;
    }
    // Set only once dlopen has succeeded, and kept by Unload, which needs it to test residency
    // after the handle is gone.
    path_ = path;
    dllMain_ = Resolve<PFN_DllMain>(handle_, "DllMain", missing_);
    displayInit_ = Resolve<PFN_DisplayInit>(handle_, "DisplayInit", missing_);
    enableDriver_ = Resolve<PFN_DrvEnableDriver>(handle_, "DrvEnableDriver", missing_);
    // error_ is filled here although Load still returns true, so a caller that needs every export
    // must look at Missing().
    if (!missing_.empty()) error_ = path + " does not export " + missing_;
    attachResult_ = dllMain_ ? dllMain_(Module(), DLL_PROCESS_ATTACH, nullptr) : 0;
    return true;
}

bool DriverLibrary::Unload() {
    error_.clear();
    // With no handle the last loaded path decides: after an Unload that left the library resident,
    // a repeated call returns false until it is gone.
    if (!handle_) return path_.empty() || !IsResident(path_);
    // Has to run before dlclose, which may unmap the code dllMain_ points to.
    if (dllMain_) dllMain_(Module(), DLL_PROCESS_DETACH, nullptr);
    const int closed = dlclose(handle_);
    handle_ = nullptr;
    dllMain_ = nullptr;
    displayInit_ = nullptr;
    enableDriver_ = nullptr;
    attachResult_ = 0;
    if (closed != 0) {
        const char* reason = dlerror();
        error_ = "cannot unload " + path_ + ": " + (reason ? reason : "unknown error");
        return false;
    }
    if (IsResident(path_)) {
        error_ = path_ + " stayed in memory after unloading; its module state would carry over";
        return false;
    }
    return true;
}

}  // namespace kdxhost
