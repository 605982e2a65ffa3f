// Every trace the recording driver leaves under a failure (one failure point
// at a time, tests/trace/recording/faulted_session.h) replays up to its last
// whole call, and the replay says what the recorder lost: each loss record,
// each call left out, each set-up value it could not read.
#include "tests/trace/recording/faulted_session.h"
#include "tests/trace/replay/replay_support.h"

namespace {

using namespace replaytest;

TEST(RecorderFaultReplays, EveryTraceReplaysAndSaysWhatWasLost) {
    const fs::path output = OutputDirectory("faults");
    const std::string path = (output / "faulted.trace").string();
    const std::vector<tracetest::FailurePoint> points = tracetest::FailurePoints(path);
    ASSERT_GT(points.size(), 20u);
    size_t said = 0;
    for (const tracetest::FailurePoint& point : points) {
        SCOPED_TRACE(point.Name());
        const tracetest::FaultedSession s = tracetest::RunFaulted(point, path);
        if (s.trace.empty()) continue;
        kdxtrace::Trace trace;
        const kdxtrace::ReadResult read = kdxtrace::ReadTrace(s.trace.data(), s.trace.size(), trace);
        ASSERT_TRUE(kdxtrace::Usable(read.status)) << read.message;
        kdxsim::ReplayOptions replay;
        replay.trace = path;
        replay.outputDirectory = (output / "replayed").string();
        std::string messages;
        ASSERT_EQ(Replay(replay, messages), kdxsim::ExitCode::Success) << messages;
        for (const kdxtrace::Loss& loss : trace.losses) {
            EXPECT_NE(messages.find(kdxtrace::DescribeLoss(loss)), std::string::npos) << messages;
            ++said;
        }
        for (const kdxtrace::Call& call : trace.calls)
            if (call.argumentsOmitted) {
                EXPECT_NE(messages.find("call " + std::to_string(call.number) + " (" +
                                        kdxtrace::TraceEntryName(call.entry) + "): its arguments were left out"),
                          std::string::npos)
                    << messages;
                ++said;
            }
        for (const kdxtrace::RegistryValueArg& v : trace.setup.values)
            if (v.type == kdxtrace::setupValueUnread) {
                EXPECT_NE(messages.find("the recorder could not read \"" + std::string(v.name.begin(), v.name.end())),
                          std::string::npos)
                    << messages;
                ++said;
            }
    }
    EXPECT_GT(said, 0u);
}

}  // namespace
