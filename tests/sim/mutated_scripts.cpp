// kdx-sim under bad scripts: each example script, mutated at random (with a
// fixed seed) the ways typos and damaged files mutate scripts, runs as a
// program of its own, and must end with one of its documented statuses (0
// to 5) and, when it fails, a message that names the file and the line (or,
// for a script that cannot be read at all, the file): never a crash, a
// sanitizer report or a hang.
//
// The mutations: a word deleted, duplicated or replaced by garbage; a
// number made huge, negative or not a number; a line deleted or doubled; a
// 4 MB line or word; a NUL byte; an unterminated string; an input file that
// is missing or is a directory. Besides the mutants, a few whole-file cases:
// a missing script and a directory given as the script.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/image_compare.h"

namespace {

namespace fs = std::filesystem;

const fs::path examples = fs::path(KDX_SOURCE_DIR) / "examples";
constexpr int mutantsPerScript = 24;
constexpr int secondsPerRun = 20;  // far beyond any honest run, even with the sanitizers

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream s;
    s << file.rdbuf();
    return s.str();
}

struct ProgramRun {
    bool timedOut = false;
    bool exited = false;
    int status = -1;  // the exit status, or the signal when it did not exit
    std::string err;
};

// Runs kdx-sim with `arguments` in `directory`; its standard output is
// dropped, its standard error kept. Killed after secondsPerRun.
ProgramRun RunKdxSim(const fs::path& directory, const std::vector<std::string>& arguments) {
    const fs::path errPath = directory / "err.txt";
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        if (!freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout) ||
            !freopen(errPath.c_str(), "w", stderr))
            _exit(126);
        std::vector<char*> argv{const_cast<char*>(KDX_SIM_BINARY)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KDX_SIM_BINARY, argv.data());
        _exit(127);
    }
    ProgramRun run;
    if (child < 0) return run;
    int raw = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(secondsPerRun);
    while (waitpid(child, &raw, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &raw, 0);
            run.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    run.exited = WIFEXITED(raw);
    run.status = run.exited ? WEXITSTATUS(raw) : WTERMSIG(raw);
    run.err = ReadAll(errPath);
    return run;
}

// One script's lines, and the ways to damage them.
class Mutator {
public:
    Mutator(const std::string& text, uint32_t seed) : random_(seed) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) lines_.push_back(line);
        for (size_t i = 0; i < lines_.size(); ++i)
            if (lines_[i].find_first_not_of(" \t") != std::string::npos && lines_[i][lines_[i].find_first_not_of(" \t")] != '#')
                commands_.push_back(i);
    }

    // A copy of the script with one mutation; `what` says which, for
    // messages.
    std::string Mutant(std::string& what) {
        std::vector<std::string> lines = lines_;
        const size_t at = commands_[Pick(commands_.size())];
        std::string& line = lines[at];
        std::vector<std::string> words = Words(line);
        const size_t word = Pick(words.size());
        const int kind = static_cast<int>(Pick(12));
        what = "line " + std::to_string(at + 1) + ": ";
        switch (kind) {
            case 0:
                what += "word deleted";
                words.erase(words.begin() + static_cast<long>(word));
                line = Join(words);
                break;
            case 1:
                what += "word doubled";
                words.insert(words.begin() + static_cast<long>(word), words[word]);
                line = Join(words);
                break;
            case 2:
                what += "garbage word";
                words.insert(words.begin() + static_cast<long>(word), Garbage());
                line = Join(words);
                break;
            case 3:
            case 4:
            case 5: {
                static const char* const huge[] = {"2147483647", "-2147483648", "4294967295", "4294967296",
                                                   "99999999999999999999", "0x7FFFFFFF", "134217728", "65536",
                                                   "-100000", "0xFFFFFFFF"};
                static const char* const notNumbers[] = {"x", "1.5.3", "--1", "0x", "1e9", "#", "", "0,0", "abc"};
                std::string number;
                if (kind == 3) number = huge[Pick(std::size(huge))], what += "huge number";
                if (kind == 4) number = "-", what += "negative number";
                if (kind == 5) number = notNumbers[Pick(std::size(notNumbers))], what += "not a number";
                line = ReplaceNumber(line, number);
                break;
            }
            case 6:
                if (Pick(2) == 0) {
                    what += "line deleted";
                    lines.erase(lines.begin() + static_cast<long>(at));
                } else {
                    what += "line doubled";
                    lines.insert(lines.begin() + static_cast<long>(at), line);
                }
                break;
            case 7: {
                what += "4 MB";
                const std::string big(4u << 20, "a1\"x "[Pick(5)]);
                if (Pick(2) == 0) {
                    line = big;
                } else {
                    words.insert(words.begin() + static_cast<long>(word), "\"" + big + "\"");
                    line = Join(words);
                }
                break;
            }
            case 8:
                what += "NUL byte";
                line.insert(Pick(line.size() + 1), 1, '\0');
                break;
            case 9: {
                what += "unterminated string";
                const size_t quote = line.rfind('"');
                if (quote != std::string::npos) line.erase(quote, 1);
                else line += " \"open";
                break;
            }
            case 10:
            case 11: {
                // An input file that is missing, or is a directory.
                const std::string replacement = kind == 10 ? "missing/none.png" : (Pick(2) ? "." : "images");
                what += kind == 10 ? "missing file" : "directory as a file";
                bool replaced = false;
                for (std::string& w : words)
                    if (w.size() > 4 && w.compare(w.size() - 4, 4, ".png") == 0) {
                        w = replacement;
                        replaced = true;
                    }
                if (!replaced) words.push_back(replacement);
                line = Join(words);
                break;
            }
        }
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        return text;
    }

