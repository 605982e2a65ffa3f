// Writes the seed corpus of the call-sequence fuzz target into a directory
// (fuzz/corpus in the source tree): one file per seed input.
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/seed_inputs.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kdx-fuzz-seeds DIRECTORY\n");
        return 2;
    }
    for (const auto& seed : kdxfuzz::SeedInputs()) {
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "kdx-fuzz-seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
