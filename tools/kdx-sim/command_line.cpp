/*
 * Turns the program's argument strings into one options record and builds the usage text. The
 * parser walks the arguments once from left to right, storing script, run and replay settings and
 * checking number ranges as it meets them. Only after the walk does it copy the shared settings to
 * the replay options and test which options may stand together, so their order on the line does
 * not matter. Nothing is executed here: requests such as help or check only set flags for the
 * caller. The usage text ends with the synopses of the command table, so a new table entry appears
 * in it by itself.
 */
#include "tools/kdx-sim/command_line.h"

#include <charconv>
#include <cstdlib>

#include "tools/kdx-sim/command_set.h"
#include "tools/kdx-sim/font_locator.h"

namespace kdxsim {

// The record is reset first, so nothing survives from an earlier parse, but after a false return
// it may be partly filled and only the message counts. Asking for help does not cut the walk
// short: "--help --foo" still fails on the unknown option. An option with a value that is given
// twice keeps the last one.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& line, std::string& error) {
    line = CommandLine{};
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Options with a value take it as the next argument or after '='.
        auto value = [&](const char* name, std::string& out) {
            // For "--delay=250" the prefix "--delay=" matches at position 0 and leaves "250". For
            // "--delay 250" it does not match, and the next argument is taken.
            const std::string prefix = std::string(name) + "=";
            if (a.rfind(prefix, 0) == 0) {
                out = a.substr(prefix.size());
            } else {
                if (i + 1 >= arguments.size()) {
                    error = std::string(name) + " needs a value";
                    return false;
                }
                // Advancing the loop's own index keeps the value from being parsed again as an
                // option or a script. The reference a still names the option itself. The value is
                // taken whatever it looks like, so "--font --trace" asks for a font named
                // "--trace".
                out = arguments[++i];
            }
            // Covers both forms, "--font=" and an empty next argument. The later checks rely on
            // it: an empty trace name there means that --replay was not given.
            if (out.empty()) {
                error = std::string(name) + " needs a value";
                return false;
            }
            return true;
        };
        // Matches the whole name or the name followed by '=', so "--recording" is not taken for
        // "--record".
        auto is = [&](const char* name) { return a == name || a.rfind(std::string(name) + "=", 0) == 0; };
        if (a == "-h" || a == "--help") line.help = true;
        else if (a == "--check") line.checkOnly = true;
        else if (a == "--trace") line.run.trace = true;
        else if (a == "--print-demo") line.printDemo = true;
        else if (a == "--list-commands") line.listCommands = true;
        else if (a == "-o" || is("--output-dir")) {
            // The short form takes its value only as the next argument: "-o=out" matches neither
            // test above and ends as an unknown option.
            if (!value(a == "-o" ? "-o" : "--output-dir", line.run.outputDirectory)) return false;
        } else if (is("--font")) {
            if (!value("--font", line.run.font)) return false;
        } else if (is("--driver")) {
            if (!value("--driver", line.run.driverPath)) return false;
        } else if (a == "--window") {
            line.run.window = true;
        } else if (is("--scale") || is("--delay")) {
            const bool scale = is("--scale");
            std::string text;
            if (!value(scale ? "--scale" : "--delay", text)) return false;
            int number = -1;
            const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
            // The whole text must be digits with at most a leading minus: "4x" stops before its
            // end and "+4" or " 4" fails at once. A number too large for an int also sets the
            // failure code, so it never reaches the range test as a wrong value.
            const bool whole = failure == std::errc() && end == text.data() + text.size();
            if (!whole || number < (scale ? 1 : 0) || number > (scale ? 16 : 60000)) {
                error = std::string(scale ? "--scale takes a factor from 1 to 16" : "--delay takes 0 to 60000 ms") +
                        ", not " + text;
                return false;
            }
            (scale ? line.run.windowScale : line.run.delayMs) = number;
        } else if (is("--record")) {
            if (!value("--record", line.run.recordTrace)) return false;
        } else if (is("--replay")) {
            if (!value("--replay", line.replay.trace)) return false;
        } else if (is("--reference")) {
            if (!value("--reference", line.replay.referencePath)) return false;
        } else if (a == "--compare") {
            line.replay.compare = true;
        } else if (is("--until")) {
            std::string n;
            if (!value("--until", n)) return false;
            char* end = nullptr;
            const unsigned long call = std::strtoul(n.c_str(), &end, 10);
            // strtoul stops at the first character it cannot use, so "12x" and "abc" both leave
            // end on a non-zero character. It also accepts a minus sign and wraps the value, hence
            // the test of the first character. Zero is refused because the check after the loop
            // reads it as "no --until given".
            if (*end != 0 || n[0] == '-' || call == 0 || call > 0xFFFFFFFFul) {
                error = "--until needs a call number (1 or more), found " + n;
                return false;
            }
            line.replay.until = static_cast<uint32_t>(call);
        } else if (a == "-" || a.empty() || a[0] != '-') {
            // A lone "-" is a script name, not an option. An empty argument also lands here and
            // leaves the script empty, which selects the demo.
            if (!line.script.empty()) {
                error = "one script at a time (found " + line.script + " and " + a + ")";
                return false;
            }
            line.script = a;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // Copied after the loop, so "--replay t --driver d" and "--driver d --replay t" give the same
    // replay options.
    line.replay.driverPath = line.run.driverPath;
    line.replay.outputDirectory = line.run.outputDirectory;
    // Each of these three options is recognised by a value that differs from its default, so a new
    // replay-only option needs its own term here.
    if (line.replay.trace.empty() && (line.replay.compare || line.replay.until || !line.replay.referencePath.empty())) {
        error = "--compare, --until and --reference go with --replay";
        return false;
    }
    if (!line.replay.trace.empty() && (!line.script.empty() || !line.run.recordTrace.empty())) {
        error = "--replay takes no script and no --record";
        return false;
    }
    return true;
}

std::string HelpText() {
    // The first literal is wrapped in a std::string because two character pointers cannot be
    // added. The default font comes from the constant, but the ranges and exit statuses are plain
    // text and must be kept in step with the parser and ExitCode by hand.
    return std::string(
               "usage: kdx-sim [OPTIONS] [SCRIPT]\n"
               "\n"
               "Runs a drawing script through the simulated graphics subsystem and the real\n"
               "display driver, and writes PNG snapshots of the 320 x 240 panel and of bitmaps.\n"
               "Without a script it runs the built-in demo, which writes panel.png.\n"
               "\n"
               "  SCRIPT              a drawing script; - reads it from the standard input\n"
               "  -o, --output-dir DIR\n"
               "                      where snapshots, dumps and difference images go\n"
               "                      (default: the current directory)\n"
               "  --font FONT         the default font: a fontconfig name or a font file\n"
               "                      (default: \"") +
           defaultFont +
           "\")\n"
           "  --driver FILE       the driver library to load (default: the build's\n"
           "                      libkdxdisp.so, or $KDX_DRIVER when set)\n"
           "  --window            show the panel in a window, repainted after every command;\n"
           "                      mouse moves over it move the pointer; close it (or\n"
           "                      press Escape or q, or send SIGINT or SIGTERM) to end\n"
           "  --scale N           the window's pixels per panel pixel (1 to 16, default 1)\n"
           "  --delay MS          the window's pause after each command (default 0)\n"
           "  --record FILE       run the script through the recording driver, which\n"
           "                      writes every driver call to the trace FILE\n"
           "  --replay FILE       make every call of the trace FILE again against the\n"
           "                      driver (--driver) and write the panel to replay.png\n"
           "  --compare           with --replay: check every result and screen hash and\n"
           "                      stop at the first difference\n"
           "  --until N           with --replay: stop after call N, write call-N.png\n"
           "  --reference FILE    with --compare: the driver that draws the expected\n"
           "                      screen (default: the build's libkdxdisp.so)\n"
           "  --check             check the script only; nothing is drawn or written\n"
           "  --trace             print every driver call and its result\n"
           "  --print-demo        print the built-in demo script\n"
           "  --list-commands     list the script commands\n"
           "  -h, --help          print this help\n"
           "\n"
           "Exit status: 0 success; 1 an expect line found a difference; 2 a bad command\n"
           "line; 3 a bad script line; 4 a driver call failed (or the driver did not start);\n"
           "5 a file could not be read or written.\n"
           "\n"
           "Script commands (kdx-sim --list-commands; docs/kdx-sim.md describes each):\n" +
           CommandListText();
}

// Each form of a command is its own table entry and so gets its own line, in table order.
std::string CommandListText() {
    std::string text;
    for (const CommandSpec& command : CommandTable()) text += std::string("  ") + command.synopsis + "\n";
    return text;
}

}  // namespace kdxsim
