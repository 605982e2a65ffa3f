// Fuzz target: the trace reader on any bytes. Whatever it is given, it must
// return a status without reading outside the buffer, and keep only whole
// calls (each with its result).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "trace/reader/trace_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kdxtrace::Trace trace;
    const kdxtrace::ReadResult read = kdxtrace::ReadTrace(data, size, trace);
    for (const kdxtrace::Call& call : trace.calls) {
        if (!call.hasResult) std::abort();
        (void)kdxtrace::DescribeCall(call);
    }
    if (read.status != kdxtrace::ReadStatus::Complete && read.message.empty()) std::abort();
    return 0;
}
