// RegOpenKeyExW, RegQueryValueExW and RegCloseKey over the in-memory
// registry.
#include <cstring>
#include <string_view>

#include "misuse.h"
#include "platform_services.h"
#include "registry_store.h"
#include "service_calls.h"

using namespace kdxplatform::detail;

namespace {

// Null and empty text are treated alike: as a subkey either one names the parent key itself, as a
// value name the default value.
std::u16string_view ViewOf(LPCWSTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

}  // namespace

// options and access are accepted as given; every key can be read.
KDX_PLATFORM_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM /*access*/, HKEY* result) {
    if (EnterService(Service::RegOpenKeyExW)) {
        // An injected failure comes before the argument checks, so result may still be null here.
        if (result) *result = nullptr;
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!result) {
        ReportMisuse("RegOpenKeyExW", "no place for the result");
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    RegistryStore& registry = Registry();
    std::shared_ptr<RegistryKey> parent = registry.KeyOf(key);
    if (!parent) {
        ReportMisuse("RegOpenKeyExW", "parent key " + PointerText(key) + " is not open");
        return ERROR_INVALID_HANDLE;
    }
    // An empty subkey finds the parent again, and the caller gets a second handle to the same key
    // that needs its own RegCloseKey.
    std::shared_ptr<RegistryKey> opened = registry.Find(parent, ViewOf(subKey));
    if (!opened) return ERROR_FILE_NOT_FOUND;
    *result = registry.OpenHandle(std::move(opened));
    return ERROR_SUCCESS;
}

// On a buffer that is too small the needed size goes to *dataSize, the type
// to *type, and the buffer is left untouched.
KDX_PLATFORM_API LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                       LPDWORD dataSize) {
    if (EnterService(Service::RegQueryValueExW)) return ERROR_NOT_ENOUGH_MEMORY;
    std::shared_ptr<RegistryKey> opened = Registry().KeyOf(key);
    if (!opened) {
        ReportMisuse("RegQueryValueExW", "key " + PointerText(key) + " is not open");
        return ERROR_INVALID_HANDLE;
    }
    // Without dataSize the room in the buffer is unknown. The reverse, dataSize without data, is a
    // valid size query.
    if (reserved || (data && !dataSize)) {
        ReportMisuse("RegQueryValueExW", reserved ? "reserved argument is not null" : "data without a size");
        return ERROR_INVALID_PARAMETER;
    }
    auto it = opened->values.find(FoldCase(ViewOf(valueName)));
    if (it == opened->values.end()) return ERROR_FILE_NOT_FOUND;
    const RegistryValue& value = it->second;
    const DWORD size = static_cast<DWORD>(value.data.size());
    if (type) *type = value.type;
    // A caller can ask for the size first, allocate, then call again with a buffer.
    if (!data) {
        if (dataSize) *dataSize = size;
        return ERROR_SUCCESS;
    }
    // *dataSize is both input and output, so the room must be read before the size overwrites it.
    // With room for 4 bytes and an 8-byte value, the caller gets 8 and ERROR_MORE_DATA.
    const DWORD room = *dataSize;
    *dataSize = size;
    if (room < size) return ERROR_MORE_DATA;
    // An empty vector may return a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (size) std::memcpy(data, value.data.data(), size);
    return ERROR_SUCCESS;
}

// Closing HKEY_LOCAL_MACHINE is allowed and does nothing.
KDX_PLATFORM_API LONG RegCloseKey(HKEY key) {
    EnterService(Service::RegCloseKey);
    // The predefined root has no entry in the handle table, so without this check closing it would
    // be reported as misuse.
    if (key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
    // This drops only the handle's share of the key; a key still in the tree keeps its values.
    if (!Registry().CloseHandle(key)) {
        ReportMisuse("RegCloseKey", "key " + PointerText(key) + " is not open");
        return ERROR_INVALID_HANDLE;
    }
    return ERROR_SUCCESS;
}
