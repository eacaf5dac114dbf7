// libSorvane.so as the program loads it: by full path, with only its two exports visible.
#include "Sorvane/NetIoInterface.h"
#include "platform/core/ByteReader.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Opening happens in the member initialiser and closing in the destructor, so a test holds the
// library for exactly its own scope. RTLD_NOW makes the load itself fail when a function can't be
// resolved, and a null handle skips dlclose.
struct Library {
    void *handle = dlopen(SORVANE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ~Library() {
        if (handle)
            dlclose(handle);
    }
};

// A file that can't be opened gives an empty vector. No ELF header can be read from it, so the
// symbol set comes out empty and the export test fails.
std::vector<uint8_t> readFile(const char *path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool sectionHeader(const std::vector<uint8_t> &file, uint64_t offset, Elf64_Shdr &out) {
    platform::ByteReader reader(file.data(), file.size());
    return reader.seek(offset) && reader.record(out);
}

// The names the dynamic symbol table defines with global or weak binding.
std::set<std::string> definedDynamicSymbols(const std::vector<uint8_t> &file) {
    std::set<std::string> names;
    Elf64_Ehdr header{};
    platform::ByteReader reader(file.data(), file.size());
    if (!reader.record(header))
        return names;
    // Header i sits at e_shoff + i * e_shentsize: with e_shoff 1000 and 64-byte entries, header 3
    // is at 1192. The cast keeps the product in 64 bits.
    for (uint16_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr symbols{}, strings{};
        if (!sectionHeader(file, header.e_shoff + uint64_t(i) * header.e_shentsize, symbols) ||
            symbols.sh_type != SHT_DYNSYM)
            continue;
        // For a dynamic symbol table, sh_link is the section index of the string table that its
        // st_name offsets point into.
        if (!sectionHeader(file, header.e_shoff + uint64_t(symbols.sh_link) * header.e_shentsize, strings))
            continue;
        platform::ByteReader table(file.data(), file.size());
        if (!table.seek(symbols.sh_offset))
            continue;
        for (uint64_t n = 0; n < symbols.sh_size / sizeof(Elf64_Sym); ++n) {
            Elf64_Sym symbol{};
            if (!table.record(symbol))
                break;
            int binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined entries are imports and local ones can't be bound from outside, so neither
            // counts as an export.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            platform::ByteReader name(file.data(), file.size());
            std::string text;
            // The bound keeps a name near the end of the file from being read past it.
            if (name.seek(strings.sh_offset + symbol.st_name))
                name.text8(text, std::min<size_t>(256, name.remaining()));
            names.insert(text);
        }
    }
    return names;
}

void ignore(NetHandle, NetNotifyCode, NetResult *, NetBuffer *, void *) {}

} // namespace

TEST(Exports, OnlyQueryInterfaceAndReleaseInterfaceAreDefined) {
    EXPECT_EQ(definedDynamicSymbols(readFile(SORVANE_LIBRARY_PATH)),
              (std::set<std::string>{"QueryInterface", "ReleaseInterface"}));
}

TEST(Exports, InternalNamesCannotBeLookedUp) {
    Library library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    // Four names are in mangled form, as the compiler would export them, and one is plain in case
    // it were given C linkage.
    const char *internal[] = {
        "_Z11StartClientP14NetIoInterfaceP12NetErrorInfo",
        "_Z14AllocSocketObjP11RoleContexti",
        "_Z16UpdateCloseStateP9SocketObj",
        "_ZN8platform10DebugTraceEPKcz",
        "StartClient",
    };
    for (const char *name : internal)
        EXPECT_EQ(dlsym(library.handle, name), nullptr) << name;
}

TEST(Exports, TheLoadedLibraryBuildsAndReleasesATable) {
    Library library;
    ASSERT_NE(library.handle, nullptr) << dlerror();
    auto query = reinterpret_cast<QueryInterfaceProc>(dlsym(library.handle, "QueryInterface"));
    auto release = reinterpret_cast<ReleaseInterfaceProc>(dlsym(library.handle, "ReleaseInterface"));
    ASSERT_NE(query, nullptr);
    ASSERT_NE(release, nullptr);
    NetErrorRecord error;
    // No context is passed, since the callback looks at none of its arguments.
    NetInterfaceParams params{ignore, &error.info};
    NetIoInterface *table = query(NETIO_INTERFACE_ID, &params);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->StartClient(table, &error.info), 1);
    table->StopClient(table);
    // The table goes back while the library is still loaded, because its entries and this function
    // point into it.
    EXPECT_NE(release(NETIO_INTERFACE_ID, table), 0);
}
