// A save into a folder that takes no new file while the file itself may be written: the file
// is rewritten in place, and says so; where that can't be made safe (no room) the file stays
// byte for byte as it was. Run as an unprivileged user, since root ignores the folder's
// rights: the checks run in a child that drops to uid and gid 65534 (as root), or as the
// user the tests run as, on a folder without write rights.
#include <gtest/gtest.h>

#if !defined(_WIN32)

#include <functional>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_replace.h"
#include "testkit/files.h"
#include "testkit/scratch_folder.h"

namespace velmora {
namespace {

using platform::ReplacementFile;
using platform::ReplaceStatus;
using testkit::ReadFileBytes;
using testkit::ScratchFolder;
using testkit::WriteFileBytes;
namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

// Runs check in a child without root's rights over the folder (the file given to the child's
// user); the child's exit code is check's: 0 when every step went as it should.
int RunUnprivileged(const std::string& folder, const std::string& file,
                    const std::function<int()>& check) {
    const bool root = ::geteuid() == 0;
    if (root) {
        if (::chown(file.c_str(), kNobody, kNobody) != 0)
            return 100;
        ::chmod(folder.c_str(), 0755);
    } else {
        ::chmod(folder.c_str(), 0555);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(101);
        ::_exit(check());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(folder.c_str(), 0755);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 102;
}

// The status and in-place flag of one save of bytes into path, as an exit code: 0 for the
// expected status with the in-place flag, 1 to 4 for the step that went otherwise.
int Save(const std::string& path, const std::string& bytes, ReplaceStatus expected) {
    ReplacementFile file;
    if (file.Open(path.c_str()) != ReplaceStatus::kOk)
        return 1;
    if (!file.InPlace())
        return 2;
    if (file.Write(bytes.data(), bytes.size()) != ReplaceStatus::kOk)
        return 3;
    return file.Commit() == expected ? 0 : 4;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(SaveInPlaceTest, AFolderThatTakesNoNewFileGetsItsWritableFileRewritten) {
    ScratchFolder scratch("inplace");
    const fs::path folder = scratch.Path() / "protected";
    fs::create_directory(folder);
    const std::string path = (folder / "config.xml").string();
    const std::string old = "<old>" + std::string(300, 'o') + "</old>\n";
    ASSERT_TRUE(WriteFileBytes(path, old));
    // Shorter, then longer than the file: cut to its new length, and grown.
    const std::string shorter = "<new/>\n";
    const std::string longer = "<new>" + std::string(5000, 'n') + "</new>\n";
    EXPECT_EQ(0, RunUnprivileged(folder.string(), path, [&] {
                  const int first = Save(path, shorter, ReplaceStatus::kOk);
                  if (first != 0 || ReadFileBytes(path) != shorter)
                      return 10 + first;
                  const int second = Save(path, longer, ReplaceStatus::kOk);
                  return second != 0 || ReadFileBytes(path) != longer ? 20 + second : 0;
              }));
    EXPECT_EQ(longer, ReadFileBytes(path));
    EXPECT_EQ(std::vector<std::string>{"config.xml"}, Names(folder));
}

TEST(SaveInPlaceTest, ARewriteWithoutRoomIsRefusedAndLeavesTheFileAsItWas) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a small disk needs root";
    ScratchFolder scratch("inplacefull");
    const fs::path disk = scratch.Path() / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string path = (disk / "config.xml").string();
    const std::string old = "<old>" + std::string(4000, 'o') + "</old>\n";
    ASSERT_TRUE(WriteFileBytes(path, old));
    const std::string bigger(256 * 1024, 'x');
    const int code = RunUnprivileged(disk.string(), path,
                                     [&] { return Save(path, bigger, ReplaceStatus::kNoSpace); });
    EXPECT_EQ(0, code);
    EXPECT_EQ(old, ReadFileBytes(path));
    EXPECT_EQ(std::vector<std::string>{"config.xml"}, Names(disk));
    ::umount2(disk.c_str(), MNT_DETACH);
}

// A folder that takes no new file and a file that may not be written either: refused, as
// before, and the file is as it was.
TEST(SaveInPlaceTest, AFileThatMayNotBeWrittenIsNotSavedInPlace) {
    ScratchFolder scratch("inplacero");
    const fs::path folder = scratch.Path() / "protected";
    fs::create_directory(folder);
    const std::string path = (folder / "config.xml").string();
    ASSERT_TRUE(WriteFileBytes(path, "<old/>"));
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(0, RunUnprivileged(folder.string(), path, [&] {
                  ReplacementFile file;
                  return file.Open(path.c_str()) == ReplaceStatus::kReadOnly ? 0 : 1;
              }));
    EXPECT_EQ("<old/>", ReadFileBytes(path));
}

}  // namespace
}  // namespace velmora

#endif
