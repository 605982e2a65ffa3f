/*
 * Checks the output folder and the driver library by trying them out: the folder is created if
 * absent, and the library is really loaded and unloaded. Each check stops at its first problem,
 * returning false with the message in `error`; on success `error` is left untouched.
 */
#include "tools/kdx-sim/start_checks.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kdxsim {

namespace {

// RTLD_NOLOAD yields a handle only if the library is already in the process. That handle counts as
// a reference, so it is closed again; otherwise the probe itself would keep the library loaded.
bool Resident(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);
    return true;
}

}  // namespace

bool CheckOutputFolder(const std::string& folder, std::string& error) {
    if (folder.empty()) return true;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (fs::exists(status) && !fs::is_directory(status)) {
        error = "-o: " + folder + " is a file, not a folder";
        return false;
    }
    if (!fs::exists(status)) {
        fs::create_directories(folder, ec);
        if (ec) {
            error = "-o: cannot create the folder " + folder + " (" + ec.message() + ")";
            return false;
        }
    }
    // Creating a file in a directory takes search permission as well as write permission, hence
    // both bits.
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        error = "-o: cannot write into the folder " + folder + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool CheckDriver(const std::string& path, const std::string& origin, std::string& error) {
    const std::string driver = (origin.empty() ? "" : origin + ": ") + "the driver " + path;
    const bool residentBefore = Resident(path);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        error = driver + " cannot be loaded (" + (reason ? reason : "unknown error") + ")";
        return false;
    }
    std::string missing;
    for (const char* name : {"DllMain", "DisplayInit", "DrvEnableDriver"})
        if (!dlsym(handle, name)) missing += missing.empty() ? name : std::string(" ") + name;
    dlclose(handle);
    if (!missing.empty()) {
        error = driver + " does not export " + missing;
        return false;
    }
    // A library that was resident before the check is held by another reference, so its staying
    // loaded proves nothing about unloading.
    if (!residentBefore && Resident(path)) {
        error = driver + " stays in memory once unloaded, so it cannot be started afresh";
        return false;
    }
    return true;
}

}  // namespace kdxsim
