// The replacing save beyond the kind of its target: what the new file keeps of the old one,
// what a killed save leaves and who clears it, saves that run at the same time, and the
// causes of failures after Open.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_replace.h"
#include "platform/readable_file.h"
#include "testkit/files.h"
#include "testkit/scratch_folder.h"

#if !defined(_WIN32)
#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace velmora {
namespace {

using platform::ReadableFile;
using platform::ReadOpenStatus;
using platform::ReplacementFile;
using platform::ReplaceStatus;
using testkit::ReadFileBytes;
using testkit::ScratchFolder;
using testkit::WriteFileBytes;
namespace fs = std::filesystem;

const std::string kOld = "old content\n";

ReplaceStatus SaveBytes(const std::string& path, const std::string& bytes) {
    ReplacementFile file;
    ReplaceStatus status = file.Open(path.c_str());
    if (status == ReplaceStatus::kOk)
        status = file.Write(bytes.data(), bytes.size());
    if (status == ReplaceStatus::kOk)
        status = file.Commit();
    return status;
}

// The names in the folder that are not name: the temporary files.
std::vector<std::string> Others(const ScratchFolder& folder, const std::string& name) {
    std::vector<std::string> names = folder.Names();
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    return names;
}

TEST(ReplacementFileTest, TemporaryFileIsBesideTheTargetUnderAShortName) {
    ScratchFolder folder("temporary");
    const std::string path = folder.File("config.xml");
    ReplacementFile file;
    ASSERT_EQ(ReplaceStatus::kOk, file.Open(path.c_str()));
    const fs::path temporary(file.TemporaryPath());
    EXPECT_EQ(folder.Path(), temporary.parent_path());
    EXPECT_TRUE(fs::exists(temporary));
    EXPECT_LE(temporary.filename().string().size(), 40u);
    EXPECT_EQ(path, file.TargetPath());
    file.Discard();
    EXPECT_STREQ("", file.TemporaryPath());
    EXPECT_TRUE(folder.Names().empty());
}

// A temporary file exactly as a save that was killed leaves it: a file under the name that
// save had taken, held by nobody.
TEST(ReplacementFileTest, NextSaveClearsWhatAKilledSaveLeft) {
    ScratchFolder folder("leftover");
    const std::string path = folder.File("config.xml");
    ASSERT_TRUE(WriteFileBytes(path, kOld));
    std::string leftOver;
    {
        ReplacementFile file;
        ASSERT_EQ(ReplaceStatus::kOk, file.Open(path.c_str()));
        leftOver = file.TemporaryPath();
    }
    ASSERT_TRUE(WriteFileBytes(leftOver, "<half a docu"));
    ASSERT_EQ(1u, Others(folder, "config.xml").size());

    EXPECT_EQ(ReplaceStatus::kOk, SaveBytes(path, "<new/>"));
    EXPECT_EQ("<new/>", ReadFileBytes(path));
    EXPECT_EQ(std::vector<std::string>{"config.xml"}, folder.Names());
}

// A save that runs while another one is open never takes the other's temporary file, and
// both complete; the one that commits last is the file's content.
TEST(ReplacementFileTest, SaveLeavesTheTemporaryFileOfARunningSave) {
    ScratchFolder folder("running");
    const std::string path = folder.File("config.xml");
    ASSERT_TRUE(WriteFileBytes(path, kOld));
    ReplacementFile first;
    ASSERT_EQ(ReplaceStatus::kOk, first.Open(path.c_str()));
    ASSERT_EQ(ReplaceStatus::kOk, first.Write("<first", 6));
    const std::string held = first.TemporaryPath();

    EXPECT_EQ(ReplaceStatus::kOk, SaveBytes(path, "<second/>"));
    EXPECT_EQ("<second/>", ReadFileBytes(path));
    EXPECT_TRUE(fs::exists(held)) << "the running save's temporary file was taken";

    EXPECT_EQ(ReplaceStatus::kOk, first.Write("/>", 2));
    EXPECT_EQ(ReplaceStatus::kOk, first.Commit());
    EXPECT_EQ("<first/>", ReadFileBytes(path));
    EXPECT_EQ(std::vector<std::string>{"config.xml"}, folder.Names());
}

// Several threads save one file over and over, each time a whole content of its own: every
// save completes, and the file always holds one whole content.
TEST(ReplacementFileTest, SavesAtTheSameTimeAllCompleteAndNeverMix) {
    ScratchFolder folder("concurrent");
    const std::string path = folder.File("config.xml");
    ASSERT_TRUE(WriteFileBytes(path, std::string(20000, '0')));
    constexpr int kThreads = 4;
    constexpr int kSaves = 30;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kSaves; ++i) {
                const std::string content(static_cast<size_t>(20000 + t),
                                          static_cast<char>('a' + t));
                if (SaveBytes(path, content) != ReplaceStatus::kOk)
                    ++failures;
            }
        });
    }
