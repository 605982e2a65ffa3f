// The device build's own files (device/platform-build) held to the code:
// each module-definition file lists exactly what its library exports (its
// linker script and the built library's dynamic symbols), each image-builder
// entry names a library that has one, and the registry files hold every value
// the driver and the recording driver read, under the key and with the type
// the code reads it with, and nothing else.
//
// The values read are found in the sources: every RegQueryValueExW call,
// followed up through the functions that hand it its key and name (a
// parameter leads to the calls of that function, a handle to the
// RegOpenKeyExW that opened it, a table's field to the table's rows) down to
// literal names. A read the scan cannot follow fails the test, so a new way of
// reading the registry cannot slip by unchecked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/driver_library.h"
#include "tests/support/elf_symbols.h"

namespace {

namespace fs = std::filesystem;

const fs::path sourceRoot = KDX_SOURCE_DIR;
const fs::path deviceFiles = sourceRoot / "device" / "platform-build";

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream s;
    s << file.rdbuf();
    return s.str();
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Exports ----------------------------------------------------------------------

// The EXPORTS section of a module-definition file, and its LIBRARY name.
std::set<std::string> DefinitionExports(const fs::path& path, std::string* library) {
    std::set<std::string> names;
    bool inExports = false;
    for (std::string line : Lines(ReadAll(path))) {
        line = Trim(line.substr(0, line.find(';')));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "LIBRARY") {
            words >> *library;
            inExports = false;
        } else if (first == "EXPORTS") {
            inExports = true;
        } else if (inExports) {
            names.insert(first.substr(0, first.find('=')));
        }
    }
    return names;
}

// The names a version script makes global.
std::set<std::string> VersionScriptExports(const fs::path& path) {
    const std::string script = ReadAll(path);
    const size_t global = script.find("global:"), local = script.find("local:");
    std::set<std::string> names;
    if (global == std::string::npos || local == std::string::npos || local < global) return names;
    const std::string section = script.substr(global + 7, local - global - 7);
    const std::regex name("([A-Za-z_][A-Za-z0-9_]*)\\s*;");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), name); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

struct Library {
    const char* definition;     // in device/platform-build
    const char* versionScript;  // the workstation linker's list of exports
    std::string built;          // the library this build made
};

std::vector<Library> Libraries() {
    return {{"kdxdisp.def", "ddi/exports.map", kdxhost::DriverLibrary::DefaultPath()},
            {"kdxtrace.def", "trace/recorder/exports.map", KDX_TRACE_DRIVER_PATH}};
}

TEST(DeviceBuildFiles, DefinitionsListTheLibrariesExports) {
    for (const Library& library : Libraries()) {
        SCOPED_TRACE(library.definition);
        std::string name;
        const std::set<std::string> listed = DefinitionExports(deviceFiles / library.definition, &name);
        EXPECT_FALSE(listed.empty());
        EXPECT_EQ(listed, VersionScriptExports(sourceRoot / library.versionScript)) << library.versionScript;
        std::set<std::string> exported;
        std::string error;
        ASSERT_TRUE(kdxtest::ExportedSymbols(library.built, &exported, &error)) << error;
        EXPECT_EQ(listed, exported) << library.built;
        EXPECT_EQ("lib" + name, fs::path(library.built).stem().string()) << "LIBRARY names another library";
    }
}

// Every image-builder entry names a library with a module definition, and
// every such library has an entry.
TEST(DeviceBuildFiles, ImageEntriesNameTheLibraries) {
    std::set<std::string> defined, entered;
    for (const Library& library : Libraries()) {
        std::string name;
        DefinitionExports(deviceFiles / library.definition, &name);
        defined.insert(Lower(name) + ".dll");
    }
    for (const auto& entry : fs::directory_iterator(deviceFiles)) {
        if (entry.path().extension() != ".bib") continue;
        bool inModules = false;
        for (std::string line : Lines(ReadAll(entry.path()))) {
            line = Trim(line.substr(0, line.find(';')));
            if (line.empty()) continue;
            std::istringstream words(line);
            std::string module, path, memory, type;
            words >> module >> path >> memory >> type;
            if (module == "MODULES" || module == "FILES") {
                inModules = module == "MODULES";
                continue;
            }
            ASSERT_TRUE(inModules) << entry.path() << ": an entry outside MODULES: " << line;
            ASSERT_FALSE(type.empty()) << entry.path() << ": not name, path, memory and type: " << line;
            EXPECT_EQ(Lower(path.substr(path.find_last_of("\\/") + 1)), Lower(module)) << line;
            entered.insert(Lower(module));
        }
    }
    EXPECT_EQ(entered, defined);
}

