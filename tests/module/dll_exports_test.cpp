// Velmora.dll as the trading client sees it: loaded with LoadLibraryA, its export table
// holds only the three entry points at their ordinals, and its version resource carries the
// Chinese (PRC) texts.
#include <windows.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "velmora/velmora.h"

namespace {

// One export by name and ordinal. Clients may bind to either, so changing an ordinal breaks
// callers just as a rename does.
struct ExpectedExport {
    const char* name;
    WORD ordinal;
};

const ExpectedExport kExports[] = {
    {"GetWtDefInfoFromXML", 1},
    {"GetXUserHardInfo", 2},
    {"ProcessJYHostFromXML", 3},
};

class VelmoraDllTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body but TearDown still runs, which is why TearDown
    // checks the handle before freeing it.
    void SetUp() override {
        module_ = LoadLibraryA("Velmora.dll");
        ASSERT_NE(nullptr, module_) << "LoadLibraryA failed, error " << GetLastError();
    }
    void TearDown() override {
        if (module_ != nullptr) {
            EXPECT_TRUE(FreeLibrary(module_));
        }
    }

    // A module handle is the base address of the mapped image, so relative addresses from its
    // headers can be added to it directly, with no translation to file offsets.
    const unsigned char* Image() const { return reinterpret_cast<const unsigned char*>(module_); }

    // The export directory of the loaded image.
    const IMAGE_EXPORT_DIRECTORY* ExportDirectory() const {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(Image());
        // The 32-bit header type must match the DLL: in a 64-bit image the optional header is laid
        // out differently and the data directory starts at another offset.
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(Image() + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir =
            nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        if (dir.VirtualAddress == 0 || dir.Size == 0)
            return nullptr;
        return reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(Image() + dir.VirtualAddress);
    }

    // Every exported name with its ordinal.
    std::map<std::string, WORD> NamedExports() const {
        std::map<std::string, WORD> names;
        const IMAGE_EXPORT_DIRECTORY* exp = ExportDirectory();
        if (exp == nullptr)
            return names;
        // The two arrays run in parallel: entry i of one is the address of a name, entry i of the
        // other its index in the function table. That index is not yet the ordinal; Base must be
        // added, so index 2 with Base 1 is ordinal 3.
        const auto* nameRvas = reinterpret_cast<const DWORD*>(Image() + exp->AddressOfNames);
        const auto* indexes = reinterpret_cast<const WORD*>(Image() + exp->AddressOfNameOrdinals);
        for (DWORD i = 0; i < exp->NumberOfNames; ++i)
            names[reinterpret_cast<const char*>(Image() + nameRvas[i])] =
                static_cast<WORD>(exp->Base + indexes[i]);
        return names;
    }

    HMODULE module_ = nullptr;
};

// Looks for surplus exports and wrong ordinals. A missing name passes the loop here and is caught
// by EntryPointsResolveByNameAndOrdinal.
TEST_F(VelmoraDllTest, ExportsNothingButTheThreeEntryPoints) {
    const IMAGE_EXPORT_DIRECTORY* exp = ExportDirectory();
    ASSERT_NE(nullptr, exp) << "no export table";
    EXPECT_STREQ("Velmora.dll", reinterpret_cast<const char*>(Image() + exp->Name));

    const std::map<std::string, WORD> names = NamedExports();
    for (const auto& entry : names) {
        bool known = false;
        for (const ExpectedExport& e : kExports)
            if (entry.first == e.name) {
                known = true;
                EXPECT_EQ(e.ordinal, entry.second) << entry.first;
            }
        EXPECT_TRUE(known) << "unexpected export " << entry.first << " @" << entry.second;
    }
    // No entries reachable by ordinal only.
    const auto* functions = reinterpret_cast<const DWORD*>(Image() + exp->AddressOfFunctions);
    // Gaps between ordinals appear as zero entries in the function table and are not exports. A
    // nonzero entry without a name would make this count larger than the number of names.
    DWORD used = 0;
    for (DWORD i = 0; i < exp->NumberOfFunctions; ++i)
        if (functions[i] != 0)
            ++used;
    EXPECT_EQ(names.size(), used);
}

TEST_F(VelmoraDllTest, EntryPointsResolveByNameAndOrdinal) {
    for (const ExpectedExport& e : kExports) {
        SCOPED_TRACE(e.name);
        FARPROC byName = GetProcAddress(module_, e.name);
        // Needed beside the comparison below: if both lookups failed, two null pointers would
        // compare equal.
        EXPECT_NE(nullptr, byName) << "not exported";
        // The ordinal travels in the low word of the name pointer, which is how GetProcAddress
        // tells it from a string.
        EXPECT_EQ(byName, GetProcAddress(module_, MAKEINTRESOURCEA(e.ordinal)));
    }
}

// The text value name of the first translation's string table, or "" when missing.
std::string VersionText(const std::vector<unsigned char>& info, WORD language, WORD codePage,
                        const char* name) {
    char path[128];
    // The table's key is the language and code page as eight hex digits: language 0x0804 with code
    // page 1200 gives 080404b0.
    wsprintfA(path, "\\StringFileInfo\\%04x%04x\\%s", language, codePage, name);
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), path, &value, &length) || value == nullptr)
        return "";
    return std::string(static_cast<const char*>(value));
}

