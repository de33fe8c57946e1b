// Windows, run in code page 936: saves and loads at paths whose characters have 0x5C, the
// backslash, as their second byte (誠 D5 5C, 運 DF 5C, 錦 E5 5C, 衆 D0 5C, 謀 D6 5C, 診 D4 5C),
// in the file name and in a folder name, and at plain paths; through the document library
// and through the host list export. Everything must read back byte for byte and leave no
// temporary file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "litexml/xml_document.h"
#include "platform/file_replace.h"
#include "platform/readable_file.h"
#include "platform/win/path_text.h"
#include "velmora/velmora.h"

namespace velmora {
namespace {

using platform::ReadableFile;
using platform::ReadOpenStatus;
using platform::ReplacementFile;
using platform::ReplaceStatus;

// GBK bytes.
const char kChengYun[] = "\xD5\x5C\xDF\x5C";                         // 誠運
const char kJinZhongMouZhen[] = "\xE5\x5C\xD0\x5C\xD6\x5C\xD4\x5C";  // 錦衆謀診
const char kZhuZhan[] = "\xD6\xF7\xD5\xBE";                          // 主站

const char kPassword[] = "gbk-test-password";

// The bytes of a file through the ANSI file functions.
std::string ReadBytes(const std::string& path) {
    ReadableFile file;
    if (file.Open(path.c_str()) != ReadOpenStatus::kOpened)
        return "<cannot open>";
    std::string bytes(static_cast<size_t>(file.Size()), '\0');
    if (file.Read(&bytes[0], bytes.size()) != file.Size())
        return "<cannot read>";
    return bytes;
}

// The names in a folder, through FindFirstFileA.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (std::strcmp(found.cFileName, ".") != 0 && std::strcmp(found.cFileName, "..") != 0)
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

void RemoveTree(const std::string& folder) {
    for (const std::string& name : Names(folder)) {
        const std::string path = folder + "\\" + name;
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            RemoveTree(path);
        } else {
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
    }
    RemoveDirectoryA(folder.c_str());
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char item[4];
    for (const char c : bytes) {
        std::snprintf(item, sizeof(item), "%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += item;
    }
    return out;
}

// One place to save to: folders below the scratch folder and a file name in the last.
struct PathCase {
    const char* what;
    std::vector<std::string> folders;
    std::string file;
};

class GbkPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(936u, GetACP())
            << "not in code page 936: run through wine-run.sh --zh-cn-locales";
        char temp[MAX_PATH];
        ASSERT_NE(0u, GetTempPathA(sizeof(temp), temp));
        m_scratch = std::string(temp) + "velmora-gbk-" + std::to_string(GetCurrentProcessId()) +
                    "-" + std::to_string(GetTickCount());
        ASSERT_TRUE(CreateDirectoryA(m_scratch.c_str(), nullptr));
        m_cases = {
            {"plain folder, plain name", {"plain"}, "config"},
            {"plain folder, name with 5C trail bytes", {"plain"}, kJinZhongMouZhen},
            {"folder with 5C trail bytes, plain name", {kChengYun}, "config"},
            {"both with 5C trail bytes", {kChengYun}, kJinZhongMouZhen},
            // Trail bytes 5C right before a separator and at the end of the name.
            {"nested, trail bytes next to separators",
             {kChengYun, kChengYun},
             std::string("a") + kChengYun},
        };
        for (size_t i = 0; i < m_cases.size(); ++i) {
            // A folder of its own for each case, so that each sees only its own files.
            PathCase& c = m_cases[i];
            c.folders.insert(c.folders.begin(), "case" + std::to_string(i));
            std::string folder = m_scratch;
            for (const std::string& name : c.folders) {
                folder += "\\" + name;
                CreateDirectoryA(folder.c_str(), nullptr);
            }
            ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.c_str())) << Hex(folder);
        }
    }
    void TearDown() override {
        if (!m_scratch.empty())
            RemoveTree(m_scratch);
    }
    std::string Folder(const PathCase& c) const {
        std::string folder = m_scratch;
        for (const std::string& name : c.folders)
            folder += "\\" + name;
        return folder;
    }

    std::string m_scratch;
    std::vector<PathCase> m_cases;
};