private:
    size_t Pick(size_t n) { return n == 0 ? 0 : static_cast<size_t>(random_() % n); }

    static std::vector<std::string> Words(const std::string& line) {
        std::vector<std::string> words;
        std::istringstream in(line);
        for (std::string w; in >> w;) words.push_back(w);
        if (words.empty()) words.push_back("");
        return words;
    }

    static std::string Join(const std::vector<std::string>& words) {
        std::string line;
        for (const std::string& w : words) line += (line.empty() ? "" : " ") + w;
        return line;
    }

    std::string Garbage() {
        static const char* const words[] = {"=", "\"", "\\", "#", "x=", ",,,", "a=b=c", "\"\"", "screen", "none",
                                            "@!", "fill=", "0x", "\xff\xfe", "rop4=0xCCCC"};
        return words[Pick(std::size(words))];
    }

    // Replaces one number of the line (decimal or hex, in any word) by
    // `number`; "-" negates it.
    std::string ReplaceNumber(const std::string& line, const std::string& number) {
        static const std::regex numbers("-?(0x[0-9A-Fa-f]+|[0-9]+)");
        std::vector<std::smatch> found;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), numbers); it != std::sregex_iterator(); ++it)
            found.push_back(*it);
        if (found.empty()) return line + " " + (number == "-" ? "-1" : number);
        const std::smatch& m = found[Pick(found.size())];
        std::string replacement = number;
        if (number == "-") replacement = m.str()[0] == '-' ? m.str().substr(1) : "-" + m.str();
        return line.substr(0, static_cast<size_t>(m.position())) + replacement +
               line.substr(static_cast<size_t>(m.position() + m.length()));
    }

    std::mt19937 random_;
    std::vector<std::string> lines_;
    std::vector<size_t> commands_;  // lines with a command
};

// A work directory where the examples' relative input files are found.
fs::path WorkDirectory(const std::string& name) {
    const fs::path work = fs::path(TestOutputDirectory()) / "sim" / ("mutants-" + name);
    fs::remove_all(work);
    fs::create_directories(work / "out");
    fs::create_directory_symlink(examples / "images", work / "images");
    return work;
}

// The status is a documented one, and a failure names where it is.
::testing::AssertionResult EndedWell(const ProgramRun& run, const std::string& file) {
    if (run.timedOut) return ::testing::AssertionFailure() << "did not end within " << secondsPerRun << " s";
    if (!run.exited) return ::testing::AssertionFailure() << "killed by signal " << run.status << ":\n" << run.err;
    if (run.status < 0 || run.status > 5)
        return ::testing::AssertionFailure() << "ended with status " << run.status << ":\n" << run.err.substr(0, 4000);
    if (run.status == 0) return ::testing::AssertionSuccess();
    const std::regex located("(^|\n)" + std::regex_replace(file, std::regex("[.]"), "[.]") +
                                    ":[0-9]+:([0-9]+:)? error: ");
    if (std::regex_search(run.err, located) || run.err.rfind("kdx-sim: cannot read " + file, 0) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status " << run.status << " without a message naming the line:\n"
                                         << run.err.substr(0, 4000);
}

std::vector<std::string> ExampleNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(examples))
        if (entry.path().extension() == ".kdx") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class MutatedScript : public testing::TestWithParam<std::string> {};

