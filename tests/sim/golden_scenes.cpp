// The example scripts against their reference images: each examples/*.kdx
// runs through the real driver and every file it writes must equal the one
// under tests/golden/sim/<script>/ (images pixel for pixel, dumps byte for
// byte), and what it prints must equal output.txt there. A differing image
// is written as expected, actual and difference PNGs to the test output
// directory. scripts/update-golden.sh regenerates the references.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/support/image_compare.h"
#include "tools/kdx-sim/demo.h"
#include "tools/kdx-sim/png_loader.h"
#include "tools/kdx-sim/runner.h"
#include "tools/kdx-sim/surface_image.h"

namespace {

namespace fs = std::filesystem;

// Both folders lie in the source tree, so the tests don't depend on the directory they are started
// from.
const fs::path examples = fs::path(KDX_SOURCE_DIR) / "examples";
const fs::path golden = fs::path(KDX_SOURCE_DIR) / "tests" / "golden" / "sim";

// Called when the tests are registered, so a new .kdx file in the folder becomes a test without a
// change here. Directory order is unspecified; sorting keeps the order of the tests stable.
std::vector<std::string> ExampleNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(examples))
        if (entry.path().extension() == ".kdx") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Binary mode keeps line ends as they are, which the byte for byte comparisons need. A file that
// can't be read gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream s;
    s << file.rdbuf();
    return s.str();
}

// A directory that doesn't exist counts as empty, so a script that writes nothing needs no special
// case. Subfolders are listed by name and not entered.
std::set<std::string> FilesIn(const fs::path& directory) {
    std::set<std::string> files;
    if (fs::exists(directory))
        for (const auto& entry : fs::directory_iterator(directory)) files.insert(entry.path().filename().string());
    return files;
}

// What the run printed, without the lines that name where files went.
std::string PrintedOutput(const std::string& printed) {
    std::istringstream lines(printed);
    std::string line, kept;
    // Those lines hold the output path, which differs between machines and would never match a
    // stored reference.
    while (std::getline(lines, line))
        if (line.rfind("kdx-sim: wrote ", 0) != 0) kept += line + "\n";
    return kept;
}

// The parameter is the script's name without its extension; it also names the output and reference
// folders.
class ExampleScript : public testing::TestWithParam<std::string> {};

TEST_P(ExampleScript, WritesItsReferenceFiles) {
    const std::string name = GetParam();
    const fs::path script = examples / (name + ".kdx");
    const fs::path output = fs::path(TestOutputDirectory()) / "sim" / name;
    const fs::path references = golden / name;
    // Files left by an earlier run would otherwise hide one that the script no longer writes.
    fs::remove_all(output);

    kdxsim::RunOptions options;
    options.outputDirectory = output.string();
    std::ostringstream out, err;
    const kdxsim::ExitCode code =
        kdxsim::RunScriptText(script.string(), examples.string(), ReadAll(script), options, out, err);
    ASSERT_EQ(code, kdxsim::ExitCode::Success) << err.str();
    EXPECT_EQ(err.str(), "");

    std::set<std::string> expectedFiles = FilesIn(references);
    // output.txt holds what the run prints, not a file the script writes, so it is left out of the
    // file comparison and checked at the end.
    expectedFiles.erase("output.txt");
    // An example without references that also wrote nothing would otherwise compare two empty sets
    // and pass.
    ASSERT_FALSE(expectedFiles.empty()) << "no reference files in " << references;
    EXPECT_EQ(FilesIn(output), expectedFiles) << "the files the script wrote (" << output
                                              << ") are not those of the references (" << references << ")";
    for (const std::string& file : expectedFiles) {
        SCOPED_TRACE(file);
        const fs::path actualPath = output / file, expectedPath = references / file;
        // Skipping lets the remaining files still be compared, where loading a missing image would
        // end the test.
        if (!fs::exists(actualPath)) continue;  // reported above
        if (fs::path(file).extension() == ".png") {
            kdxsim::RgbaImage expected, actual;
            std::string error;
            ASSERT_TRUE(kdxsim::LoadPng(expectedPath.string(), expected, error)) << error;
            ASSERT_TRUE(kdxsim::LoadPng(actualPath.string(), actual, error)) << error;
            // The label tells the images apart across tests: panel.png of demo becomes
            // "sim.demo.panel".
            EXPECT_TRUE(ImagesEqual(kdxsim::RgbOf(expected), kdxsim::RgbOf(actual),
                                    "sim." + name + "." + fs::path(file).stem().string()));
        } else {
            EXPECT_TRUE(ReadAll(expectedPath) == ReadAll(actualPath))
                << actualPath << " differs from " << expectedPath;
        }
    }
    const fs::path printed = references / "output.txt";
    // Without an output.txt the script must print nothing besides the lines about written files.
    EXPECT_EQ(PrintedOutput(out.str()), fs::exists(printed) ? ReadAll(printed) : "");
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScript, testing::ValuesIn(ExampleNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             // Test names may hold letters, digits and underscores, so hyphens are
                             // replaced. Two scripts that differ just in "-" against "_" would get
                             // the same name, which the test library refuses.
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

TEST(BuiltInDemo, IsTheDemoExample) {
    // Any edit to examples/demo.kdx must reach the built-in text as well, down to the last line
    // break.
    EXPECT_EQ(std::string(kdxsim::DemoScript()), ReadAll(examples / "demo.kdx"));
}

}  // namespace