TEST_F(GbkPathTest, ReplacementFileCreatesItsTemporaryFileInTheTargetsFolder) {
    for (const PathCase& c : m_cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Folder(c) + "\\" + c.file + ".xml";
        ReplacementFile file;
        ASSERT_EQ(ReplaceStatus::kOk, file.Open(path.c_str()));
        // The folder's path, a separator, then the temporary file's own name "~vm....tmp".
        const std::string temporary = file.TemporaryPath();
        EXPECT_EQ(Folder(c) + "\\~vm", temporary.substr(0, Folder(c).size() + 4)) << Hex(temporary);
        EXPECT_EQ(Folder(c).size() + 1 + 15, temporary.size()) << Hex(temporary);
        ASSERT_EQ(ReplaceStatus::kOk, file.Write("<a/>", 4));
        ASSERT_EQ(ReplaceStatus::kOk, file.Commit());
        EXPECT_EQ("<a/>", ReadBytes(path));
    }
}

TEST_F(GbkPathTest, DocumentSavesAndLoadsByteForByte) {
    for (const PathCase& c : m_cases) {
        for (const char* password : {static_cast<const char*>(nullptr), kPassword}) {
            SCOPED_TRACE(std::string(c.what) + (password ? ", encrypted" : ", plain"));
            const std::string path = Folder(c) + "\\" + c.file + (password ? ".xmb" : ".xml");
            XmlDocument doc("ProfileOfSystem", 936, 936);
            XmlNode* item = doc.AddChild(doc.GetRootElement(), "Classification", kXmlElement, 2);
            ASSERT_NE(nullptr, item);
            doc.SetAttribute(item, "QsTag", kChengYun);
            doc.SetAttribute(item, "Name", kJinZhongMouZhen);
            int needed = 0;
            ASSERT_EQ(1, doc.SaveToMemory(nullptr, 0, &needed));
            std::vector<char> text(static_cast<size_t>(needed));
            int length = 0;
            ASSERT_EQ(1, doc.SaveToMemory(text.data(), needed, &length));
            const std::string expected(text.data(), static_cast<size_t>(length));

            ASSERT_EQ(1, doc.SaveFile(path.c_str(), password, platform::DefaultServices().files))
                << Hex(path);
            const std::vector<std::string> names = Names(Folder(c));
            EXPECT_EQ(1u, names.size()) << "a temporary file was left";
            if (password == nullptr) {
                EXPECT_EQ(Hex(expected), Hex(ReadBytes(path)));
            }

            XmlDocument loaded("ProfileOfSystem", 936, 936);
            ASSERT_EQ(1,
                      loaded.LoadFile(path.c_str(), password, platform::DefaultServices().files));
            needed = 0;
            ASSERT_EQ(1, loaded.SaveToMemory(nullptr, 0, &needed));
            std::vector<char> again(static_cast<size_t>(needed));
            ASSERT_EQ(1, loaded.SaveToMemory(again.data(), needed, &length));
            EXPECT_EQ(Hex(expected), Hex(std::string(again.data(), static_cast<size_t>(length))));

            // A second save replaces the file and still leaves only it.
            const std::string first = ReadBytes(path);
            doc.SetAttribute(item, "Changed", "1");
            ASSERT_EQ(1, doc.SaveFile(path.c_str(), password, platform::DefaultServices().files));
            EXPECT_NE(first, ReadBytes(path));
            EXPECT_EQ(names, Names(Folder(c)));
            DeleteFileA(path.c_str());
        }
    }
}

// The name of a path starts after its last separator, and a trail byte 5C is none.
TEST(GbkPathTextTest, NameStartsAfterTheLastSeparatorCharacter) {
    ASSERT_EQ(936u, GetACP());
    struct NameCase {
        std::string path;
        size_t offset;
    };
    const NameCase kCases[] = {
        {kChengYun, 0},
        {std::string("dir\\") + kChengYun, 4},
        {std::string(kChengYun) + "\\" + kJinZhongMouZhen, 5},
        {std::string("C:") + kChengYun, 2},
        {std::string("C:\\") + kChengYun + "\\" + "a" + kChengYun, 8},
        {std::string("\\\\server\\") + kChengYun + "/x", 14},
    };
    for (const NameCase& c : kCases) {
        SCOPED_TRACE(Hex(c.path));
        EXPECT_EQ(c.offset, platform::win::NamePartOffset(c.path.c_str()));
    }
    // The same name in other folders, and in other case, gives the same hash.
    EXPECT_EQ(
        platform::win::NameHash((std::string("a\\") + kChengYun + "X.xml").c_str()),
        platform::win::NameHash((std::string(kChengYun) + "\\" + kChengYun + "x.XML").c_str()));
}

