// Windows: what a replacing save keeps of the file it replaces, and the save in place into a
// folder that takes no new file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_replace.h"
#include "platform/readable_file.h"
#include "testkit/files.h"
#include "testkit/scratch_folder.h"

namespace velmora {
namespace {

using platform::ReplacementFile;
using platform::ReplaceStatus;

TEST(WinReplacementFileTest, KeepsHiddenSystemAndArchiveAttributes) {
    testkit::ScratchFolder folder("attributes");
    const std::string path = folder.File("config.xml");
    ASSERT_TRUE(testkit::WriteFileBytes(path, "old"));
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    // Set after the content is written, because on Windows opening a hidden or system file for
    // truncation can fail with access denied.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), kept));
    ReplacementFile file;
    ASSERT_EQ(ReplaceStatus::kOk, file.Open(path.c_str()));
    ASSERT_EQ(ReplaceStatus::kOk, file.Write("new", 3));
    ASSERT_EQ(ReplaceStatus::kOk, file.Commit());
    EXPECT_EQ("new", testkit::ReadFileBytes(path));
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // Must come before the mask check: INVALID_FILE_ATTRIBUTES has every bit set and would pass
    // it.
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    // Masked, so that other bits the file system adds do not matter.
    EXPECT_EQ(kept, attributes & kept);
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program's hold on the file: a short one without any sharing delays a read, which
// then gets the file; one that does not share deletion keeps a save from replacing the file
// for longer than it waits, and the save fails as held open, the file as it was.
TEST(WinReplacementFileTest, HoldsOfAnotherProgramDelayAReadAndFailASaveWithTheirCause) {
    testkit::ScratchFolder folder("held");
    const std::string path = folder.File("config.xml");
    ASSERT_TRUE(testkit::WriteFileBytes(path, "old"));

    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    std::thread release([held] {
        Sleep(100);
        CloseHandle(held);
    });
    platform::ReadableFile reader;
    EXPECT_EQ(platform::ReadOpenStatus::kOpened, reader.Open(path.c_str()));
    reader.Close();
    release.join();

    held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    ReplacementFile file;
    ASSERT_EQ(ReplaceStatus::kOk, file.Open(path.c_str()));
    ASSERT_EQ(ReplaceStatus::kOk, file.Write("new", 3));
    EXPECT_EQ(ReplaceStatus::kInUse, file.Commit());
    CloseHandle(held);
    EXPECT_EQ("old", testkit::ReadFileBytes(path));
    EXPECT_EQ(std::vector<std::string>{"config.xml"}, folder.Names());
}

// The folder comes from tests/platform/locked_folder.sh (VELMORA_LOCKED_FOLDER, a Unix path,
// which Wine reads as one): Wine as root has no folder of its own that refuses new files.
TEST(WinReplacementFileTest, AFolderThatTakesNoNewFileGetsItsFileRewrittenInPlace) {
    const char* folder = std::getenv("VELMORA_LOCKED_FOLDER");
    if (folder == nullptr || folder[0] == '\0')
        GTEST_SKIP() << "no locked folder given (VELMORA_LOCKED_FOLDER)";
    const std::string probe = std::string(folder) + "\\probe.tmp";
    HANDLE made = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made != INVALID_HANDLE_VALUE) {
        CloseHandle(made);
        DeleteFileA(probe.c_str());
        GTEST_SKIP() << "the folder takes new files here";
    }
    const std::string path = std::string(folder) + "\\config.xml";
    // Longer than the file, then shorter: grown, and cut to its new length.
    const std::string contents[] = {"<new>" + std::string(5000, 'n') + "</new>\n", "<new/>\n"};
    for (const std::string& content : contents) {
        SCOPED_TRACE(content.size());
        ReplacementFile file;
        ASSERT_EQ(ReplaceStatus::kOk, file.Open(path.c_str()));
        EXPECT_TRUE(file.InPlace());
        ASSERT_EQ(ReplaceStatus::kOk, file.Write(content.data(), content.size()));
        ASSERT_EQ(ReplaceStatus::kOk, file.Commit());
        EXPECT_EQ(content, testkit::ReadFileBytes(path));
    }
    // Nothing but the file is in the folder.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(folder) + "\\*").c_str(), &found);
    ASSERT_NE(INVALID_HANDLE_VALUE, search);
    std::vector<std::string> names;
    do {
        if (found.cFileName[0] != '.')
            names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    EXPECT_EQ(std::vector<std::string>{"config.xml"}, names);
}

}  // namespace
}  // namespace velmora