// Registry files -----------------------------------------------------------------

constexpr char displayKey[] = "<the display's key>";

struct Value {
    std::string key;  // below HKEY_LOCAL_MACHINE
    std::string name;
    std::string type;  // "REG_DWORD", "REG_SZ", "REG_BINARY"
    std::string where;
};

// Values of a registry file, by lower-case key and name.
std::map<std::pair<std::string, std::string>, Value> RegistryFile(const fs::path& path) {
    std::map<std::pair<std::string, std::string>, Value> values;
    const std::regex section("\\[HKEY_LOCAL_MACHINE\\\\(.+)\\]");
    const std::regex entry("\"([^\"]+)\"=(dword:[0-9A-Fa-f]{1,8}|\"(?:[^\"\\\\]|\\\\.)*\"|hex:[0-9A-Fa-f,]*)");
    std::string key;
    int number = 0;
    for (const std::string& raw : Lines(ReadAll(path))) {
        ++number;
        const std::string line = Trim(raw);
        std::smatch m;
        const std::string where = path.filename().string() + ":" + std::to_string(number);
        if (line.empty() || line[0] == ';') continue;
        if (std::regex_match(line, m, section)) {
            key = m[1];
        } else if (std::regex_match(line, m, entry)) {
            EXPECT_FALSE(key.empty()) << where << ": a value before any key";
            const std::string data = m[2];
            const std::string type = data[0] == '"' ? "REG_SZ" : data[0] == 'd' ? "REG_DWORD" : "REG_BINARY";
            const bool added = values.emplace(std::pair{Lower(key), Lower(m[1])}, Value{key, m[1], type, where}).second;
            EXPECT_TRUE(added) << where << ": " << m[1] << " twice";
        } else {
            ADD_FAILURE() << where << ": not a key, a value or a comment: " << line;
        }
    }
    return values;
}

// The sources, lightly parsed ------------------------------------------------------

// A source file without its comments (string literals kept).
struct Source {
    std::string file;
    std::string code;

    int LineOf(size_t at) const { return 1 + static_cast<int>(std::count(code.begin(), code.begin() + at, '\n')); }
    std::string Where(size_t at) const { return file + ":" + std::to_string(LineOf(at)); }
};

Source Load(const fs::path& path) {
    const std::string text = ReadAll(path);
    std::string code;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i];
            code += text[i++];
            while (i < text.size() && text[i] != quote) {
                if (text[i] == '\\') code += text[i++];
                if (i < text.size()) code += text[i++];
            }
            if (i < text.size()) code += text[i];
        } else if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            code += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? text.size() : end + 2;
            code.append(static_cast<size_t>(std::count(text.begin() + i, text.begin() + stop, '\n')), '\n');
            code += ' ';
            i = stop - 1;
        } else {
            code += text[i];
        }
    }
    return {fs::relative(path, sourceRoot).string(), code};
}

bool IsWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The position of the quote that ends the string or character literal whose
// opening quote is at `at`.
size_t LiteralEnd(const std::string& code, size_t at) {
    size_t i = at + 1;
    while (i < code.size() && code[i] != code[at]) i += code[i] == '\\' ? 2 : 1;
    return std::min(i, code.size());
}

// The position of the bracket that closes the one at `open`; npos if none.
size_t Closing(const std::string& code, size_t open) {
    int depth = 0;
    for (size_t i = open; i < code.size(); ++i) {
        const char c = code[i];
        if (c == '"' || c == '\'') {
            i = LiteralEnd(code, i);
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) return i;
        }
    }
    return std::string::npos;
}