#if !defined(_WIN32)
    // (Windows does not replace a file that a reader holds open, so the reader runs on Linux.)
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            const std::string bytes = ReadFileBytes(path);
            if (bytes.size() < 20000 || bytes.find_first_not_of(bytes[0]) != std::string::npos)
                ++torn;
        }
    });
#endif
    for (std::thread& thread : threads)
        thread.join();
#if !defined(_WIN32)
    done = true;
    reader.join();
    EXPECT_EQ(0, torn.load()) << "a reader saw a mixed or cut content";
#endif
    EXPECT_EQ(0, failures.load());
    const std::string bytes = ReadFileBytes(path);
    ASSERT_GE(bytes.size(), 20000u);
    EXPECT_EQ(std::string::npos, bytes.find_first_not_of(bytes[0]));
    EXPECT_EQ(20000u + static_cast<size_t>(bytes[0] - 'a'), bytes.size());
    EXPECT_EQ(std::vector<std::string>{"config.xml"}, folder.Names());
}

TEST(ReplacementFileTest, CommitRefusesWhatTookThePlaceOfTheTargetMeanwhile) {
    ScratchFolder folder("changed");
    const std::string path = folder.File("config.xml");
    ASSERT_TRUE(WriteFileBytes(path, kOld));
    ReplacementFile file;
    ASSERT_EQ(ReplaceStatus::kOk, file.Open(path.c_str()));
    ASSERT_EQ(ReplaceStatus::kOk, file.Write("<new/>", 6));
    fs::remove(path);
    fs::create_directory(path);
    EXPECT_EQ(ReplaceStatus::kFolder, file.Commit());
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(std::vector<std::string>{"config.xml"}, folder.Names());
}

#if !defined(_WIN32)

TEST(ReplacementFileTest, KeepsModeOwnerAndGroup) {
    ScratchFolder folder("owner");
    const std::string path = folder.File("config.xml");
    ASSERT_TRUE(WriteFileBytes(path, kOld));
    ASSERT_EQ(0, ::chmod(path.c_str(), 0640));
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(0, ::chown(path.c_str(), 1234, 5678));
    }
    struct stat before;
    ASSERT_EQ(0, ::stat(path.c_str(), &before));
    ASSERT_EQ(ReplaceStatus::kOk, SaveBytes(path, "<new/>"));
    struct stat after;
    ASSERT_EQ(0, ::stat(path.c_str(), &after));
    EXPECT_NE(before.st_ino, after.st_ino) << "a new file took the old one's place";
    EXPECT_EQ(0640u, after.st_mode & 07777);
    EXPECT_EQ(before.st_uid, after.st_uid);
    EXPECT_EQ(before.st_gid, after.st_gid);
    if (!root)
        std::printf("  (not root: the owner was the process's own)\n");

    // A new file gets the mode the umask gives, not the private mode of a replacement.
    const mode_t mask = ::umask(022);
    ASSERT_EQ(ReplaceStatus::kOk, SaveBytes(folder.File("new.xml"), "<new/>"));
    ::umask(mask);
    struct stat created;
    ASSERT_EQ(0, ::stat(folder.File("new.xml").c_str(), &created));
    EXPECT_EQ(0644u, created.st_mode & 07777);
}

