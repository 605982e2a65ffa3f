// Scripts that draw beyond their surface, as typos do: the host clips for the
// driver as the graphics subsystem does, so each draws exactly what the same
// drawing kept inside the surface draws (the two screens are compared
// whole), and an area that cannot be drawn at all is a bad script line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/image_compare.h"
#include "tools/kdx-sim/runner.h"

namespace {

namespace fs = std::filesystem;
using kdxsim::ExitCode;

struct Equivalent {
    const char* name;
    std::string beyond;  // drawing that reaches beyond the screen
    std::string inside;  // the part of it that lies on the screen
};

const std::string brushes = "brush red solid #ff0000\nbrush white solid #ffffff\n";

const Equivalent equivalents[] = {
    {"FillFarAbove", "bitblt screen 0 -100000 320 240 brush=red", "bitblt screen 0 0 320 240 brush=red"},
    {"FillToTheEndOfTheCoordinates", "bitblt screen 100 -2147483000 2147483647 50 brush=red",
     "bitblt screen 100 0 320 50 brush=red"},
    {"FillInAClipReachingBeyond", "clip c rects -50 -50 10 10  300 200 400 400\nbitblt screen -10 -10 330 250 brush=red clip=c",
     "bitblt screen 0 0 10 10 brush=red\nbitblt screen 300 200 320 240 brush=red"},
    {"TextFarAbove", "text screen 4 -100000 \"x\" size=12 colour=#ffffff", ""},
    {"TextFarLeft", "text screen -2147483000 10 \"x\" size=12 colour=#ffffff", ""},
    {"StrokesFarBeyond",
     "path p\nmove -1000 5\nline 100000 5\nmove 7 -70000\nline 7 65536\nstrokepath screen p brush=white",
     "path p\nmove 0 5\nline 320 5\nmove 7 0\nline 7 240\nstrokepath screen p brush=white"},
    {"FillPathFarBeyond",
     "path p\nmove -100 -100\nline 100000 -100 100000 65536 -100 65536\nclose\nfillpath screen p brush=red",
     "bitblt screen 0 0 320 240 brush=red"},
    {"PaintOfBoundsBeyond", "clip c none bounds=-10,100,1000,1000\npaint screen clip=c brush=red",
     "bitblt screen 0 100 320 240 brush=red"},
    {"SourceTheRopDoesNotUse", "bitmap src 8 8 16bpp\nbitblt screen 0 0 8 8 source=src at=9,9 rop4=whiteness",
     "bitblt screen 0 0 8 8 rop4=whiteness"},
};

void PrintTo(const Equivalent& e, std::ostream* os) { *os << e.name; }

class DrawingBeyondTheScreen : public testing::TestWithParam<Equivalent> {};

TEST_P(DrawingBeyondTheScreen, DrawsWhatTheSameDrawingInsideDraws) {
    const Equivalent& e = GetParam();
    const fs::path work = fs::path(TestOutputDirectory()) / "sim" / (std::string("beyond-") + e.name);
    fs::remove_all(work);
    kdxsim::RunOptions options;
    options.outputDirectory = work.string();
    std::ostringstream out, err;
    ASSERT_EQ(kdxsim::RunScriptText("beyond.kdx", "", brushes + e.beyond + "\nsnapshot screen beyond.png\n", options,
                                    out, err),
              ExitCode::Success)
        << err.str();
    // The reference is found in the script's directory: the output one.
    EXPECT_EQ(kdxsim::RunScriptText("inside.kdx", work.string(), brushes + e.inside + "\nexpect screen beyond.png\n",
                                    options, out, err),
              ExitCode::Success)
        << err.str();
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawingBeyondTheScreen, testing::ValuesIn(equivalents),
                         [](const testing::TestParamInfo<Equivalent>& info) { return std::string(info.param.name); });

// The size of a loaded image is known only when the script runs: a source
// area outside it is found then, and reported at the source point.
TEST(AreaThatCannotBeDrawn, IsABadLineWhenTheScriptRuns) {
    const std::string image = std::string(KDX_SOURCE_DIR) + "/examples/images/badge.png";
    const std::string script = "load img " + image + " 16bpp\nbitblt screen 0 0 8 8 source=img at=0,134217728\n";
    std::ostringstream out, err;
    EXPECT_EQ(kdxsim::RunScriptText("run.kdx", "", script, {}, out, err, true), ExitCode::Success) << err.str();
    EXPECT_EQ(kdxsim::RunScriptText("run.kdx", "", script, {}, out, err), ExitCode::ScriptError);
    const std::string message = err.str();
    EXPECT_EQ(message.rfind("run.kdx:2:37: error: bitblt: expected a source area inside img (", 0), 0u) << message;
    EXPECT_NE(message.find("), found (0, 134217728) to (8, 134217736)\n"), std::string::npos) << message;
}

}  // namespace