// The top-level comma-separated parts between the brackets at open and close.
std::vector<std::string> Parts(const std::string& code, size_t open, size_t close) {
    std::vector<std::string> parts;
    size_t start = open + 1;
    for (size_t i = open + 1; i < close; ++i) {
        const char c = code[i];
        if (c == '"' || c == '\'') {
            i = LiteralEnd(code, i);
        } else if (c == '(' || c == '[' || c == '{') {
            i = Closing(code, i);
        } else if (c == ',') {
            parts.push_back(Trim(code.substr(start, i - start)));
            start = i + 1;
        }
    }
    // An initialiser list may end in a comma.
    const std::string last = Trim(code.substr(start, close - start));
    if (!last.empty()) parts.push_back(last);
    return parts;
}

// The last identifier of a declaration ("const WCHAR* name" -> "name").
std::string DeclaredName(std::string declaration) {
    declaration = declaration.substr(0, declaration.find('='));
    size_t end = declaration.size();
    while (end > 0 && !IsWord(declaration[end - 1])) --end;
    size_t begin = end;
    while (begin > 0 && IsWord(declaration[begin - 1])) --begin;
    return declaration.substr(begin, end - begin);
}

// A function defined in a source: its name, parameters and body.
struct Function {
    std::string name;
    std::vector<std::string> parameters;
    size_t headerOpen = 0;  // the '(' of its parameter list
    size_t bodyBegin = 0, bodyEnd = 0;
};

std::vector<Function> Functions(const std::string& code) {
    static const std::set<std::string> notFunctions{"if", "for", "while", "switch", "catch", "return", "sizeof"};
    std::vector<Function> functions;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code[i] == '"' || code[i] == '\'') {
            i = LiteralEnd(code, i);
            continue;
        }
        if (code[i] != '{') continue;
        // "...(parameters) [const|noexcept|override|final] {"
        size_t at = i;
        for (;;) {
            while (at > 0 && std::isspace(static_cast<unsigned char>(code[at - 1]))) --at;
            size_t word = at;
            while (word > 0 && IsWord(code[word - 1])) --word;
            const std::string qualifier = code.substr(word, at - word);
            if (qualifier == "const" || qualifier == "noexcept" || qualifier == "override" || qualifier == "final") {
                at = word;
                continue;
            }
            break;
        }
        if (at == 0 || code[at - 1] != ')') continue;
        int depth = 0;
        size_t open = at - 1;
        for (;; --open) {
            depth += code[open] == ')' ? 1 : code[open] == '(' ? -1 : 0;
            if (depth == 0 || open == 0) break;
        }
        size_t nameEnd = open;
        while (nameEnd > 0 && std::isspace(static_cast<unsigned char>(code[nameEnd - 1]))) --nameEnd;
        size_t nameBegin = nameEnd;
        while (nameBegin > 0 && IsWord(code[nameBegin - 1])) --nameBegin;
        const std::string name = code.substr(nameBegin, nameEnd - nameBegin);
        if (name.empty() || notFunctions.count(name)) continue;
        Function f;
        f.name = name;
        for (const std::string& parameter : Parts(code, open, at - 1)) f.parameters.push_back(DeclaredName(parameter));
        f.headerOpen = open;
        f.bodyBegin = i;
        f.bodyEnd = Closing(code, i);
        functions.push_back(f);
    }
    return functions;
}

// A call of `name` in the code: where its '(' is, and its arguments.
struct Call {
    size_t at;
    std::vector<std::string> arguments;
};

std::vector<Call> Calls(const std::string& code, const std::string& name, const std::vector<Function>& functions) {
    std::vector<Call> calls;
    const std::regex call("\\b" + name + "\\s*(<[^;()]*>)?\\s*\\(");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
        const size_t open = static_cast<size_t>(it->position() + it->length() - 1);
        const bool definition = std::any_of(functions.begin(), functions.end(),
                                            [open](const Function& f) { return f.headerOpen == open; });
        if (definition) continue;
        const size_t close = Closing(code, open);
        if (close != std::string::npos) calls.push_back({open, Parts(code, open, close)});
    }
    return calls;
}

// The innermost function whose body holds `at`.
const Function* Enclosing(const std::vector<Function>& functions, size_t at) {
    const Function* found = nullptr;
    for (const Function& f : functions)
        if (f.bodyBegin < at && at < f.bodyEnd && (!found || f.bodyBegin > found->bodyBegin)) found = &f;
    return found;
}

