// The control API's view of the registry: setting up keys and values.
#include <cstring>

#include "platform_control.h"
#include "registry_store.h"

namespace kdxplatform {

using namespace detail;

void RegistrySetValue(const std::u16string& keyPath, const std::u16string& name, DWORD type, const void* data,
                      size_t size) {
    // Folding the name makes "Mode" and "MODE" one entry. RegQueryValueExW folds its name the same
    // way, so both sides must keep using FoldCase.
    RegistryValue& value = Registry().Create(keyPath).values[FoldCase(name)];
    value.type = type;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Null data stores an empty value, whatever size says.
    value.data.assign(bytes, bytes + (data ? size : 0));
}

void RegistrySetDword(const std::u16string& keyPath, const std::u16string& name, DWORD value) {
    RegistrySetValue(keyPath, name, REG_DWORD, &value, sizeof value);
}

void RegistrySetString(const std::u16string& keyPath, const std::u16string& name, const std::u16string& value) {
    // The size is in bytes and includes the terminator: "ab" is stored as 3 characters, 6 bytes.
    RegistrySetValue(keyPath, name, REG_SZ, value.c_str(), (value.size() + 1) * sizeof(char16_t));
}

void RegistryCreateKey(const std::u16string& keyPath) { Registry().Create(keyPath); }

bool RegistryRemoveValue(const std::u16string& keyPath, const std::u16string& name) {
    std::shared_ptr<RegistryKey> key = Registry().Find(keyPath);
    // Find creates nothing, so a missing key gives false and leaves the tree as it was.
    return key && key->values.erase(FoldCase(name)) == 1;
}

bool RegistryRemoveKey(const std::u16string& keyPath) { return Registry().Remove(keyPath); }

void RegistryClear() { Registry().Clear(); }

size_t RegistryOpenKeyCount() { return Registry().OpenHandleCount(); }

}  // namespace kdxplatform
