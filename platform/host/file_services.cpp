// CreateFileW, WriteFile, ReadFile, FlushFileBuffers and CloseHandle over
// POSIX files. Supported: GENERIC_WRITE with CREATE_ALWAYS or CREATE_NEW,
// and GENERIC_READ with OPEN_EXISTING; share modes, security attributes,
// flags and templates are accepted and have no effect. Handles are checked:
// a handle that is not an open file is a misuse and fails.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "misuse.h"
#include "platform_control.h"
#include "platform_library.h"
#include "service_calls.h"
#include "wide_path.h"

using namespace kdxplatform::detail;

namespace {

// The address of this object is the handle callers hold. CreateFileW allocates it and CloseHandle
// deletes it.
struct OpenFile {
    int descriptor;
};

// Addresses that currently count as valid handles. The set is allocated once and never deleted, so
// a static destructor can still call these services.
std::set<OpenFile*>& Files() {
    static auto* files = new std::set<OpenFile*>;
    return *files;
}

// Looks the handle up by address before anything dereferences it, so null or INVALID_HANDLE_VALUE
// is refused without touching memory. The last error is already set when this returns null;
// callers only have to return FALSE.
OpenFile* FileOf(HANDLE handle, const char* service) {
    auto* file = static_cast<OpenFile*>(handle);
    if (Files().count(file)) return file;
    ReportMisuse(service, "handle " + PointerText(handle) + " is not an open file");
    SetServiceError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// Pass errno straight from the failed call, before another call can overwrite it. A missing file
// and a missing directory both give ERROR_PATH_NOT_FOUND, because open reports ENOENT for either.
DWORD ErrorOf(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS: return ERROR_ACCESS_DENIED;
        case ENOSPC: return ERROR_DISK_FULL;
        default: return ERROR_WRITE_FAULT;
    }
}

}  // namespace

KDX_PLATFORM_API HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                                    LPSECURITY_ATTRIBUTES /*security*/, DWORD creationDisposition,
                                    DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
    EnterService(Service::CreateFileW);
    const std::string path = NarrowPath(fileName);
    // -1 marks an unsupported request; 0 could not, because O_RDONLY is 0 on common POSIX systems.
    // The comparisons are exact, so GENERIC_READ | GENERIC_WRITE matches none of them and fails.
    int flags = -1;
    if (desiredAccess == GENERIC_WRITE && creationDisposition == CREATE_ALWAYS) flags = O_WRONLY | O_CREAT | O_TRUNC;
    if (desiredAccess == GENERIC_WRITE && creationDisposition == CREATE_NEW) flags = O_WRONLY | O_CREAT | O_EXCL;
    if (desiredAccess == GENERIC_READ && creationDisposition == OPEN_EXISTING) flags = O_RDONLY;
    if (path.empty() || flags < 0) {
        SetServiceError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // O_CLOEXEC keeps the descriptor from leaking into programs the host executes. The mode counts
    // only when a file is created, and the umask reduces it further.
    const int descriptor = open(path.c_str(), flags | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        SetServiceError(ErrorOf(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto* file = new OpenFile{descriptor};
    Files().insert(file);
    return file;
}

KDX_PLATFORM_API BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytes, LPDWORD written,
                                LPOVERLAPPED /*overlapped*/) {
    // Cleared before the early returns, so a failed call never leaves a stale count behind.
    if (written) *written = 0;
    if (EnterService(Service::WriteFile)) {
        SetServiceError(ERROR_DISK_FULL);
        return FALSE;
    }
    OpenFile* file = FileOf(handle, "WriteFile");
    if (!file) return FALSE;
    const auto* data = static_cast<const unsigned char*>(buffer);
    DWORD done = 0;
    // write may take fewer bytes than asked. If the first of 10 bytes' worth of calls takes 6, the
    // next one offers the 4 bytes from data + 6. A request for 0 bytes succeeds without calling
    // write.
    while (done < bytes) {
        const ssize_t n = write(file->descriptor, data + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        // A result of 0 also ends the loop, which might otherwise spin forever. It sets no errno,
        // hence the fixed error code. The caller still learns how many bytes went out.
        if (n <= 0) {
            SetServiceError(n < 0 ? ErrorOf(errno) : ERROR_WRITE_FAULT);
            if (written) *written = done;
            return FALSE;
        }
        done += static_cast<DWORD>(n);
    }
    if (written) *written = done;
    return TRUE;
}

KDX_PLATFORM_API BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED /*overlapped*/) {
    if (read) *read = 0;
    if (EnterService(Service::ReadFile)) {
        SetServiceError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    OpenFile* file = FileOf(handle, "ReadFile");
    if (!file) return FALSE;
    ssize_t n;
    // Unlike WriteFile, this doesn't loop to fill the buffer: a short read succeeds, and end of
    // file is TRUE with a count of 0. The :: is needed because the parameter read hides the
    // function.
    do n = ::read(file->descriptor, buffer, bytes);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetServiceError(ErrorOf(errno));
        return FALSE;
    }
    if (read) *read = static_cast<DWORD>(n);
    return TRUE;
}

KDX_PLATFORM_API BOOL FlushFileBuffers(HANDLE handle) {
    if (EnterService(Service::FlushFileBuffers)) {
        SetServiceError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    OpenFile* file = FileOf(handle, "FlushFileBuffers");
    if (!file) return FALSE;
    // fsync gives EINVAL or EROFS for descriptors that don't support synchronising, such as pipes;
    // that counts as success here.
    if (fsync(file->descriptor) != 0 && errno != EINVAL && errno != EROFS) {
        SetServiceError(ErrorOf(errno));
        return FALSE;
    }
    return TRUE;
}

KDX_PLATFORM_API BOOL CloseHandle(HANDLE handle) {
    EnterService(Service::CloseHandle);
    OpenFile* file = FileOf(handle, "CloseHandle");
    if (!file) return FALSE;
    // The handle stops being valid before close runs, so even a failed close uses it up and a
    // retry is reported as misuse.
    Files().erase(file);
    const int result = close(file->descriptor);
    delete file;
    if (result != 0) {
        SetServiceError(ErrorOf(errno));
        return FALSE;
    }
    return TRUE;
}

namespace kdxplatform {
size_t OpenFileCount() { return Files().size(); }
}  // namespace kdxplatform