std::optional<std::string> Literal(const std::string& expression) {
    std::smatch m;
    if (!std::regex_match(expression, m, std::regex("u\"((?:[^\"\\\\]|\\\\.)*)\""))) return std::nullopt;
    std::string text;
    const std::string body = m[1];
    for (size_t i = 0; i < body.size(); ++i) text += body[i] == '\\' && i + 1 < body.size() ? body[++i] : body[i];
    return text;
}

// The wide string a named array is initialised with ("WCHAR name[] = u"...";").
std::optional<std::string> Constant(const std::vector<Source>& sources, const std::string& name) {
    const std::regex definition("\\b" + name + "\\s*\\[[^\\]]*\\]\\s*=\\s*(u\"(?:[^\"\\\\]|\\\\.)*\")");
    for (const Source& source : sources) {
        std::smatch m;
        if (std::regex_search(source.code, m, definition)) return Literal(m[1]);
    }
    return std::nullopt;
}

// The registry types a function body names.
std::set<std::string> TypesNamed(const std::string& body) {
    std::set<std::string> types;
    for (const char* type : {"REG_SZ", "REG_DWORD", "REG_BINARY"})
        if (std::regex_search(body, std::regex(std::string("\\b") + type + "\\b"))) types.insert(type);
    return types;
}

// Whether the data size handed to RegQueryValueExW (its sixth argument,
// "&size") starts as 4 bytes or the size of a 32-bit word.
bool ReadsFourBytes(const std::string& body, const std::string& sizeArgument) {
    if (sizeArgument.empty() || sizeArgument[0] != '&') return false;
    const std::string size = sizeArgument.substr(1);
    std::smatch m;
    if (!std::regex_search(body, m, std::regex("\\b" + size + "\\s*=\\s*([^,;]+)"))) return false;
    const std::string start = Trim(m[1]);
    if (start == "4") return true;
    if (!std::regex_match(start, m, std::regex("sizeof\\s*\\(?\\s*(\\w+)\\s*\\)?"))) return false;
    const std::string operand = m[1];
    if (operand == "DWORD" || operand == "uint32_t") return true;
    return std::regex_search(body, std::regex("\\b(DWORD|uint32_t)\\s+(\\w+\\s*=[^,;]*,\\s*)*" + operand + "\\b"));
}

// A read followed part of the way: in `function` of `source`, the
// expressions that give the key (a handle, or a path once its RegOpenKeyExW
// is found) and the value's name, and the types named on the way.
struct Pending {
    const Source* source;
    const Function* function;
    std::string key;
    bool keyIsPath;
    std::string name;
    std::set<std::string> types;
    bool fourBytes;
    std::string where;  // of the RegQueryValueExW call, and of the call that names the value
    int steps;
};

