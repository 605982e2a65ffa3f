// DisableThreadLibraryCalls: the host sends no thread notifications anyway;
// the call is counted and its module remembered so tests can check it.
#include "library_entry.h"
#include "platform_control.h"
#include "platform_services.h"
#include "service_calls.h"

using namespace kdxplatform::detail;

namespace {

constinit HMODULE lastModule = nullptr;

}  // namespace

KDX_PLATFORM_API BOOL DisableThreadLibraryCalls(HMODULE module) {
    const bool fail = EnterService(Service::DisableThreadLibraryCalls);
    lastModule = module;
    return fail ? FALSE : TRUE;
}

namespace kdxplatform {

HMODULE LastThreadLibraryCallsModule() { return lastModule; }

}  // namespace kdxplatform

void kdxplatform::detail::ForgetThreadLibraryCallsModule() { lastModule = nullptr; }
