/*
 * Loads a whole file into memory and walks its section headers to the dynamic symbol table,
 * collecting the names defined there. ExportedSymbols checks the magic bytes and picks the 32- or
 * 64-bit structures for DefinedDynamicSymbols. That walk fetches each structure through ReadAt, so
 * an offset past the end fails the read.
 */
#include "tests/support/elf_symbols.h"

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace kdxtest {

namespace {

// Reads a T at offset, false when it lies outside the file.
template <typename T>
bool ReadAt(const std::vector<char>& file, uint64_t offset, T* value) {
    // Checking the offset first keeps the subtraction from wrapping: at offset 96 of 100 bytes, 4
    // remain and an 8-byte T is refused.
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(value, file.data() + offset, sizeof(T));
    return true;
}

// Names inserted before a failed read stay in the set.
template <typename Ehdr, typename Shdr, typename Sym>
bool DefinedDynamicSymbols(const std::vector<char>& file, std::set<std::string>* names) {
    Ehdr header;
    if (!ReadAt(file, 0, &header)) return false;
    bool found = false;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Shdr section;
        if (!ReadAt(file, header.e_shoff + uint64_t{i} * header.e_shentsize, &section)) return false;
        if (section.sh_type != SHT_DYNSYM) continue;
        Shdr strings;
        // A symbol table's sh_link is the section index of its string table.
        if (!ReadAt(file, header.e_shoff + uint64_t{section.sh_link} * header.e_shentsize, &strings)) return false;
        found = true;
        for (uint64_t at = 0; at + sizeof(Sym) <= section.sh_size; at += sizeof(Sym)) {
            Sym symbol;
            if (!ReadAt(file, section.sh_offset + at, &symbol)) return false;
            // The upper four bits hold the binding: 0x12 gives 1, STB_GLOBAL.
            const unsigned binding = symbol.st_info >> 4;
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
            const uint64_t name = strings.sh_offset + symbol.st_name;
            if (name >= file.size()) return false;
            // The limit stops an unterminated name at the file's end.
            names->insert(std::string(file.data() + name, strnlen(file.data() + name, file.size() - name)));
        }
    }
    return found;
}

}  // namespace

bool ExportedSymbols(const std::string& path, std::set<std::string>* names, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size test comes first so that e_ident, including EI_CLASS below, is there to read.
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) {
        *error = path + " is not an ELF file";
        return false;
    }
    const bool read = file[EI_CLASS] == ELFCLASS64
                          ? DefinedDynamicSymbols<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(file, names)
                          : DefinedDynamicSymbols<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(file, names);
    if (!read) *error = "no readable dynamic symbol table in " + path;
    return read;
}

}  // namespace kdxtest
