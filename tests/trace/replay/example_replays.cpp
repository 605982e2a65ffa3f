// Every example script recorded through the recording driver draws what it
// draws without it, and its trace replayed gives the same panel, call for
// call: every result and screen hash matches, and the panel at the script's
// last drawing call is the one the script saw.
#include "tests/trace/replay/replay_support.h"

namespace {

using namespace replaytest;

class ExampleReplay : public ::testing::TestWithParam<const char*> {};

TEST_P(ExampleReplay, ReplaysBitIdentical) {
    const std::string name = GetParam();
    const fs::path examples = fs::path(KDX_SOURCE_DIR) / "examples";
    const fs::path output = OutputDirectory(name);
    const fs::path trace = output / (name + ".trace");
    std::string messages;
    const std::string text = ReadText(examples / (name + ".kdx")) + "\nsnapshot screen final-panel.png\n";
    ASSERT_EQ(Record(text, examples, output / "recorded", trace, messages), kdxsim::ExitCode::Success) << messages;

    // Recording changed nothing the script drew.
    const fs::path golden = fs::path(KDX_SOURCE_DIR) / "tests" / "golden" / "sim" / name;
    for (const auto& entry : fs::directory_iterator(golden)) {
        if (entry.path().extension() != ".png") continue;
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_TRUE(ImagesEqual(LoadImage(entry.path()), LoadImage(output / "recorded" / entry.path().filename()),
                                "replay." + name + ".recorded." + entry.path().stem().string()));
    }

    // Every result and screen hash matches.
    kdxsim::ReplayOptions replay;
    replay.trace = trace.string();
    replay.outputDirectory = (output / "replayed").string();
    replay.compare = true;
    ASSERT_EQ(Replay(replay, messages), kdxsim::ExitCode::Success) << messages;
    EXPECT_NE(messages.find("screen hashes match"), std::string::npos) << messages;

    // The panel at the last call before the shut-down is the script's last
    // snapshot.
    const kdxtrace::Trace calls = ReadTraceFile(trace);
    ASSERT_FALSE(calls.calls.empty());
    ASSERT_FALSE(calls.hashes.empty());
    size_t last = calls.calls.size();
    while (last > 0 && (calls.calls[last - 1].entry == 1 || calls.calls[last - 1].entry == 3 ||
                        calls.calls[last - 1].entry == 5))
        --last;
    ASSERT_GT(last, 0u);
    replay.compare = false;
    replay.until = calls.calls[last - 1].number;
    ASSERT_EQ(Replay(replay, messages), kdxsim::ExitCode::Success) << messages;
    EXPECT_TRUE(ImagesEqual(LoadImage(output / "recorded" / "final-panel.png"),
                            LoadImage(output / "replayed" / ("call-" + std::to_string(replay.until) + ".png")),
                            "replay." + name + ".until"));
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleReplay,
                         ::testing::Values("demo", "blits", "paths", "text", "text-table-blend", "bitmaps",
                                           "controls"),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '-') c = '_';
                             return n;
                         });

}  // namespace
