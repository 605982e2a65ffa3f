// The in-memory registry tree and its handle table.
#include "registry_store.h"

namespace kdxplatform::detail {
namespace {

// Calls visit(component) for every non-empty backslash-separated component
// of path, stopping early when visit returns false. Returns false when it
// stopped early.
template <typename Visit>
bool ForEachComponent(std::u16string_view path, Visit visit) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) end = path.size();
        if (end > start && !visit(path.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

// Empties a key that leaves the tree, and everything below it, so that a
// handle still open on any of them sees an empty key.
void Empty(RegistryKey& key) {
    for (auto& [name, subkey] : key.subkeys) Empty(*subkey);
    key.subkeys.clear();
    key.values.clear();
}

}  // namespace

std::u16string FoldCase(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return folded;
}

RegistryStore::RegistryStore() : root_(std::make_shared<RegistryKey>()) {}

std::shared_ptr<RegistryKey> RegistryStore::KeyOf(HKEY handle) const {
    if (handle == HKEY_LOCAL_MACHINE) return root_;
    auto it = handles_.find(reinterpret_cast<uintptr_t>(handle));
    return it == handles_.end() ? nullptr : it->second;
}

std::shared_ptr<RegistryKey> RegistryStore::Find(const std::shared_ptr<RegistryKey>& from,
                                                 std::u16string_view path) const {
    std::shared_ptr<RegistryKey> key = from;
    bool found = ForEachComponent(path, [&](std::u16string_view name) {
        auto it = key->subkeys.find(FoldCase(name));
        if (it == key->subkeys.end()) return false;
        key = it->second;
        return true;
    });
    return found ? key : nullptr;
}

RegistryKey& RegistryStore::Create(std::u16string_view path) {
    RegistryKey* key = root_.get();
    ForEachComponent(path, [&](std::u16string_view name) {
        std::shared_ptr<RegistryKey>& subkey = key->subkeys[FoldCase(name)];
        if (!subkey) subkey = std::make_shared<RegistryKey>();
        key = subkey.get();
        return true;
    });
    return *key;
}

bool RegistryStore::Remove(std::u16string_view path) {
    // Find the parent and the last component.
    std::u16string_view last;
    ForEachComponent(path, [&](std::u16string_view name) {
        last = name;
        return true;
    });
    if (last.empty()) return false;  // the root stays
    std::u16string_view parentPath = path.substr(0, static_cast<size_t>(last.data() - path.data()));
    std::shared_ptr<RegistryKey> parent = Find(parentPath);
    if (!parent) return false;
    auto it = parent->subkeys.find(FoldCase(last));
    if (it == parent->subkeys.end()) return false;
    Empty(*it->second);
    parent->subkeys.erase(it);
    return true;
}

void RegistryStore::Clear() { Empty(*root_); }

HKEY RegistryStore::OpenHandle(std::shared_ptr<RegistryKey> key) {
    uintptr_t value = nextHandle_;
    nextHandle_ += 4;
    handles_.emplace(value, std::move(key));
    return reinterpret_cast<HKEY>(value);
}

bool RegistryStore::CloseHandle(HKEY handle) { return handles_.erase(reinterpret_cast<uintptr_t>(handle)) == 1; }

RegistryStore& Registry() {
    // Never destroyed: services may be called from static destructors.
    static RegistryStore* store = new RegistryStore;
    return *store;
}

}  // namespace kdxplatform::detail