// Every value the sources read: key (or displayKey), name and type. A read
// that cannot be followed is a test failure.
std::vector<Value> RegistryReads(const std::vector<Source>& sources) {
    std::vector<Value> reads;
    std::vector<Pending> pending;
    std::map<const Source*, std::vector<Function>> functions;
    for (const Source& source : sources) functions[&source] = Functions(source.code);
    for (const Source& source : sources) {
        for (const Call& call : Calls(source.code, "RegQueryValueExW", functions[&source])) {
            const Function* in = Enclosing(functions[&source], call.at);
            if (!in || call.arguments.size() != 6) {
                ADD_FAILURE() << source.Where(call.at) << ": a RegQueryValueExW call the scan cannot read";
                continue;
            }
            const std::string body = source.code.substr(in->bodyBegin, in->bodyEnd - in->bodyBegin);
            pending.push_back({&source, in, call.arguments[0], false, call.arguments[1], TypesNamed(body),
                               ReadsFourBytes(body, call.arguments[5]), source.Where(call.at), 0});
        }
    }
    auto isParameter = [](const Function* f, const std::string& expression) {
        return std::find(f->parameters.begin(), f->parameters.end(), expression) != f->parameters.end();
    };
    const std::regex tableField("(\\w+)\\[[^\\]]*\\]\\.(\\w+)");
    while (!pending.empty()) {
        Pending p = pending.back();
        pending.pop_back();
        const std::string& code = p.source->code;
        const std::vector<Function>& all = functions[p.source];
        const std::string body = code.substr(p.function->bodyBegin, p.function->bodyEnd - p.function->bodyBegin);
        if (++p.steps > 8) {
            ADD_FAILURE() << p.where << ": the read's key and name lead too far";
            continue;
        }
        // A handle opened here: its path.
        if (!p.keyIsPath && !isParameter(p.function, p.key)) {
            bool opened = false;
            for (const Call& open : Calls(body, "RegOpenKeyExW", {}))
                if (open.arguments.size() == 5 && open.arguments[4] == "&" + p.key) {
                    p.key = open.arguments[1];
                    p.keyIsPath = opened = true;
                }
            if (!opened) {
                ADD_FAILURE() << p.where << ": no RegOpenKeyExW in " << p.function->name << " opens " << p.key;
                continue;
            }
        }
        // A parameter: the arguments of every call of this function.
        if (isParameter(p.function, p.key) || isParameter(p.function, p.name)) {
            const std::vector<Call> callers = Calls(code, p.function->name, all);
            if (callers.empty()) ADD_FAILURE() << p.where << ": " << p.function->name << " is never called";
            for (const Call& caller : callers) {
                Pending next = p;
                next.function = Enclosing(all, caller.at);
                if (!next.function || caller.arguments.size() != p.function->parameters.size()) {
                    ADD_FAILURE() << p.source->Where(caller.at) << ": a call of " << p.function->name
                                  << " the scan cannot read";
                    continue;
                }
                next.where = p.where.substr(0, p.where.find(' ')) + " (from " + p.source->Where(caller.at) + ")";
                for (size_t i = 0; i < caller.arguments.size(); ++i) {
                    if (p.function->parameters[i] == p.key) next.key = caller.arguments[i];
                    if (p.function->parameters[i] == p.name) next.name = caller.arguments[i];
                }
                const std::set<std::string> more = TypesNamed(
                    code.substr(next.function->bodyBegin, next.function->bodyEnd - next.function->bodyBegin));
                next.types.insert(more.begin(), more.end());
                pending.push_back(next);
            }
            continue;
        }
        // A table's field: one read per row of the table.
        std::smatch field;
        const std::string& tabled = std::regex_match(p.name, field, tableField) ? p.name : p.key;
        if (std::regex_match(tabled, field, tableField)) {
            const std::string table = field[1];
            // The table and its row type, in this function or else in the file.
            const std::string& scope = body.find(table + "[]") != std::string::npos ? body : code;
            std::smatch declared;
            const bool found = std::regex_search(
                scope, declared, std::regex("(\\w+)\\s+" + table + "\\s*\\[\\s*\\]\\s*=\\s*\\{"));
            std::smatch type;
            const std::string rowType = found ? declared[1].str() : "";
            const std::string& typeScope = scope.find("struct " + rowType) != std::string::npos ? scope : code;
            if (!found || !std::regex_search(typeScope, type, std::regex("struct\\s+" + rowType + "\\s*\\{"))) {
                ADD_FAILURE() << p.where << ": cannot find the table " << table << " and its type";
                continue;
            }
            const size_t typeOpen = static_cast<size_t>(type.position() + type.length() - 1);
            std::vector<std::string> members;
            const std::string memberList = typeScope.substr(typeOpen + 1, Closing(typeScope, typeOpen) - typeOpen - 1);
            for (const std::string& declaration : Lines(std::regex_replace(memberList, std::regex(";"), "\n")))
                if (!Trim(declaration).empty()) members.push_back(DeclaredName(declaration));
            const size_t rowsOpen = static_cast<size_t>(declared.position() + declared.length() - 1);
            for (const std::string& row : Parts(scope, rowsOpen, Closing(scope, rowsOpen))) {
                if (row.size() < 2 || row.front() != '{' || row.back() != '}') {
                    ADD_FAILURE() << p.where << ": a row of " << table << " the scan cannot read: " << row;
                    continue;
                }
                const std::vector<std::string> cells = Parts(row, 0, row.size() - 1);
                Pending next = p;
                for (size_t i = 0; i < members.size() && i < cells.size(); ++i) {
                    const std::regex use(table + "\\[[^\\]]*\\]\\." + members[i]);
                    if (std::regex_match(p.key, use)) next.key = cells[i];
                    if (std::regex_match(p.name, use)) next.name = cells[i];
                }
                if (next.key == p.key && next.name == p.name) {
                    ADD_FAILURE() << p.where << ": a row of " << table << " the scan cannot read: " << row;
                    continue;
                }
                pending.push_back(next);
            }
            continue;
        }
        // Literal names, named constants, or the display's own key.
        auto resolve = [&](const std::string& expression) -> std::optional<std::string> {
            if (auto literal = Literal(expression)) return literal;
            if (std::regex_search(expression, std::regex("(^|[.>])registryPath$"))) return std::string(displayKey);
            if (std::regex_match(expression, std::regex("\\w+"))) return Constant(sources, expression);
            return std::nullopt;
        };
        const std::optional<std::string> key = resolve(p.key), name = resolve(p.name);
        if (!key || !name) {
            ADD_FAILURE() << p.where << ": cannot tell which value it reads (key " << p.key << ", name " << p.name
                          << ", in " << p.function->name << ")";
            continue;
        }
        std::set<std::string> types = p.types;
        if (types.empty() && p.fourBytes) types.insert("REG_DWORD");
        if (types.size() != 1) {
            ADD_FAILURE() << p.where << ": cannot tell which type " << *name << " is read as";
            continue;
        }
        reads.push_back({*key, *name, *types.begin(), p.where});
    }
    return reads;
}

