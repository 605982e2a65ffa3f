// Runs call-sequence files through every check of the fuzz target, in any
// build (no fuzzer runtime needed): kdx-fuzz-replay FILE... prints each
// problem found and exits with 1 when there was any. KDX_FUZZ_TRACE=1 shows
// the calls made.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/call_runner.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kdx-fuzz-replay FILE...\n");
        return 2;
    }
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "kdx-fuzz-replay: cannot read %s\n", argv[i]);
            return 2;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto problems = kdxfuzz::CheckCallSequence(bytes.data(), bytes.size());
        for (const auto& p : problems) std::printf("%s: %s\n", argv[i], p.c_str());
        failed += problems.empty() ? 0 : 1;
    }
    std::printf("%d of %d inputs with problems\n", failed, argc - 1);
    return failed ? 1 : 0;
}