// A child process is killed in the middle of a save: the file keeps its old content, the
// temporary file stays until the next save of that file, which removes it (and leaves those
// of other files to their own next save).
TEST(ReplacementFileTest, KilledSaveLeavesTheFileAndTheNextSaveClearsUp) {
    ScratchFolder folder("killed");
    const std::string path = folder.File("config.xml");
    const std::string other = folder.File("other.xml");
    ASSERT_TRUE(WriteFileBytes(path, kOld));
    ASSERT_TRUE(WriteFileBytes(other, kOld));
    for (const std::string& target : {path, other}) {
        const pid_t child = ::fork();
        if (child == 0) {
            ReplacementFile file;
            if (file.Open(target.c_str()) == ReplaceStatus::kOk)
                file.Write("<half a docu", 12);
            ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    EXPECT_EQ(kOld, ReadFileBytes(path));
    ASSERT_EQ(4u, folder.Names().size()) << "each killed save left its temporary file";

    EXPECT_EQ(ReplaceStatus::kOk, SaveBytes(path, "<new/>"));
    EXPECT_EQ("<new/>", ReadFileBytes(path));
    EXPECT_EQ(3u, folder.Names().size()) << "only the temporary file of config.xml goes";
    EXPECT_EQ(ReplaceStatus::kOk, SaveBytes(other, "<new/>"));
    EXPECT_EQ((std::vector<std::string>{"config.xml", "other.xml"}), folder.Names());
}

// The same across processes: a save in another process holds its temporary file while
// this one saves and cleans up, then commits its own content.
TEST(ReplacementFileTest, SaveInAnotherProcessKeepsItsTemporaryFile) {
    ScratchFolder folder("process");
    const std::string path = folder.File("config.xml");
    ASSERT_TRUE(WriteFileBytes(path, kOld));
    int ready[2];
    int go[2];
    ASSERT_EQ(0, ::pipe(ready));
    ASSERT_EQ(0, ::pipe(go));
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        ReplacementFile file;
        int result = 1;
        if (file.Open(path.c_str()) == ReplaceStatus::kOk &&
            file.Write("<child", 6) == ReplaceStatus::kOk) {
            char byte = 'r';
            if (::write(ready[1], &byte, 1) == 1 && ::read(go[0], &byte, 1) == 1 &&
                file.Write("/>", 2) == ReplaceStatus::kOk && file.Commit() == ReplaceStatus::kOk)
                result = 0;
        }
        ::_exit(result);
    }
    char byte = 0;
    ASSERT_EQ(1, ::read(ready[0], &byte, 1));
    const std::vector<std::string> held = Others(folder, "config.xml");
    EXPECT_EQ(1u, held.size());
    EXPECT_EQ(ReplaceStatus::kOk, SaveBytes(path, "<parent/>"));
    EXPECT_EQ(held, Others(folder, "config.xml")) << "the child's temporary file was taken";
    ASSERT_EQ(1, ::write(go[1], &byte, 1));
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ("<child/>", ReadFileBytes(path));
    EXPECT_EQ(std::vector<std::string>{"config.xml"}, folder.Names());
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);
}

TEST(ReplacementFileTest, FullDiskFailsTheWriteWithItsCause) {
    ScratchFolder folder("full");
    const fs::path disk = folder.Path() / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string path = (disk / "config.xml").string();
    ASSERT_TRUE(WriteFileBytes(path, kOld));
    {
        ReplacementFile file;
        ASSERT_EQ(ReplaceStatus::kOk, file.Open(path.c_str()));
        const std::string big(256 * 1024, 'x');
        EXPECT_EQ(ReplaceStatus::kNoSpace, file.Write(big.data(), big.size()));
        file.Discard();
    }
    EXPECT_EQ(kOld, ReadFileBytes(path));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(std::vector<std::string>{"config.xml"}, names);
    ::umount2(disk.c_str(), MNT_DETACH);
}

#endif

}  // namespace
}  // namespace velmora
