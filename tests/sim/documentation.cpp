// docs/kdx-sim.md against the program: every command has a section whose
// heading names all its options and an example; every example is accepted
// and runs; every command-line option and exit status is described.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/image_compare.h"
#include "tools/kdx-sim/command_line.h"
#include "tools/kdx-sim/command_set.h"
#include "tools/kdx-sim/runner.h"
#include "tools/kdx-sim/script_parser.h"

namespace {

using namespace kdxsim;

// A file that can't be opened gives an empty string, so the tests then fail for lack of examples
// and headings rather than on the read itself.
std::string Documentation() {
    std::ifstream file(std::string(KDX_SOURCE_DIR) + "/docs/kdx-sim.md");
    std::ostringstream s;
    s << file.rdbuf();
    return s.str();
}

std::vector<std::string> Examples(const std::string& docs) {
    std::vector<std::string> blocks;
    // [\s\S] is used because a dot doesn't match a line break in this regex grammar, and the lazy
    // *? ends each block at the first closing fence instead of the last one in the document. The
    // regex needs a name of its own since the iterator keeps a pointer to it.
    const std::regex block("```kdx\n([\\s\\S]*?)```");
    for (auto it = std::sregex_iterator(docs.begin(), docs.end(), block); it != std::sregex_iterator(); ++it)
        blocks.push_back((*it)[1].str());
    return blocks;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream s(text);
    std::string line;
    while (std::getline(s, line)) lines.push_back(line);
    return lines;
}

TEST(Documentation, EveryExampleIsAcceptedAndRuns) {
    const std::vector<std::string> examples = Examples(Documentation());
    // Without a floor on the count, a changed fence style would yield no examples and the loop
    // would pass without testing anything.
    ASSERT_GT(examples.size(), 40u);
    for (size_t i = 0; i < examples.size(); ++i) {
        SCOPED_TRACE(examples[i]);
        // The parsed script serves just this check; the run below starts again from the text.
        Script script;
        std::string error;
        EXPECT_TRUE(ParseScript("example", "", examples[i], script, error)) << error;
        // Run it: examples that read files the documentation only names may
        // stop there (status 5); nothing else may fail.
        RunOptions options;
        // The index gives each example its own folder, so files of one can't be mistaken for those
        // of another.
        options.outputDirectory = TestOutputDirectory() + "/sim/doc-example-" + std::to_string(i);
        std::ostringstream out, err;
        const ExitCode code = RunScriptText("example", "", examples[i], options, out, err);
        // The command must stand at the very start of a line and be followed by a space, so the
        // word "load" inside an argument or a comment doesn't excuse a file error.
        const bool readsFiles = std::regex_search(examples[i], std::regex("(^|\n)(load|load-pointer|expect) "));
        if (readsFiles) {
            EXPECT_TRUE(code == ExitCode::Success || code == ExitCode::FileError) << err.str();
        } else {
            EXPECT_EQ(code, ExitCode::Success) << err.str();
        }
    }
}

TEST(Documentation, EveryCommandHasAnExample) {
    // Gathers the first word of each example line; blank lines yield no word and lines starting
    // with # are comments.
    std::set<std::string> used;
    for (const std::string& example : Examples(Documentation()))
        for (const std::string& line : Lines(example)) {
            std::istringstream words(line);
            std::string first;
            if (words >> first && first[0] != '#') used.insert(first);
        }
    for (const std::string& name : CommandNames()) EXPECT_TRUE(used.count(name)) << name << " has no example";
}

TEST(Documentation, EveryCommandHeadingNamesEveryOption) {
    const std::vector<std::string> lines = Lines(Documentation());
    for (const CommandSpec& command : CommandTable()) {
        std::string headings;
        // A command may have several headings, one per form, so they are joined and an option may
        // appear in any of them. The space after the name keeps "load" from also taking the
        // heading of "load-pointer".
        for (const std::string& line : lines)
            if (line.rfind(std::string("#### ") + command.name + " ", 0) == 0 || line == std::string("#### ") + command.name)
                headings += line + "\n";
        // Ends the whole test at the first command without a section, since its options would all
        // be reported missing too.
        ASSERT_FALSE(headings.empty()) << command.name << " has no section";
        for (const ParameterSpec& option : command.options) {
            if (std::string(option.name) == "expect") continue;  // described once for all calls
            // A switch is written bare, while an option with a value must show its equals sign, as
            // in "brush=".
            const std::string written =
                option.kind == ValueKind::Switch ? std::string(option.name) : std::string(option.name) + "=";
            EXPECT_NE(headings.find(written), std::string::npos) << command.name << ": " << written;
        }
        // Forms are written with their keyword.
        for (const ParameterSpec& p : command.positional) {
            // For a keyword the parameter's name is the literal word to type, so it must stand in
            // the heading; other positional names are not checked.
            if (p.kind == ValueKind::Keyword) {
                EXPECT_NE(headings.find(p.name), std::string::npos) << command.name;
            }
        }
    }
}

TEST(Documentation, DescribesEveryCommandLineOptionAndExitStatus) {
    const std::string docs = Documentation();
    const std::string help = HelpText();
    for (const char* option : {"-o", "--output-dir", "--font", "--driver", "--check", "--trace", "--print-demo",
                               "--list-commands", "--help", "-h"}) {
        // Just the opening backtick is part of the search, so an option written with its value
        // inside the same code span is found too.
        EXPECT_NE(docs.find(std::string("`") + option), std::string::npos) << option;
        EXPECT_NE(help.find(option), std::string::npos) << option;
        // ... and the program takes it.
        CommandLine line;
        std::string error;
        std::vector<std::string> arguments{option};
        // These four take a value and are refused without one, so a dummy word follows; parsing
        // alone is tested and nothing is opened under that name.
        if (std::string(option) == "-o" || std::string(option) == "--output-dir" || std::string(option) == "--font" ||
            std::string(option) == "--driver")
            arguments.push_back("x");
        EXPECT_TRUE(ParseCommandLine(arguments, line, error)) << option << ": " << error;
    }
    // Looks for a table row whose cell holds just the number, such as "| 3 |".
    for (int status = 0; status <= 5; ++status)
        EXPECT_NE(docs.find("| " + std::to_string(status) + " |"), std::string::npos) << status;
    for (const CommandSpec& command : CommandTable()) EXPECT_NE(help.find(command.synopsis), std::string::npos);
}

}  // namespace
