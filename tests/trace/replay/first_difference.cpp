// A replay against a driver with one raster operation made wrong (0x96,
// built by the tests) stops at the first call that uses it, names the call,
// its arguments and both results, and shows how its screen differs from the
// reference driver's; against the driver it was recorded with, everything
// matches.
#include "tests/trace/replay/replay_support.h"

namespace {

using namespace replaytest;

constexpr const char* drawing = R"(pixel-fill screen #000000
bitmap dark 16 16 16bpp fill=#000000
brush black solid #000000
bitblt screen 0 0 16 16 source=dark rop4=0xCCCC
bitblt screen 20 0 36 16 brush=black rop4=0xF0F0
bitblt screen 40 0 56 16 source=dark brush=black rop4=0x9696
bitblt screen 60 0 76 16 source=dark brush=black rop4=0x9696
)";

struct Recorded {
    fs::path output, trace;
    uint32_t first = 0;  // the first call with ROP4 0x9696
};

// The screen hashes: after every call, or the recording driver's default
// marks (the trace's last calls then share one).
struct Marks {
    const char* name;
    const char* registry;  // script lines before the drawing
    const char* report;    // how the report ends the named call's line
};
const Marks marks[] = {
    {"EveryCall", "registry \"Drivers\\Display\\KAVELTA\\CONFIG\" TraceScreenHashInterval 1\n",
     ", 0x9696): the screen hash differs: recorded 0x"},
    {"DefaultMarks", "", ", 0x9696): its screen differs from the reference driver's (the screen hash differs: recorded 0x"},
};

Recorded RecordScript(const std::string& name, const std::string& script) {
    Recorded r;
    r.output = OutputDirectory(name);
    r.trace = r.output / "rop.trace";
    std::string messages;
    EXPECT_EQ(Record(script, r.output, r.output, r.trace, messages), kdxsim::ExitCode::Success) << messages;
    for (const kdxtrace::Call& call : ReadTraceFile(r.trace).calls)
        if (call.entry == 10 && !call.arguments.empty() && call.arguments.back().value == 0x9696 && !r.first)
            r.first = call.number;
    EXPECT_NE(r.first, 0u);
    return r;
}

class FirstDifference : public ::testing::TestWithParam<Marks> {};

TEST_P(FirstDifference, NamesTheFirstCallThatUsesTheChangedRop) {
    const Marks& m = GetParam();
    const Recorded r = RecordScript(std::string("changed-rop-") + m.name, std::string(m.registry) + drawing);
    kdxsim::ReplayOptions replay;
    replay.trace = r.trace.string();
    replay.driverPath = KDX_CHANGED_ROP_DRIVER_PATH;
    replay.outputDirectory = r.output.string();
    replay.compare = true;
    std::string messages;
    ASSERT_EQ(Replay(replay, messages), kdxsim::ExitCode::ExpectationFailed) << messages;
    const std::string call = "call " + std::to_string(r.first) + " differs: DrvBitBlt(screen, bitmap 16x16 format 4, ";
    EXPECT_NE(messages.find(call), std::string::npos) << messages;
    EXPECT_NE(messages.find(m.report), std::string::npos) << messages;
    // The 16 x 16 pixels the call drew are white instead of black.
    EXPECT_NE(messages.find("256 pixels differ from the reference driver's screen, the first at (40, 0): expected "
                            "#000000, found #FFFFFF"),
              std::string::npos)
        << messages;
    const std::string base = "call-" + std::to_string(r.first);
    const kdxhost::RgbImage expected = LoadImage(r.output / (base + ".expected.png"));
    const kdxhost::RgbImage actual = LoadImage(r.output / (base + ".actual.png"));
    const kdxsim::ImageDifference d = kdxsim::CompareImages(expected, actual);
    EXPECT_EQ(d.differing, 256u);
    EXPECT_TRUE(fs::exists(r.output / (base + ".diff.png")));
}

INSTANTIATE_TEST_SUITE_P(Marks, FirstDifference, ::testing::ValuesIn(marks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NoDifference, AgainstTheDriverItWasRecordedWith) {
    const Recorded r = RecordScript("same-driver", drawing);
    kdxsim::ReplayOptions replay;
    replay.trace = r.trace.string();
    replay.outputDirectory = r.output.string();
    replay.compare = true;
    std::string messages;
    EXPECT_EQ(Replay(replay, messages), kdxsim::ExitCode::Success) << messages;
}

}  // namespace