JyHostTable HostTable() {
    JyHostTable table;
    std::memset(&table, 0, sizeof(table));
    table.nHostCount = 2;
    std::snprintf(table.szHostName[0], sizeof(table.szHostName[0]), "%s%s", kChengYun, kZhuZhan);
    std::snprintf(table.szHostAddress[0], sizeof(table.szHostAddress[0]), "10.0.0.1");
    table.wHostPort[0] = 7708;
    table.dwHostWeight[0] = 3;
    std::snprintf(table.szHostAreas[0], sizeof(table.szHostAreas[0]), "%s", kJinZhongMouZhen);
    table.nHostType[0] = 1;
    std::snprintf(table.szHostYybids[0], sizeof(table.szHostYybids[0]), "0001");
    std::snprintf(table.szHostName[1], sizeof(table.szHostName[1]), "plain host");
    std::snprintf(table.szHostAddress[1], sizeof(table.szHostAddress[1]), "host.example");
    table.wHostPort[1] = 443;
    return table;
}

TEST_F(GbkPathTest, HostListWritesThenReadsBackThroughTheExport) {
    for (const PathCase& c : m_cases) {
        for (int useXmb : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (useXmb ? ", .xmb" : ", .xml"));
            const std::string path = Folder(c) + "\\" + c.file + ".xml";
            const JyHostTable written = HostTable();
            JyHostTable copy = written;
            ProcessJYHostFromXML("QS_GBK", path.c_str(), 0, 0, &copy, useXmb);
            const std::string stored = useXmb ? Folder(c) + "\\" + c.file + ".xmb" : path;
            EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(stored.c_str()))
                << "nothing was saved";
            EXPECT_EQ(1u, Names(Folder(c)).size()) << "a temporary file was left";

            JyHostTable read;
            std::memset(&read, 0xA5, sizeof(read));
            ProcessJYHostFromXML("QS_GBK", path.c_str(), 1, 0, &read, useXmb);
            EXPECT_EQ(0, std::memcmp(&written, &read, sizeof(read)))
                << "the list did not read back";
            DeleteFileA(stored.c_str());
        }
    }
}

// One document name in the forms a user types: root-relative with either separator, and with
// its drive and forward slashes, in a folder on the drive of the current folder (Wine: Z:,
// where a path that starts with one "/" also reads as a Unix path; see platform/README.md).
// Each form must write and read back through the export.
TEST_F(GbkPathTest, ForwardSlashesAndRootRelativePathsWriteAndRead) {
    const char kZhongWen[] = "\xD6\xD0\xCE\xC4";  // 中文
    char current[MAX_PATH];
    ASSERT_NE(0u, GetCurrentDirectoryA(sizeof(current), current));
    ASSERT_EQ(':', current[1]) << current;
    const std::string folder =
        std::string(current) + "\\velmora-gbk-slashes-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    const std::string backslashed = folder.substr(2) + "\\" + kZhongWen + ".xml";
    std::string slashed = backslashed;
    for (char& c : slashed)
        c = c == '\\' ? '/' : c;
    const std::string forms[] = {backslashed, slashed, folder.substr(0, 2) + slashed,
                                 folder.substr(0, 2) + backslashed};
    for (const std::string& path : forms) {
        SCOPED_TRACE(Hex(path));
        const JyHostTable written = HostTable();
        JyHostTable copy = written;
        ProcessJYHostFromXML("QS_GBK", path.c_str(), 0, 0, &copy, 0);
        EXPECT_EQ(1u, Names(folder).size()) << "nothing was saved, or a temporary file was left";
        JyHostTable read;
        std::memset(&read, 0xA5, sizeof(read));
        ProcessJYHostFromXML("QS_GBK", path.c_str(), 1, 0, &read, 0);
        EXPECT_EQ(0, std::memcmp(&written, &read, sizeof(read))) << "the list did not read back";
        DeleteFileA(path.c_str());
    }
    RemoveTree(folder);
}

}  // namespace
}  // namespace velmora
