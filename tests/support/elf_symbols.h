// The functions and objects a shared library exports, read from its file's
// dynamic symbol table as the loader sees it (32- or 64-bit ELF).
#pragma once

#include <set>
#include <string>

namespace kdxtest {

// Names the dynamic symbol table defines with global or weak binding. False,
// with `error` set, when the file cannot be read or holds no such table.
bool ExportedSymbols(const std::string& path, std::set<std::string>* names, std::string* error);

}  // namespace kdxtest
