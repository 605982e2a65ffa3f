#include "tools/kdx-sim/runner.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/kdx-sim/command_line.h"
#include "tools/kdx-sim/demo.h"
#include "tools/kdx-sim/script_parser.h"

namespace kdxsim {

namespace {

// An object a definition was expected to fail to create does not exist;
// using it is a script error.
Outcome CheckObjectsExist(const Session& session, const Command& command) {
    auto check = [&](const Value& v) -> Outcome {
        std::string name;
        if (v.kind == ValueKind::Name && v.text != "none") name = v.text;
        if (v.kind == ValueKind::PaletteSide && v.text == "indexed") name = v.name;
        if (name.empty() || session.Has(name)) return Ok();
        return ScriptFailureAt(v, command, name + " was not created (its definition failed as the script expected)");
    };
    for (const auto& [key, value] : command.values) {
        Outcome o = check(value);
        if (!o.Succeeded()) return o;
    }
    for (const std::vector<Value>& group : command.groups)
        for (const Value& value : group) {
            Outcome o = check(value);
            if (!o.Succeeded()) return o;
        }
    return Ok();
}

bool ReadFile(const std::string& path, std::string& text, std::string& error) {
    if (path == "-") {
        std::ostringstream s;
        s << std::cin.rdbuf();
        text = s.str();
        return true;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::error_code ec;
        error = "cannot read " + path + (std::filesystem::exists(path, ec) ? "" : ": no such file");
        return false;
    }
    std::ostringstream s;
    s << file.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

ExitCode RunScript(const Script& script, const RunOptions& options, std::ostream& out, std::ostream& err) {
    Session session(options, script.directory, out, err);
    ExitCode status = ExitCode::Success;
    for (const Command& command : script.commands) {
        Outcome outcome = CheckObjectsExist(session, command);
        if (outcome.Succeeded() && command.definition->phase == Phase::Driver && !session.DisplayStarted())
            outcome = session.StartDisplay(command);
        if (outcome.Succeeded()) outcome = command.definition->run(session, command);
        if (outcome.Succeeded()) continue;
        err << outcome.message << '\n';
        if (outcome.Stops()) return outcome.code;
        status = outcome.code;
    }
    std::string error;
    if (!session.StopDisplay(error)) {
        err << FormatError({script.file, 0, 0}, error) << '\n';
        if (status == ExitCode::Success) status = ExitCode::DriverFailed;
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
    if (checkOnly) return ExitCode::Success;
    return RunScript(script, options, out, err);
}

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
        if (line.script != "-") directory = std::filesystem::path(line.script).parent_path().string();
    }
    return static_cast<int>(RunScriptText(name, directory, text, line.run, out, err, line.checkOnly));
}

}  // namespace kdxsim
