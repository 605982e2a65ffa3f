// kdx-sim --record says when its trace could not be written: status 5 with
// the trace's path and the recording driver's reason, before anything is
// drawn when the file cannot be created.
#include "tests/trace/replay/replay_support.h"

namespace {

using namespace replaytest;

TEST(RecordStatus, ATraceThatCannotBeWrittenIsAFileError) {
    const fs::path output = OutputDirectory("record-status");
    const std::string script = "brush white solid #ffffff\nbitblt screen 0 0 8 8 brush=white\nsnapshot screen p.png\n";
    struct Case {
        const char* name;
        fs::path trace;
        const char* text;
        kdxsim::ExitCode code;
        std::string message;
    };
    const Case cases[] = {
        {"Writable", output / "good.trace", script.c_str(), kdxsim::ExitCode::Success, ""},
        {"PathIsADirectory", output, script.c_str(), kdxsim::ExitCode::FileError,
         "kdx-sim: cannot write the trace " + output.string() + ": cannot create the trace file " + output.string()},
        {"NoDriverCall", output / "empty.trace", "# nothing drawn\n", kdxsim::ExitCode::FileError,
         "kdx-sim: the script makes no driver call, so no trace was written to " + (output / "empty.trace").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string messages;
        EXPECT_EQ(Record(c.text, output, output, c.trace, messages), c.code) << messages;
        if (c.code == kdxsim::ExitCode::Success) {
            EXPECT_TRUE(messages.find("kdx-sim: cannot") == std::string::npos) << messages;
            ReadTraceFile(c.trace);
        } else {
            EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
            // Nothing was drawn when the file could not be created.
            EXPECT_EQ(fs::exists(output / "p.png"), false);
        }
        fs::remove(output / "p.png");
    }
}

}  // namespace
