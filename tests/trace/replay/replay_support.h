// Recording a script through kdx-sim's recording driver and replaying the
// trace, in this process, with the panel compared as images.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/image_compare.h"
#include "tools/kdx-sim/command_line.h"
#include "tools/kdx-sim/png_loader.h"
#include "tools/kdx-sim/runner.h"
#include "tools/kdx-sim/surface_image.h"
#include "tools/kdx-sim/trace_replay.h"
#include "trace/reader/trace_reader.h"

namespace replaytest {

namespace fs = std::filesystem;

// Empties the directory before recreating it, so a test never sees files of an earlier run. Two
// calls with the same name in one run would delete the first caller's output.
inline fs::path OutputDirectory(const std::string& name) {
    const fs::path directory = fs::path(KDX_TEST_OUTPUT_DIR) / "replay" / name;
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory;
}

// Binary mode keeps every byte as it is, which ReadTraceFile relies on. A file that cannot be
// opened gives an empty string, not an error.
inline std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream s;
    s << file.rdbuf();
    return s.str();
}

inline kdxhost::RgbImage LoadImage(const fs::path& path) {
    kdxsim::RgbaImage image;
    std::string error;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed load the test goes on with whatever the image holds.
    EXPECT_TRUE(kdxsim::LoadPng(path.string(), image, error)) << error;
    return kdxsim::RgbOf(image);
}

inline kdxtrace::Trace ReadTraceFile(const fs::path& path) {
    const std::string bytes = ReadText(path);
    kdxtrace::Trace trace;
    const kdxtrace::ReadResult read =
        kdxtrace::ReadTrace(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), trace);
    // Anything but a complete trace marks the test as failed, yet the trace is still returned, so
    // callers may go on with a partial one.
    EXPECT_EQ(read.status, kdxtrace::ReadStatus::Complete) << read.message;
    return trace;
}

// Runs `text` (a script of `directory`) through the recording driver into
// `trace`, snapshots going to `output`.
inline kdxsim::ExitCode Record(const std::string& text, const fs::path& directory, const fs::path& output,
                               const fs::path& trace, std::string& messages) {
    kdxsim::RunOptions options;
    options.outputDirectory = output.string();
    options.recordTrace = trace.string();
    std::ostringstream out, err;
    const kdxsim::ExitCode code = kdxsim::RunScriptText("recorded.kdx", directory.string(), text, options, out, err);
    // Replaces what the caller's string held, with standard output first and errors after it,
    // whatever order they were written in.
    messages = out.str() + err.str();
    return code;
}

inline kdxsim::ExitCode Replay(kdxsim::ReplayOptions options, std::string& messages) {
    std::ostringstream out, err;
    const kdxsim::ExitCode code = kdxsim::RunReplay(options, out, err);
    messages = out.str() + err.str();
    return code;
}

}  // namespace replaytest
