// The kdx-sim commands README.md gives, run as a user runs them from the
// top of a clone: everything they write is ignored by git (.gitignore), so
// that trying them leaves no untracked files.
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/image_compare.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path);
    std::ostringstream s;
    s << file.rdbuf();
    return s.str();
}

// Lines of the README's shell blocks that run the simulator (the demo
// command runs it with the same arguments after building it), with the
// program's path in place of the command and without their comments.
std::vector<std::string> SimulatorCommands() {
    const std::string readme = ReadAll(fs::path(KDX_SOURCE_DIR) / "README.md");
    const std::regex block("```sh\n([\\s\\S]*?)```");
    const std::regex command("^(bash scripts/demo\\.sh|build/normal/tools/kdx-sim/kdx-sim)( [^#]*)?");
    std::vector<std::string> commands;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), block); it != std::sregex_iterator(); ++it) {
        std::istringstream lines((*it)[1].str());
        std::string line;
        std::smatch m;
        while (std::getline(lines, line))
            if (std::regex_search(line, m, command)) commands.push_back(std::string("'") + KDX_SIM_BINARY + "'" + m[2].str());
    }
    return commands;
}

// Whether git ignores a top-level entry of the clone, by the patterns of
// .gitignore ("/name", "/folder/", "*.ext").
bool Ignored(const std::string& entry, bool isFolder) {
    std::istringstream lines(ReadAll(fs::path(KDX_SOURCE_DIR) / ".gitignore"));
    std::string pattern;
    while (std::getline(lines, pattern)) {
        if (pattern.empty() || pattern[0] == '#') continue;
        if (pattern[0] == '/') pattern.erase(0, 1);
        if (pattern.back() == '/') {
            if (!isFolder) continue;
            pattern.pop_back();
        }
        if (fnmatch(pattern.c_str(), entry.c_str(), 0) == 0) return true;
    }
    return false;
}

TEST(ReadmeCommands, WriteOnlyWhatGitIgnores) {
    const std::vector<std::string> commands = SimulatorCommands();
    ASSERT_GE(commands.size(), 2u) << "the README runs the demo and a script";
    const fs::path clone = fs::path(TestOutputDirectory()) / "sim" / "readme-clone";
    fs::remove_all(clone);
    fs::create_directories(clone);
    fs::create_directory_symlink(fs::path(KDX_SOURCE_DIR) / "examples", clone / "examples");

    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        // The window needs a display; it writes what the same command
        // without it writes (tests/window).
        const std::string run = std::regex_replace(command, std::regex(" --window| --scale [0-9]+| --delay [0-9]+"), "");
        const int raw = std::system(("cd '" + clone.string() + "' && " + run + " > /dev/null").c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    }
    size_t written = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(clone)) {
        const std::string name = entry.path().filename().string();
        if (name == "examples") continue;
        ++written;
        EXPECT_TRUE(Ignored(name, entry.is_directory())) << name << " would show as untracked in the clone";
    }
    EXPECT_GE(written, 2u) << "the demo's panel.png and the script's output folder";
}

}  // namespace