TEST_P(MutatedScript, EndsWithADocumentedStatusAndNamesTheLine) {
    const std::string name = GetParam();
    const fs::path work = WorkDirectory(name);
    uint32_t seed = 2026;  // fixed, and different for each script
    for (char c : name) seed = seed * 31 + static_cast<unsigned char>(c);
    Mutator mutator(ReadAll(examples / (name + ".kdx")), seed);
    int failures = 0;
    for (int i = 0; i < mutantsPerScript && failures < 3; ++i) {
        std::string what;
        const std::string file = "mutant-" + std::to_string(i) + ".kdx";
        std::ofstream(work / file, std::ios::binary) << mutator.Mutant(what);
        const ProgramRun run = RunKdxSim(work, {"-o", "out", file});
        const ::testing::AssertionResult ended = EndedWell(run, file);
        if (!ended) ++failures;
        EXPECT_TRUE(ended) << name << " " << file << " (" << what << ", kept in " << work.string() << ")";
        if (ended) fs::remove(work / file);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, MutatedScript, testing::ValuesIn(ExampleNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// Lines written to hurt, beyond what one mutation reaches: the extremes of
// every kind of number a drawing command passes on.
TEST(HostileScript, EndsWithADocumentedStatus) {
    const fs::path work = WorkDirectory("hostile");
    const char* const scripts[] = {
        "bitmap b 8 8 16bpp\nanyblt screen 0 0 2147483647 240 source=b from=0,0,8,8",
        "bitmap b 8 8 16bpp\nanyblt screen 2147483647 240 0 0 source=b from=0,0,8,8",
        "bitmap b 8 8 16bpp\nanyblt screen -2147483000 -2147483000 2147483647 2147483647 source=b from=0,0,8,8",
        "brush r solid #ff0000\npath p units=fix\nmove -2147483648 0\nline 2147483647 100\nstrokepath screen p brush=r\n"
        "fillpath screen p brush=r",
        // (Rows above the surface are stepped through one by one: far ones
        // would only cost time.)
        "brush r solid #ff0000\npath p units=fix\nmove -2147483648 -16000\n"
        "line 2147483647 -16000 2147483647 2147483647\nclose\nfillpath screen p brush=r alternate",
        "bitmap cross 8 16 1bpp fill=1\npointer cross hot=2147483647,-2147483648 at=2147483647,2147483647\n"
        "move-pointer -2147483648 5\nbitblt screen 0 0 320 240 rop4=dstinvert",
        "bitmap pat 8 8 16bpp fill=#00ff00\nbrush p pattern pat\n"
        "bitblt screen -2147483000 0 320 240 brush=p origin=2147483647,-2147483648",
        "line-style s style=-5,2147483647,0\nbrush r solid #ff0000\npath p\nmove 0 0\nline 300 200\n"
        "strokepath screen p brush=r style=s mix=copypen/nop",
        "escape 6201 in=0xFFFFFFFF in-size=4096 out-size=4096\ncontrast 4294967295 value=4294967295",
        "palette p #000000\nset-palette p first=4294967295 count=4294967295",
        "text screen -2147483648 2147483647 \"x\" size=1000",
        "bitmap m 8 8 1bpp\nbrush r solid 0\nbitblt screen -2147483000 0 -2147482992 8 mask=m mask-at=0,0 brush=r "
        "rop4=0xAAF0",
    };
    for (size_t i = 0; i < std::size(scripts); ++i) {
        const std::string file = "hostile-" + std::to_string(i) + ".kdx";
        std::ofstream(work / file, std::ios::binary) << scripts[i] << "\n";
        EXPECT_TRUE(EndedWell(RunKdxSim(work, {"-o", "out", file}), file)) << scripts[i];
    }
}

// Scripts that cannot be read at all: status 5, and the message names the
// file (checking alone as well as running).
TEST(UnreadableScript, EndsWithStatusFiveAndNamesTheFile) {
    const fs::path work = WorkDirectory("unreadable");
    fs::create_directory(work / "folder.kdx");
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"missing.kdx"}, {"--check", "missing.kdx"}, {"folder.kdx"}, {"--check", "folder.kdx"}, {"."}}) {
        const ProgramRun run = RunKdxSim(work, arguments);
        EXPECT_TRUE(EndedWell(run, arguments.back())) << arguments.back();
        EXPECT_EQ(run.status, 5) << arguments.back() << ": " << run.err;
    }
}

}  // namespace
