// libFuzzer target: decodes its input into a sequence of driver calls (see
// call_format.h), runs it twice through the host (with and without the
// pointer calls) and aborts with a description when any check fails, so
// that libFuzzer saves the input as a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/call_runner.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kdxfuzz::SharedDisplay();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto problems = kdxfuzz::CheckCallSequence(data, size);
    if (problems.empty()) return 0;
    for (const auto& p : problems) std::fprintf(stderr, "kdx fuzz: %s\n", p.c_str());
    std::abort();
}
