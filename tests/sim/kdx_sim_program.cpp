// The kdx-sim program as a user runs it: the built-in demo without
// arguments, options, scripts from files and the standard input, and the
// exit statuses of its failures.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/image_compare.h"
#include "tools/kdx-sim/png_loader.h"
#include "tools/kdx-sim/surface_image.h"

namespace {

namespace fs = std::filesystem;

// A status of -1 means that no exit status could be taken from the run, so it matches none of the
// statuses the tests expect.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// Reads in binary so that texts are compared byte for byte. A file that cannot be opened gives an
// empty string rather than an error.
std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream s;
    s << file.rdbuf();
    return s.str();
}

// Runs kdx-sim with `arguments` (shell words) in a fresh directory.
ProgramRun KdxSim(const std::string& name, const std::string& arguments, const std::string& input = "") {
    // The directory depends on the name alone: a second call with the same name wipes what the
    // first one left, so each run whose files are looked at later needs a name of its own.
    const fs::path work = fs::path(TestOutputDirectory()) / "sim" / ("program-" + name);
    // Files of an earlier test run would otherwise satisfy the tests that look for a written
    // image, or fail the one that expects none.
    fs::remove_all(work);
    fs::create_directories(work);
    // Written even when the input is empty, since the shell cannot start the program without the
    // file it redirects from. The temporary stream closes at the end of this statement, so the
    // text is on disk before the command runs.
    std::ofstream(work / "input.txt") << input;
    // The arguments stay unquoted for the shell to split, so a case can quote a word with a space
    // itself. After the cd, relative paths in the arguments and the three redirections all refer
    // to the fresh directory.
    const std::string command = "cd '" + work.string() + "' && '" + KDX_SIM_BINARY + "' " + arguments +
                                " < input.txt > out.txt 2> err.txt";
    // The result is a wait status, not the exit code: it has to be unpacked with the macros below.
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadAll(work / "out.txt");
    run.err = ReadAll(work / "err.txt");
    return run;
}

// Has to build the same path as KdxSim does. It creates nothing, so it is of use only after the
// run of that name.
fs::path Work(const std::string& name) { return fs::path(TestOutputDirectory()) / "sim" / ("program-" + name); }

TEST(KdxSimProgram, WithoutArgumentsWritesTheDemoPanelAndSaysWhere) {
    const ProgramRun run = KdxSim("demo", "");
    ASSERT_EQ(run.status, 0) << run.err;
    // The directory is resolved because the program prints the resolved path. Only the directory
    // goes through canonical, which throws on a path that does not exist: a missing panel.png then
    // shows up as a failed load below.
    const fs::path panel = fs::canonical(Work("demo")) / "panel.png";
    EXPECT_EQ(run.out, "kdx-sim: wrote " + panel.string() + " (320 x 240)\n");
    EXPECT_EQ(run.err, "");
    kdxsim::RgbaImage actual, expected;
    std::string error;
    ASSERT_TRUE(kdxsim::LoadPng(panel.string(), actual, error)) << error;
    ASSERT_TRUE(kdxsim::LoadPng(std::string(KDX_SOURCE_DIR) + "/tests/golden/sim/demo/panel.png", expected, error))
        << error;
    EXPECT_TRUE(ImagesEqual(kdxsim::RgbOf(expected), kdxsim::RgbOf(actual), "sim.program-demo-panel"));
}

TEST(KdxSimProgram, HelpDescribesOptionsAndCommands) {
    const ProgramRun run = KdxSim("help", "--help");
    EXPECT_EQ(run.status, 0);
    // rfind from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(run.out.rfind("usage: kdx-sim [OPTIONS] [SCRIPT]\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("--output-dir"), std::string::npos);
    EXPECT_NE(run.out.find("transparentblt TARGET"), std::string::npos);
}

TEST(KdxSimProgram, PrintsItsBuiltInDemo) {
    const ProgramRun run = KdxSim("print-demo", "--print-demo");
    EXPECT_EQ(run.status, 0);
    // The built-in demo and the example file must stay identical to the byte: a change to one has
    // to be made in the other.
    EXPECT_EQ(run.out, ReadAll(std::string(KDX_SOURCE_DIR) + "/examples/demo.kdx"));
}

TEST(KdxSimProgram, RunsAScriptFromTheStandardInputIntoTheOutputDirectory) {
    const ProgramRun run = KdxSim("stdin", "-o out -", "bitmap b 2 2 16bpp fill=#ff0000\nsnapshot b b.png scale=3\n");
    ASSERT_EQ(run.status, 0) << run.err;
    kdxsim::RgbaImage image;
    std::string error;
    ASSERT_TRUE(kdxsim::LoadPng((Work("stdin") / "out" / "b.png").string(), image, error)) << error;
    // 2 pixels at scale 3 make 6.
    EXPECT_EQ(image.width, 6);
    EXPECT_EQ(image.height, 6);
    // The last pixel comes from bitmap pixel (1, 1), as 5 / 3 = 1, and shows that the scaled image
    // is filled to its corner with opaque red.
    EXPECT_EQ(image.At(5, 5), 0xFFFF0000u);
}

TEST(KdxSimProgram, CheckReadsTheScriptAndDoesNothingElse) {
    const ProgramRun good = KdxSim("check-good", "--check -", "snapshot screen panel.png\n");
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, "");
    // Without -o the snapshot would land in the working directory, so this is where a written file
    // would show.
    EXPECT_FALSE(fs::exists(Work("check-good") / "panel.png"));
    const ProgramRun bad = KdxSim("check-bad", "--check -", "snapshot screen\n");
    EXPECT_EQ(bad.status, 3);
    // "snapshot screen" has 15 characters, so column 16 is the place just past its end.
    EXPECT_EQ(bad.err, "<stdin>:1:16: error: snapshot: expected a PNG file to write, found the end of the line\n");
}

