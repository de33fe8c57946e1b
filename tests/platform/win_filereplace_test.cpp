// Windows: what a replacing save keeps of the file it replaces.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/file_replace.h"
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

}  // namespace
}  // namespace velmora
