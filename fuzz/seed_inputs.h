// The seed corpus of the call-sequence fuzz target: the calls the example
// scripts make, and one input for each fault the search has found and that
// was mended (so the fuzzer starts next to them and the replay test keeps
// them mended). kdx-fuzz-seeds writes them to fuzz/corpus; the replay test
// checks that the committed files are what this list produces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kdxfuzz {

struct SeedInput {
    std::string name;  // the corpus file name
    std::vector<uint8_t> bytes;
};

std::vector<SeedInput> SeedInputs();

}  // namespace kdxfuzz