// --check finds a blit whose source area lies outside a bitmap of the
// script without drawing anything.
TEST(KdxSimProgram, CheckFindsAreasThatCannotBeDrawn) {
    const ProgramRun run =
        KdxSim("check-area", "--check -", "bitmap src 8 8 16bpp\nbitblt screen 0 0 8 8 source=src at=0,134217728\n");
    EXPECT_EQ(run.status, 3);
    // Column 37 is the value after "at=", and the far corner is the source point plus the 8 x 8
    // size of the target: 134217728 + 8 = 134217736.
    EXPECT_EQ(run.err,
              "<stdin>:2:37: error: bitblt: expected a source area inside src (8 x 8), found (0, 134217728) to (8, "
              "134217736)\n");
    EXPECT_EQ(run.out, "");
}

// A snapshot into folders that do not exist yet creates them (under the
// output directory).
TEST(KdxSimProgram, SnapshotCreatesTheFoldersOfItsFile) {
    const ProgramRun run = KdxSim("snapshot-folders", "-o out -", "snapshot screen a/b/panel.png\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // Three folders have to be made for this: out, then a and b inside it.
    EXPECT_TRUE(fs::is_regular_file(Work("snapshot-folders") / "out" / "a" / "b" / "panel.png"));
}

// The name also names the directory of the run, and the arguments go to the shell as they stand,
// inner quotes included.
struct BadCall {
    const char* name;
    const char* arguments;
    int status;
    const char* err;
};

TEST(KdxSimProgram, BadCommandLinesAndMissingScriptsHaveTheirStatus) {
    // Status 2 stands for a bad command line, 4 for a driver that cannot be used and 5 for a file,
    // folder or font. The cases with "-o input.txt" rely on the input file KdxSim writes into the
    // working directory.
    const BadCall cases[] = {
        {"unknown-option", "--bogus", 2,
         "kdx-sim: unknown option --bogus\nusage: kdx-sim [OPTIONS] [SCRIPT] (kdx-sim --help tells more)\n"},
        {"missing-value", "-o", 2, "kdx-sim: -o needs a value\nusage: kdx-sim [OPTIONS] [SCRIPT] (kdx-sim --help tells more)\n"},
        {"two-scripts", "a.kdx b.kdx", 2,
         "kdx-sim: one script at a time (found a.kdx and b.kdx)\nusage: kdx-sim [OPTIONS] [SCRIPT] (kdx-sim --help tells more)\n"},
        {"missing-script", "missing.kdx", 5, "kdx-sim: cannot read missing.kdx: no such file\n"},
        {"directory-script", ".", 5, "kdx-sim: cannot read .: it is a directory\n"},
        {"directory-script-checked", "--check .", 5, "kdx-sim: cannot read .: it is a directory\n"},
        // A font the option names but fontconfig does not have is the
        // option's error, not the error of the script's first text line.
        {"misspelt-font-option", "--font \"Zzz Nope\" -", 5,
         "kdx-sim: --font: no font of the family \"Zzz Nope\" is installed (fontconfig found \"DejaVu Sans\" "
         "instead; fc-list lists the installed fonts)\n"},
        // The driver and the output folder are checked before the first
        // line runs, and reported as what they are.
        {"missing-driver", "--driver=/no/such/driver.so -", 4,
         "kdx-sim: --driver: the driver /no/such/driver.so cannot be loaded (/no/such/driver.so: cannot open shared "
         "object file: No such file or directory)\n"},
        {"driver-without-exports", "--driver libm.so.6 -", 4,
         "kdx-sim: --driver: the driver libm.so.6 does not export DllMain DisplayInit DrvEnableDriver\n"},
        {"output-folder-is-a-file", "-o input.txt -", 5, "kdx-sim: -o: input.txt is a file, not a folder\n"},
        {"output-folder-cannot-be-made", "-o input.txt/out -", 5,
         "kdx-sim: -o: cannot create the folder input.txt/out (Not a directory)\n"},
    };
    for (const BadCall& c : cases) {
        // The script starts with a print, so a single line run before the refusal would leave
        // "first" in the output. Its text line is there for the font case.
        const ProgramRun run = KdxSim(c.name, c.arguments, "print \"first\"\nbitmap b 1 1 1bpp\ntext b 0 0 \"x\"\n");
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(run.out, "") << c.name << ": nothing runs";
    }
}

// The driver KDX_DRIVER names is checked as --driver is; a script whose
// lines need no driver loads none, so a bad one does not stop it.
TEST(KdxSimProgram, ChecksTheDriverOfTheEnvironmentWhenALineNeedsIt) {
    // The child process inherits the variable through the shell; the 1 replaces a value that is
    // already set.
    setenv("KDX_DRIVER", "/no/such/driver.so", 1);
    const ProgramRun needs = KdxSim("environment-driver", "-", "pixel screen 0 0 0\n");
    const ProgramRun needsNone = KdxSim("environment-driver-unused", "-", "print \"no driver\"\n");
    // Cleared before the expectations, so that later tests in this process start the program
    // without it.
    unsetenv("KDX_DRIVER");
    EXPECT_EQ(needs.status, 4);
    // The message names the variable as the source of the path, where the option's case above
    // names --driver.
    EXPECT_EQ(needs.err, "kdx-sim: KDX_DRIVER: the driver /no/such/driver.so cannot be loaded (/no/such/driver.so: "
                         "cannot open shared object file: No such file or directory)\n");
    EXPECT_EQ(needsNone.status, 0) << needsNone.err;
    EXPECT_EQ(needsNone.out, "no driver\n");
}

}  // namespace
