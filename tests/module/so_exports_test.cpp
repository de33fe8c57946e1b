// libvelmora.so exports the three entry points and nothing else: its defined global
// dynamic symbols, read from the file, are exactly those names, and they resolve at run time.
#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Two tests look at the library from opposite sides. One reads the file's bytes and walks its ELF
// tables without loading it, so a surplus export shows up by name. The other loads the library and
// asks the dynamic linker for symbols. Both take this set as the expected answer, so a new export
// has to be added here too.
const std::set<std::string> kEntryPoints = {"GetWtDefInfoFromXML", "GetXUserHardInfo",
                                            "ProcessJYHostFromXML"};

// Names of the defined global and weak symbols of a 64-bit ELF file's dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::vector<char>& file) {
    std::set<std::string> names;
    // A file that is too short, not 64-bit ELF or cut within its section headers gives an empty
    // set, which can't equal kEntryPoints, so the test fails.
    if (file.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    for (size_t i = 0; i < sections.size(); ++i) {
        const size_t at = header.e_shoff + i * header.e_shentsize;
        if (at + sizeof(Elf64_Shdr) > file.size())
            return names;
        std::memcpy(&sections[i], file.data() + at, sizeof(Elf64_Shdr));
    }
    for (const Elf64_Shdr& s : sections) {
        if (s.sh_type != SHT_DYNSYM || s.sh_link >= sections.size())
            continue;
        // For a dynamic symbol table, sh_link is the index of its string table, and st_name is an
        // offset into that.
        const Elf64_Shdr& strings = sections[s.sh_link];
        for (size_t at = s.sh_offset; at + sizeof(Elf64_Sym) <= s.sh_offset + s.sh_size;
             at += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, file.data() + at, sizeof sym);
            const int binding = ELF64_ST_BIND(sym.st_info);
            // Undefined entries are what the library imports; local ones can't be bound from
            // outside.
            if (sym.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            if (strings.sh_offset + sym.st_name < file.size())
                names.insert(file.data() + strings.sh_offset + sym.st_name);
        }
    }
    return names;
}

TEST(SharedLibraryExportsTest, OnlyTheThreeEntryPointsAreDefined) {
    std::ifstream in(VELMORA_SHARED_LIBRARY, std::ios::binary);
    ASSERT_TRUE(in) << VELMORA_SHARED_LIBRARY;
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<char> file((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    EXPECT_EQ(kEntryPoints, DefinedDynamicSymbols(file));
}

TEST(SharedLibraryExportsTest, EntryPointsResolveAndInternalsDoNot) {
    void* library = dlopen(VELMORA_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, library) << dlerror();
    for (const std::string& name : kEntryPoints)
        EXPECT_NE(nullptr, dlsym(library, name.c_str())) << name;
    // The mangled form of velmora::BoundedFormat(char*, int, const char*, ...).
    EXPECT_EQ(nullptr, dlsym(library, "_ZN7velmora13BoundedFormatEPciPKcz"));
    dlclose(library);
}

}  // namespace
