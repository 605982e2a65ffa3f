// kdx-sim's replay of damaged traces: a trace cut short replays its whole
// calls with a warning; a corrupted, future-version or foreign file is
// refused with the reader's status, and a missing one is a file error.
#include <unistd.h>

#include "tests/trace/replay/replay_support.h"

namespace {

using namespace replaytest;

// Records a two-line script and returns the trace's path. A failed recording is reported with
// EXPECT, because ASSERT works only in functions that return void; the path is returned all the
// same, and the caller goes on with it.
fs::path RecordedTrace(const fs::path& output) {
    const fs::path trace = output / "short.trace";
    std::string messages;
    EXPECT_EQ(Record("brush white solid #ffffff\nbitblt screen 0 0 8 8 brush=white\n", output, output, trace, messages),
              kdxsim::ExitCode::Success)
        << messages;
    return trace;
}

// One way to damage a trace and what the replay must make of it. The damage is a plain function
// pointer, so its lambda cannot capture; it gets the bytes by value and may change them in place.
struct Damage {
    const char* name;
    // Turns the recorded bytes into the damaged file.
    std::string (*damage)(std::string bytes);
    kdxsim::ExitCode code;
    const char* message;
};

// Byte 8 is where the format version starts, so writing 9 there must be reported as version 9. XOR
// with 0x55 turns over four bits, so the byte in the middle changes whatever it held. NotATrace
// ignores the recorded bytes altogether.
const Damage damages[] = {
    {"CutShort", [](std::string b) { return b.substr(0, b.size() - 40); }, kdxsim::ExitCode::Success,
     "warning: the trace is cut short at byte"},
    {"Corrupt", [](std::string b) { b[b.size() / 2] ^= 0x55; return b; }, kdxsim::ExitCode::FileError,
     "refused (corrupt, status 2): "},
    {"FutureVersion", [](std::string b) { b[8] = 9; return b; }, kdxsim::ExitCode::FileError,
     "refused (future version, status 3): the trace is of format version 9"},
    {"NotATrace", [](std::string) { return std::string("P6\n1 1\n255\n..."); }, kdxsim::ExitCode::FileError,
     "refused (not a trace, status 4)"},
};

class DamagedReplay : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedReplay, ReplaysWhatIsWholeOrRefuses) {
    const Damage& d = GetParam();
    const fs::path output = OutputDirectory(std::string("damaged-") + d.name);
    const fs::path damaged = output / "damaged.trace";
    // The temporary stream is closed at the end of this statement, so the whole file is written
    // before the replay opens it.
    std::ofstream(damaged, std::ios::binary) << d.damage(ReadText(RecordedTrace(output)));
    kdxsim::ReplayOptions replay;
    replay.trace = damaged.string();
    replay.outputDirectory = output.string();
    std::string messages;
    EXPECT_EQ(Replay(replay, messages), d.code) << messages;
    EXPECT_NE(messages.find(d.message), std::string::npos) << messages;
    // The picture is expected exactly when the replay succeeds: a trace cut short must still draw
    // one, a refused file must leave none.
    EXPECT_EQ(fs::exists(output / "replay.png"), d.code == kdxsim::ExitCode::Success);
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedReplay, ::testing::ValuesIn(damages),
                         [](const auto& info) { return std::string(info.param.name); });

// A trace that cannot be read is a file error that says why.
TEST(DamagedReplay, UnreadableFileSaysWhy) {
    const fs::path output = OutputDirectory("unreadable");
    const fs::path locked = output / "locked.trace";
    std::ofstream(locked) << "KDXTRACE";
    fs::permissions(locked, fs::perms::none);
    // Root reads any file: a file whose reading fails stands in for one it
    // may not read.
    const bool root = geteuid() == 0;
    struct Case {
        std::string path;
        std::string reason;
    };
    // Under root the third case reads /proc/self/mem, whose first page is not mapped, so the read
    // fails with an input/output error although the file opens.
    const Case cases[] = {
        {(output / "none.trace").string(), "no such file"},
        {output.string(), "it is a directory"},
        {root ? "/proc/self/mem" : locked.string(), root ? "input/output error" : "permission denied"},
    };
    for (const Case& c : cases) {
        kdxsim::ReplayOptions replay;
        replay.trace = c.path;
        std::string messages;
        EXPECT_EQ(Replay(replay, messages), kdxsim::ExitCode::FileError) << c.path;
        // The search includes the line's end, so the reason must be the whole rest of the message,
        // not just its start.
        EXPECT_NE(messages.find("kdx-sim: cannot read the trace " + c.path + ": " + c.reason + "\n"),
                  std::string::npos)
            << messages;
    }
}

// The replay options on the command line.
TEST(ReplayCommandLine, ParsesAndRefusesMisplacedOptions) {
    struct Case {
        std::vector<std::string> arguments;
        bool ok;
        const char* error;
    };
    const Case cases[] = {
        {{"--replay", "a.trace", "--compare", "--until", "12", "--driver", "d.so"}, true, ""},
        {{"--replay=a.trace", "--until=3", "--reference=r.so"}, true, ""},
        {{"--record", "a.trace", "scene.kdx"}, true, ""},
        {{"--replay", "a.trace", "--until", "0"}, false, "--until needs a call number (1 or more), found 0"},
        {{"--replay", "a.trace", "--until", "x"}, false, "--until needs a call number (1 or more), found x"},
        {{"--compare"}, false, "--compare, --until and --reference go with --replay"},
        {{"--replay", "a.trace", "scene.kdx"}, false, "--replay takes no script and no --record"},
        {{"--replay"}, false, "--replay needs a value"},
    };
    for (const Case& c : cases) {
        kdxsim::CommandLine line;
        std::string error;
        EXPECT_EQ(kdxsim::ParseCommandLine(c.arguments, line, error), c.ok) << c.arguments[0];
        EXPECT_EQ(error, c.error) << c.arguments[0];
        // Only the first case gets here: the second spells its option --replay=a.trace and the
        // third starts with --record. The values below are therefore that case's.
        if (c.ok && c.arguments[0] == "--replay") {
            EXPECT_EQ(line.replay.trace, "a.trace");
            EXPECT_TRUE(line.replay.compare);
            EXPECT_EQ(line.replay.until, 12u);
            EXPECT_EQ(line.replay.driverPath, "d.so");
        }
    }
}

}  // namespace