std::vector<Source> Sources(const std::vector<const char*>& folders) {
    std::vector<Source> sources;
    for (const char* folder : folders)
        for (const auto& entry : fs::directory_iterator(sourceRoot / folder))
            if (entry.path().extension() == ".cpp") sources.push_back(Load(entry.path()));
    return sources;
}

// The display's key as the driver starts with it: the initial contents of
// its registry path.
std::string DisplayKey() {
    const std::optional<std::string> path = Constant(Sources({"ddi"}), "registryPath");
    return path ? *path : "";
}

using RegistryValues = std::map<std::pair<std::string, std::string>, Value>;

// Every value read is listed with the key and type it is read with; every
// value listed is read.
void ExpectSameValues(const std::vector<Value>& reads, const RegistryValues& listed, const RegistryValues& own,
                      const std::string& whose) {
    std::set<std::pair<std::string, std::string>> read;
    for (const Value& value : reads) {
        const std::string key = value.key == displayKey ? DisplayKey() : value.key;
        const auto entry = listed.find({Lower(key), Lower(value.name)});
        read.insert({Lower(key), Lower(value.name)});
        if (entry == listed.end()) {
            ADD_FAILURE() << value.where << ": " << whose << " reads \"" << value.name << "\" under " << key
                          << ", which no registry file lists";
            continue;
        }
        EXPECT_EQ(entry->second.type, value.type)
            << value.where << ": " << value.name << " is read as " << value.type << ", " << entry->second.where;
    }
    for (const auto& [id, value] : own)
        EXPECT_TRUE(read.count(id)) << value.where << ": " << whose << " never reads \"" << value.name << "\"";
}

TEST(DeviceBuildFiles, RegistryFilesHoldEveryValueTheCodeReads) {
    ASSERT_FALSE(DisplayKey().empty()) << "cannot find the driver's registry path";
    const RegistryValues display = RegistryFile(deviceFiles / "kdxdisp.reg");
    const RegistryValues recording = RegistryFile(deviceFiles / "kdxtrace.reg");
    RegistryValues both = display;
    for (const auto& [id, value] : recording) {
        const bool added = both.emplace(id, value).second;
        EXPECT_TRUE(added) << value.where << ": " << value.name << " is in kdxdisp.reg already";
    }

    const std::vector<Value> driverReads = RegistryReads(Sources({"ddi", "engine", "raster", "device"}));
    const std::vector<Value> recorderReads = RegistryReads(Sources({"trace/recorder"}));
    EXPECT_FALSE(driverReads.empty());
    EXPECT_FALSE(recorderReads.empty());
    // The driver's values are all in kdxdisp.reg; the recording driver reads
    // its own and some of the driver's.
    ExpectSameValues(driverReads, display, display, "the driver");
    ExpectSameValues(recorderReads, both, recording, "the recording driver");
}

}  // namespace
