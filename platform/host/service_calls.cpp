// Call counters and failure countdowns of the core services.
#include "service_calls.h"

#include "platform_control.h"

namespace kdxplatform::detail {
namespace {

// Plain arrays, constant-initialised: the driver's static constructors and
// destructors may call services before or after any dynamic initialisation.
constinit uint64_t callCounts[serviceCount] = {};
// Calls still to come before the one that fails; 0 when none is pending.
constinit int failCountdowns[serviceCount] = {};
constinit int allocationCountdown = 0;

// Advances a countdown; true when this call is the one that fails.
bool Tick(int& countdown) {
    if (countdown <= 0) return false;
    return --countdown == 0;
}

}  // namespace

const ServiceInfo* FindService(std::string_view name) {
    for (const ServiceInfo& info : serviceTable)
        if (info.name == name) return &info;
    return nullptr;
}

bool EnterService(Service service) {
    const size_t index = static_cast<size_t>(service);
    ++callCounts[index];
    bool fail = Tick(failCountdowns[index]);
    if (serviceTable[index].isAllocation && Tick(allocationCountdown)) fail = true;
    return fail;
}

void ResetServiceCalls() {
    for (uint64_t& count : callCounts) count = 0;
}

void ClearServiceFailures() {
    for (int& countdown : failCountdowns) countdown = 0;
    allocationCountdown = 0;
}

}  // namespace kdxplatform::detail

namespace kdxplatform {

using namespace detail;

bool FailNthCall(const std::string& service, int n) {
    const ServiceInfo* info = FindService(service);
    if (!info || !info->canFail) return false;
    failCountdowns[static_cast<size_t>(info->service)] = n > 0 ? n : 0;
    return true;
}

void FailNthAllocation(int n) { allocationCountdown = n > 0 ? n : 0; }

void ClearFailures() { ClearServiceFailures(); }

uint64_t CallCount(const std::string& service) {
    const ServiceInfo* info = FindService(service);
    return info ? callCounts[static_cast<size_t>(info->service)] : 0;
}

void ResetCallCounts() { ResetServiceCalls(); }

}  // namespace kdxplatform
