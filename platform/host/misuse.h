// Reports of calls the services refused because the caller got them wrong.
#pragma once

#include <string>

namespace kdxplatform::detail {

// Records one misuse ("<service>: <what>") and writes it to stderr.
void ReportMisuse(const char* service, const std::string& what);
void ClearMisuse();

// Renders a pointer for a report.
std::string PointerText(const void* p);

}  // namespace kdxplatform::detail
