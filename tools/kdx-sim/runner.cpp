/*
 * Takes kdx-sim from its arguments to an exit code. RunKdxSim settles the options that need no
 * script, then fetches the script text; RunScriptText parses it, and RunScript carries out the
 * commands in order. One Session holds the objects and the display from one command to the next.
 * Problems that can be known beforehand, such as a bad driver or output folder, are reported
 * before the first command runs.
 */
#include "tools/kdx-sim/runner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/kdx-sim/command_line.h"
#include "tools/kdx-sim/demo.h"
#include "tools/kdx-sim/font_locator.h"
#include "tools/kdx-sim/panel_window.h"
#include "tools/kdx-sim/script_parser.h"
#include "tools/kdx-sim/start_checks.h"
#include "tools/kdx-sim/trace_replay.h"
#include "platform_control.h"

namespace kdxsim {

namespace {

// An object a definition was expected to fail to create does not exist;
// using it is a script error.
Outcome CheckObjectsExist(const Session& session, const Command& command) {
    // Gives Ok for values that name no object: other kinds, the name "none", and palette sides
    // other than "indexed".
    auto check = [&](const Value& v) -> Outcome {
        std::string name;
        if (v.kind == ValueKind::Name && v.text != "none") name = v.text;
        // For an indexed palette side, text holds the word "indexed" and the object's name is in
        // the name field.
        if (v.kind == ValueKind::PaletteSide && v.text == "indexed") name = v.name;
        if (name.empty() || session.Has(name)) return Ok();
        return ScriptFailureAt(v, command, name + " was not created (its definition failed as the script expected)");
    };
    for (const auto& [key, value] : command.values) {
        Outcome o = check(value);
        if (!o.Succeeded()) return o;
    }
    // Names can also stand in the repeated groups of a command, so these are searched like the
    // keyed values; the first missing object ends the search.
    for (const std::vector<Value>& group : command.groups)
        for (const Value& value : group) {
            Outcome o = check(value);
            if (!o.Succeeded()) return o;
        }
    return Ok();
}

// The driver a script will load, when a line of it needs one: the file
// --driver names, or KDX_DRIVER, or the build's.
bool CheckDriverOf(const Script& script, const RunOptions& options, std::string& error) {
    // Uses the same phase test that makes RunScript start the display, so a script without driver
    // commands runs even where no driver can be loaded.
    bool needed = false;
    for (const Command& command : script.commands) needed = needed || command.definition->phase == Phase::Driver;
    if (!needed) return true;
    if (!options.driverPath.empty()) return CheckDriver(options.driverPath, "--driver", error);
    const char* variable = std::getenv("KDX_DRIVER");
    // An empty KDX_DRIVER is treated like an unset one here: the message then names no source for
    // the path.
    return CheckDriver(kdxhost::DriverLibrary::DefaultPath(), variable && *variable ? "KDX_DRIVER" : "", error);
}

// Fills text on success only. An empty file is no failure: it gives an empty text.
bool ReadFile(const std::string& path, std::string& text, std::string& error) {
    if (path == "-") {
        std::ostringstream s;
        s << std::cin.rdbuf();
        text = s.str();
        return true;
    }
    // A directory opens like a file but reads as nothing: say what it is.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read " + path + ": it is a directory";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // The reason is added only when the path does not exist; a file that exists but cannot be
        // opened gets the bare message.
        error = "cannot read " + path + (std::filesystem::exists(path, ec) ? "" : ": no such file");
        return false;
    }
    std::ostringstream s;
    s << file.rdbuf();
    if (file.bad()) {
        error = "cannot read " + path;
        return false;
    }
    text = s.str();
    return true;
}

}  // namespace

