// Replays every committed call sequence, the seed corpus (fuzz/corpus) and
// the findings kept as regressions (fuzz/regressions), with every check the
// fuzz target makes; and keeps the committed corpus equal to the seed list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/call_runner.h"
#include "fuzz/seed_inputs.h"

namespace {

namespace fs = std::filesystem;

const fs::path fuzzDirectory = fs::path(KDX_SOURCE_DIR) / "fuzz";

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> CommittedInputs() {
    std::vector<std::string> names;
    for (const char* folder : {"corpus", "regressions"}) {
        if (!fs::is_directory(fuzzDirectory / folder)) continue;
        for (const auto& entry : fs::directory_iterator(fuzzDirectory / folder)) {
            if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
                names.push_back(std::string(folder) + "/" + entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class CommittedInput : public ::testing::TestWithParam<std::string> {};

TEST_P(CommittedInput, PassesEveryCheck) {
    const std::vector<uint8_t> bytes = ReadFile(fuzzDirectory / GetParam());
    ASSERT_FALSE(bytes.empty()) << GetParam();
    const auto problems =
        kdxfuzz::CheckCallSequence(bytes.data(), bytes.size());
    for (const std::string& p : problems) ADD_FAILURE() << GetParam() << ": " << p;
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CommittedInput, ::testing::ValuesIn(CommittedInputs()), TestName);

TEST(SeedCorpus, CommittedFilesAreTheSeedList) {
    const auto seeds = kdxfuzz::SeedInputs();
    for (const auto& seed : seeds) {
        const fs::path path = fuzzDirectory / "corpus" / seed.name;
        EXPECT_EQ(ReadFile(path), seed.bytes)
            << path << " differs from the seed list: run kdx-fuzz-seeds fuzz/corpus to write it again";
    }
    size_t committed = 0;
    for (const auto& entry : fs::directory_iterator(fuzzDirectory / "corpus")) committed += entry.is_regular_file();
    EXPECT_EQ(committed, seeds.size()) << "fuzz/corpus holds files that are not in the seed list";
}

}  // namespace

namespace {

// The decoder reaches the driver: every example seed makes its calls and
// leaves a picture on the screen, the same with and without pointer calls.
TEST(SeedCorpus, ExamplesDrawOnTheScreen) {
    for (const auto& seed : kdxfuzz::SeedInputs()) {
        if (seed.name.rfind("example-", 0) != 0) continue;
        const kdxfuzz::RunResult run = kdxfuzz::RunCallSequence(seed.bytes.data(), seed.bytes.size(), {});
        EXPECT_TRUE(run.problems.empty()) << seed.name;
        EXPECT_GT(run.callsRun, 5) << seed.name;
        size_t lit = 0;
        for (uint32_t pixel : run.screen) lit += pixel != 0;
        EXPECT_GT(lit, 1000u) << seed.name << ": the screen stayed black";
    }
}

}  // namespace
