// NKDbgPrintfW: kernel debug output, kept as UTF-8 in a log for tests and
// tools, and echoed to stderr when KDX_DEBUG_ECHO is set.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "debug_format.h"
#include "platform_control.h"
#include "platform_services.h"
#include "service_calls.h"

using namespace kdxplatform::detail;

namespace {

// Never destroyed: services may be called from static destructors.
std::string& Log() {
    static auto* log = new std::string;
    return *log;
}

}  // namespace

KDX_PLATFORM_API void NKDbgPrintfW(LPCWSTR format, ...) {
    EnterService(Service::NKDbgPrintfW);
    va_list args;
    va_start(args, format);
    std::string message = FormatDebugMessage(format, args);
    va_end(args);
    Log() += message;
    if (std::getenv("KDX_DEBUG_ECHO")) std::fputs(message.c_str(), stderr);
}

namespace kdxplatform {

std::string DebugLog() { return Log(); }
void ClearDebugLog() { Log().clear(); }

}  // namespace kdxplatform