// Runs a parsed script and returns its exit code. A failure that stops ends the run at once with
// its own code; after other failures the run goes on and the latest one's code is kept. Closing
// the window leaves the loop early but still goes through StopDisplay and the trace check.
ExitCode RunScript(const Script& script, const RunOptions& options, std::ostream& out, std::ostream& err) {
    std::string problem;
    if (!CheckDriverOf(script, options, problem)) {
        err << "kdx-sim: " << problem << '\n';
        return ExitCode::DriverFailed;
    }
    if (!CheckOutputFolder(options.outputDirectory, problem)) {
        err << "kdx-sim: " << problem << '\n';
        return ExitCode::FileError;
    }
    Session session(options, script.directory, out, err);
    std::unique_ptr<PanelWindow> window;
    if (options.window) {
        std::string error;
        window = PanelWindow::Open(options, error);
        if (!window) {
            err << "kdx-sim: " << error << '\n';
            // No command has run yet at this point, so a missing display leaves nothing half done.
            return ExitCode::Usage;
        }
    }
    ExitCode status = ExitCode::Success;
    bool closed = false;  // the window was closed: the run ends here
    bool started = false;  // the display ran, so a trace was being recorded
    for (const Command& command : script.commands) {
        Outcome outcome = CheckObjectsExist(session, command);
        // The display starts at the first driver command, not at the beginning: with three
        // definitions before one driver call, it starts at the fourth command. If the start fails,
        // its outcome takes the place of the command's and the command is not run.
        if (outcome.Succeeded() && command.definition->phase == Phase::Driver && !session.DisplayStarted())
            outcome = session.StartDisplay(command);
        // Once true, it stays true through later commands, since the trace check below needs to
        // know whether the display ever ran.
        started = started || session.DisplayStarted();
        if (outcome.Succeeded()) outcome = command.definition->run(session, command);
        // Called after a failed command too, so the window is brought up to date before the error
        // is printed. A close is only noted here, so that the failure is still reported and
        // counted before the loop ends.
        if (window && !window->AfterCommand(session, command)) closed = true;
        if (!outcome.Succeeded()) {
            err << outcome.message << '\n';
            if (outcome.Stops()) return outcome.code;
            status = outcome.code;
        }
        if (closed) break;
    }
    if (window && !closed) window->UntilClosed(session, out);
    std::string error;
    if (!session.StopDisplay(error)) {
        err << FormatError({script.file, 0, 0}, error) << '\n';
        // An earlier failure keeps its code; the message above is printed in either case.
        if (status == ExitCode::Success) status = ExitCode::DriverFailed;
    }
    // --record: the trace is finished when the display is disabled.
    if (!options.recordTrace.empty()) {
        // Has to come after StopDisplay, because the trace is incomplete until then. A script that
        // never started the display gets its own message instead of a check of a file it did not
        // write.
        std::string problem;
        if (!started) problem = "kdx-sim: the script makes no driver call, so no trace was written to " + options.recordTrace;
        if (started && !CheckRecordedTrace(options.recordTrace, kdxplatform::DebugLog(), problem)) started = false;
        if (!problem.empty()) {
            err << problem << '\n';
            // A bad trace outranks a failed expectation but not the other failures:
            // ExpectationFailed becomes FileError, while DriverFailed stays.
            if (status == ExitCode::Success || status == ExitCode::ExpectationFailed) status = ExitCode::FileError;
        }
    }
    return status;
}

ExitCode RunScriptText(const std::string& file, const std::string& directory, const std::string& text,
                       const RunOptions& options, std::ostream& out, std::ostream& err, bool checkOnly) {
    Script script;
    std::string error;
    if (!ParseScript(file, directory, text, script, error)) {
        err << error << '\n';
        return ExitCode::ScriptError;
    }
    // Checking ends after the parse, so no driver, output folder or window is touched.
    if (checkOnly) return ExitCode::Success;
    return RunScript(script, options, out, err);
}

// The order of the tests decides which option wins when several are given: help, the command list,
// a replay, the demo's text, and last the running of a script. Without a script argument the
// built-in demo is run.
int RunKdxSim(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(arguments, line, error)) {
        err << "kdx-sim: " << error << "\n" << "usage: kdx-sim [OPTIONS] [SCRIPT] (kdx-sim --help tells more)\n";
        return static_cast<int>(ExitCode::Usage);
    }
    if (line.help) {
        out << HelpText();
        return 0;
    }
    if (line.listCommands) {
        out << CommandListText();
        return 0;
    }
    if (!line.replay.trace.empty()) return static_cast<int>(RunReplay(line.replay, out, err));
    if (line.printDemo) {
        out << DemoScript();
        return 0;
    }
    // A font given on the command line is checked here, so that a bad one
    // is reported against the option rather than the first text line.
    if (line.run.font != defaultFont) {
        // Only whether the font can be found matters here; the result is dropped.
        FontFile font;
        if (!LocateFont(line.run.font, font, error)) {
            err << "kdx-sim: --font: " << error << '\n';
            return static_cast<int>(ExitCode::FileError);
        }
    }
    std::string text;
    std::string name = demoScriptName;
    std::string directory;
    if (line.script.empty()) {
        text = std::string(DemoScript());
    } else {
        if (!ReadFile(line.script, text, error)) {
            err << "kdx-sim: " << error << '\n';
            return static_cast<int>(ExitCode::FileError);
        }
        name = line.script == "-" ? "<stdin>" : line.script;
        // Standard input and the demo keep an empty directory. "tests/a.txt" gives "tests", and a
        // plain "a.txt" gives an empty one as well.
        if (line.script != "-") directory = std::filesystem::path(line.script).parent_path().string();
    }
    return static_cast<int>(RunScriptText(name, directory, text, line.run, out, err, line.checkOnly));
}

}  // namespace kdxsim
