// Bookkeeping shared by every core service: how often each was called, and
// which of the coming calls the control API has asked to fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kdxplatform::detail {

enum class Service : uint8_t {
    RegOpenKeyExW,
    RegQueryValueExW,
    RegCloseKey,
    VirtualAlloc,
    VirtualCopy,
    VirtualFree,
    LocalAlloc,
    LocalReAlloc,
    LocalFree,
    NKDbgPrintfW,
    DisableThreadLibraryCalls,
    RuntimeHeapAlloc,
    RuntimeHeapFree,
    LoadLibraryW,
    GetProcAddressW,
    FreeLibrary,
    CreateFileW,
    WriteFile,
    ReadFile,
    FlushFileBuffers,
    CloseHandle,
    GetModuleFileNameW,
};

struct ServiceInfo {
    Service service;
    std::string_view name;
    bool canFail;       // the control API may make a call fail
    bool isAllocation;  // counted by FailNthAllocation
};

// One row per service, in the order of the enumeration.
inline constexpr ServiceInfo serviceTable[] = {
    {Service::RegOpenKeyExW, "RegOpenKeyExW", true, false},
    {Service::RegQueryValueExW, "RegQueryValueExW", true, false},
    {Service::RegCloseKey, "RegCloseKey", false, false},
    {Service::VirtualAlloc, "VirtualAlloc", true, false},
    {Service::VirtualCopy, "VirtualCopy", true, false},
    {Service::VirtualFree, "VirtualFree", true, false},
    {Service::LocalAlloc, "LocalAlloc", true, true},
    {Service::LocalReAlloc, "LocalReAlloc", true, true},
    {Service::LocalFree, "LocalFree", false, false},
    {Service::NKDbgPrintfW, "NKDbgPrintfW", false, false},
    {Service::DisableThreadLibraryCalls, "DisableThreadLibraryCalls", true, false},
    {Service::RuntimeHeapAlloc, "RuntimeHeapAlloc", true, true},
    {Service::RuntimeHeapFree, "RuntimeHeapFree", false, false},
    {Service::LoadLibraryW, "LoadLibraryW", true, false},
    {Service::GetProcAddressW, "GetProcAddressW", true, false},
    {Service::FreeLibrary, "FreeLibrary", false, false},
    {Service::CreateFileW, "CreateFileW", false, false},
    {Service::WriteFile, "WriteFile", true, false},
    {Service::ReadFile, "ReadFile", true, false},
    {Service::FlushFileBuffers, "FlushFileBuffers", true, false},
    {Service::CloseHandle, "CloseHandle", false, false},
    {Service::GetModuleFileNameW, "GetModuleFileNameW", true, false},
};
inline constexpr size_t serviceCount = sizeof(serviceTable) / sizeof(serviceTable[0]);

constexpr bool ServiceTableInOrder() {
    for (size_t i = 0; i < serviceCount; ++i)
        if (static_cast<size_t>(serviceTable[i].service) != i) return false;
    return true;
}
static_assert(ServiceTableInOrder(), "serviceTable rows follow the Service enumeration");

// The row for a name; null for a name that is not a service.
const ServiceInfo* FindService(std::string_view name);

// Counts one call of the service and reports whether the control API asked
// for this call to fail. Allocating services also advance the allocation
// countdown; either countdown reaching its call makes the call fail.
bool EnterService(Service service);

void ResetServiceCalls();     // counters to zero
void ClearServiceFailures();  // no pending failures

}  // namespace kdxplatform::detail