TEST_F(VelmoraDllTest, VersionResourceIsChinesePrcWithTheProductTexts) {
    char path[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameA(module_, path, sizeof path));
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_NE(0u, size) << "no version resource, error " << GetLastError();
    std::vector<unsigned char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    ASSERT_NE(nullptr, fixed);
    EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
    EXPECT_EQ(static_cast<DWORD>(VFT_DLL), fixed->dwFileType);
    // major.minor.patch of the headers; the fourth number is the build's.
    EXPECT_EQ(static_cast<DWORD>(VELMORA_VERSION_MAJOR << 16 | VELMORA_VERSION_MINOR),
              fixed->dwFileVersionMS);
    EXPECT_EQ(static_cast<DWORD>(VELMORA_VERSION_PATCH), HIWORD(fixed->dwFileVersionLS));

    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT translationBytes = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translations), &translationBytes));
    ASSERT_EQ(sizeof(Translation), translationBytes) << "exactly one translation";
    EXPECT_EQ(0x0804, translations[0].language);  // 2052, Chinese (PRC)

    const struct {
        const char* name;
        const char* value;
    } kTexts[] = {
        {"FileDescription", "Velmora DLL"},
        {"FileVersion", VELMORA_VERSION_STRING},
        {"InternalName", "Velmora"},
        {"OriginalFilename", "Velmora.DLL"},
        {"ProductName", "Velmora Dynamic Link Library"},
        {"ProductVersion", VELMORA_VERSION_STRING},
    };
    for (const auto& t : kTexts)
        EXPECT_EQ(t.value,
                  VersionText(info, translations[0].language, translations[0].codePage, t.name))
            << t.name;
}

// Callback for EnumResourceTypesA, with the caller's vector passed through context. A type is
// either a number stored in the pointer itself or a real string; reading the number as a string
// would access a bad address, so it is turned into text such as #16. Returning TRUE keeps the
// enumeration going.
BOOL CALLBACK CollectType(HMODULE, LPSTR type, LONG_PTR context) {
    auto* types = reinterpret_cast<std::vector<std::string>*>(context);
    types->push_back(IS_INTRESOURCE(type) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(type))
                                          : std::string(type));
    return TRUE;
}

TEST_F(VelmoraDllTest, VersionIsTheOnlyResource) {
    std::vector<std::string> types;
    EnumResourceTypesA(module_, &CollectType, reinterpret_cast<LONG_PTR>(&types));
    // Comparing the whole vector catches an extra type as well as an empty list, which is also
    // what a failed enumeration leaves.
    EXPECT_EQ(std::vector<std::string>{"#16"}, types);  // RT_VERSION
}

}  // namespace
