// LoadLibraryW, GetProcAddressW and FreeLibrary over dlopen. As the
// platform's loader does, loading runs the library's DllMain with
// DLL_PROCESS_ATTACH (a FALSE result unloads it again and fails the load),
// and freeing runs it with DLL_PROCESS_DETACH first. Libraries are opened
// with RTLD_NOW | RTLD_LOCAL, like the graphics subsystem opens a driver, so
// two drivers with the same exports do not see each other's symbols.
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <map>

#include "misuse.h"
#include "platform_control.h"
#include "platform_ddi.h"
#include "platform_library.h"
#include "service_calls.h"
#include "wide_path.h"

using namespace kdxplatform::detail;

namespace {

// Loaded modules and how often each was loaded (dlopen counts references
// too; one FreeLibrary undoes one LoadLibraryW). Never destroyed: services
// may be called from static destructors.
std::map<void*, size_t>& Modules() {
    static auto* modules = new std::map<void*, size_t>;
    return *modules;
}

PFN_DllMain EntryOf(void* handle) { return reinterpret_cast<PFN_DllMain>(dlsym(handle, "DllMain")); }

}  // namespace

KDX_PLATFORM_API HINSTANCE LoadLibraryW(LPCWSTR fileName) {
    if (EnterService(Service::LoadLibraryW)) {
        SetServiceError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const std::string path = NarrowPath(fileName);
    if (path.empty()) {
        SetServiceError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetServiceError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    size_t& loads = Modules()[handle];
    if (loads++ == 0) {
        PFN_DllMain entry = EntryOf(handle);
        if (entry && !entry(static_cast<HINSTANCE>(handle), DLL_PROCESS_ATTACH, nullptr)) {
            Modules().erase(handle);
            dlclose(handle);
            SetServiceError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    }
    return static_cast<HINSTANCE>(handle);
}

KDX_PLATFORM_API FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName) {
    if (EnterService(Service::GetProcAddressW)) {
        SetServiceError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (!Modules().count(static_cast<void*>(module))) {
        ReportMisuse("GetProcAddressW", "module " + PointerText(module) + " is not loaded");
        SetServiceError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const std::string name = NarrowPath(procName);
    void* symbol = name.empty() ? nullptr : dlsym(module, name.c_str());
    if (!symbol) {
        SetServiceError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

KDX_PLATFORM_API BOOL FreeLibrary(HMODULE module) {
    EnterService(Service::FreeLibrary);
    auto it = Modules().find(static_cast<void*>(module));
    if (it == Modules().end()) {
        ReportMisuse("FreeLibrary", "module " + PointerText(module) + " is not loaded");
        SetServiceError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (--it->second == 0) {
        Modules().erase(it);
        if (PFN_DllMain entry = EntryOf(module)) entry(module, DLL_PROCESS_DETACH, nullptr);
    }
    dlclose(module);
    return TRUE;
}

KDX_PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    if (EnterService(Service::GetModuleFileNameW) || !fileName || size == 0) {
        SetServiceError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::string path;
    if (module) {
        link_map* map = nullptr;
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) path = map->l_name;
    } else {
        char exe[PATH_MAX];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
        if (n > 0) path.assign(exe, static_cast<size_t>(n));
    }
    char full[PATH_MAX];
    if (path.empty() || !realpath(path.c_str(), full)) {
        SetServiceError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const std::u16string wide = WidePath(full);
    const size_t copied = wide.size() < size ? wide.size() : size - 1;
    wide.copy(fileName, copied);
    fileName[copied] = 0;
    if (copied < wide.size()) {
        SetServiceError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return static_cast<DWORD>(copied);
}

namespace kdxplatform {
size_t LoadedLibraryCount() { return Modules().size(); }
}  // namespace kdxplatform
