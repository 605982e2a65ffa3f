// The in-memory registry: a tree of keys below HKEY_LOCAL_MACHINE, each with
// named values, and the table of open key handles.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform_services.h"

namespace kdxplatform::detail {

struct RegistryValue {
    DWORD type = REG_NONE;
    std::vector<uint8_t> data;
};

struct RegistryKey {
    // Keyed by the case-folded name.
    std::map<std::u16string, std::shared_ptr<RegistryKey>> subkeys;
    std::map<std::u16string, RegistryValue> values;
};

// ASCII case folding, enough for the names the driver uses.
std::u16string FoldCase(std::u16string_view text);

class RegistryStore {
public:
    RegistryStore();

    // The key a handle stands for: the root for HKEY_LOCAL_MACHINE, the
    // opened key for an open handle, null for anything else.
    std::shared_ptr<RegistryKey> KeyOf(HKEY handle) const;
    // The key at path below from, or null when a key on the way is missing.
    std::shared_ptr<RegistryKey> Find(const std::shared_ptr<RegistryKey>& from, std::u16string_view path) const;
    std::shared_ptr<RegistryKey> Find(std::u16string_view path) const { return Find(root_, path); }
    // The key at path below the root, created with every key above it.
    RegistryKey& Create(std::u16string_view path);
    // Removes the key at path (never the root) with everything below it.
    bool Remove(std::u16string_view path);
    void Clear();

    HKEY OpenHandle(std::shared_ptr<RegistryKey> key);
    bool CloseHandle(HKEY handle);  // false when the handle is not open
    size_t OpenHandleCount() const { return handles_.size(); }
    void CloseAllHandles() { handles_.clear(); }

private:
    std::shared_ptr<RegistryKey> root_;
    // Handle values are never reused, so a stale handle is recognised.
    std::map<uintptr_t, std::shared_ptr<RegistryKey>> handles_;
    uintptr_t nextHandle_ = 0x10000;
};

RegistryStore& Registry();

}  // namespace kdxplatform::detail
