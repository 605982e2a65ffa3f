/*
 * Loads the driver and connects it to the graphics subsystem in both directions. DisplayInit
 * settles the registry path, which DrvEnableDriver then requires to be non-empty. DrvEnableDriver
 * stores the subsystem's callbacks and hands out the entry points that rely on them.
 */
#include "ddi/library_entry.h"

#include <cstring>

#include "ddi/entry_table.h"
#include "ddi/module_state.h"
#include "raster/color_mask_provider.h"

BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(module);
    return TRUE;
}

BOOL DisplayInit(LPCWSTR path) {
    if (path) {
        // At most registryPathLength - 1 characters, always terminated.
        size_t length = 0;
        while (length < registryPathLength - 1 && path[length] != 0) ++length;
        std::memcpy(registryPath, path, length * sizeof(WCHAR));
        registryPath[length] = 0;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, registryPath, 0, 0, &key) != ERROR_SUCCESS) return FALSE;
    RegCloseKey(key);
    return TRUE;
}

BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* enableData, ENGCALLBACKS* callbacks) {
    // The built-in path is not empty, so this refuses after DisplayInit stored an empty string,
    // not when DisplayInit was never called.
    if (registryPath[0] == 0) return FALSE;
    if (!callbacks) return FALSE;
    // The callbacks are kept even when the version or size is refused below.
    engineCallbacks = *callbacks;
    if (engineVersion != DDI_DRIVER_VERSION) return FALSE;
    if (size != DRVENABLEDATA_SHORT_SIZE && size != DRVENABLEDATA_FULL_SIZE) return FALSE;
    if (!enableData) return FALSE;
    std::memcpy(enableData, &entryPointTable, size);
    // DrvEnablePDEV later reads this result before it reports antialiased text.
    maskQueryRegistered = SetColorMaskProvider(QueryColorMasks);
    return TRUE;
}
