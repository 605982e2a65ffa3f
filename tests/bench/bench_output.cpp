// kdx_bench's own output, run briefly (no timing is checked): a filtered run
// ends in the rows it ran, colour escapes appear only on a terminal (or when
// asked for), and the library's "built as DEBUG" warning is explained.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Output {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream s;
    s << file.rdbuf();
    return s.str();
}

std::string Quoted(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) line += " '" + w + "'";
    return line;
}

// Every case that a test runs, briefly: a short minimum time per case.
std::vector<std::string> BriefRun(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--benchmark_min_time=0.001");
    return arguments;
}

// kdx_bench with its output to files, as through a pipe. Each run has files
// of its own, as the tests may run at the same time.
Output RunToFiles(const std::vector<std::string>& arguments) {
    static int runs = 0;
    const fs::path folder = fs::path(KDX_TEST_OUTPUT_DIR) / "bench_output";
    fs::create_directories(folder);
    const std::string run = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "." +
                            std::to_string(++runs);
    const fs::path out = folder / (run + ".stdout.txt"), err = folder / (run + ".stderr.txt");
    const std::string command = std::string("env -u BENCHMARK_COLOR '") + KDX_BENCH_BINARY + "'" +
                                Quoted(BriefRun(arguments)) + " >'" + out.string() + "' 2>'" + err.string() + "'";
    Output result;
    result.status = std::system(command.c_str());
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    return result;
}

// kdx_bench on a terminal of its own (a pseudo-terminal); both streams.
Output RunOnTerminal(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = BriefRun(arguments);
    words.insert(words.begin(), KDX_BENCH_BINARY);
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        setenv("TERM", "xterm", 1);
        unsetenv("BENCHMARK_COLOR");
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Output result;
    if (child < 0) return result;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n > 0) result.out.append(buffer, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR) continue;
        else break;  // EIO once the child has closed its side
    }
    close(terminal);
    waitpid(child, &result.status, 0);
    return result;
}

bool HasEscapes(const std::string& text) { return text.find("\x1b[") != std::string::npos; }

// The summary: what follows the table's header line.
std::string Summary(const std::string& out) {
    const size_t header = out.find("\nwork ");
    const size_t none = out.find("\nNo summary");
    return out.substr(header != std::string::npos ? header : none != std::string::npos ? none : out.size());
}

TEST(BenchOutput, FilteredRunEndsInTheRowsItRan) {
    // The README's example: the text cases, without their pixman peers.
    const Output text = RunToFiles({"--benchmark_filter=text"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::string table = Summary(text.out);
    EXPECT_NE(table.find("\n1-bit text, ROP4 0xAAF0 "), std::string::npos) << text.out;
    EXPECT_NE(table.find("\n4-bit antialiased text "), std::string::npos) << text.out;
    EXPECT_NE(table.find("peer/pixman_over_a1"), std::string::npos) << table;
    EXPECT_EQ(table.find("solid fill"), std::string::npos) << table;

    // With the peers matched too, the rows have their ratios.
    const Output both = RunToFiles({"--benchmark_filter=text|over_a"});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(Summary(both.out).find("not run"), std::string::npos) << both.out;
    EXPECT_TRUE(std::regex_search(Summary(both.out), std::regex("\n1-bit text, ROP4 0xAAF0 .* [0-9.]+x +<= 0\\.25x +(yes|NO)\n")))
        << both.out;

    // The inner-loop comparisons have no row.
    const Output loops = RunToFiles({"--benchmark_filter=^Fill16/fast$"});
    ASSERT_EQ(loops.status, 0) << loops.err;
    EXPECT_NE(loops.out.find("\nNo summary: "), std::string::npos) << loops.out;
}

TEST(BenchOutput, ColourOnlyOnATerminal) {
    struct Case {
        bool terminal;
        const char* colourFlag;  // null: the default
        bool escapes;
    };
    const Case cases[] = {
        {false, nullptr, false},
        {false, "--benchmark_color=true", true},
        {true, nullptr, true},
        {true, "--benchmark_color=false", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.terminal ? "terminal " : "pipe ") + (c.colourFlag ? c.colourFlag : "default"));
        std::vector<std::string> arguments{"--benchmark_filter=driver/text1$"};
        if (c.colourFlag) arguments.push_back(c.colourFlag);
        const Output run = c.terminal ? RunOnTerminal(arguments) : RunToFiles(arguments);
        ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.out << run.err;
        ASSERT_NE(run.out.find("driver/text1"), std::string::npos) << run.out;
        EXPECT_EQ(HasEscapes(run.out), c.escapes);
        EXPECT_FALSE(HasEscapes(run.err));
    }
}

// Debian's Google Benchmark warns that it "was built as DEBUG"; the run says
// instead what that means for the timings.
TEST(BenchOutput, DebugLibraryWarningExplained) {
    const Output run = RunToFiles({"--benchmark_filter=driver/fill$"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Timings may be affected"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Run on ("), std::string::npos) << "the rest of the context stays: " << run.err;
}

}  // namespace
