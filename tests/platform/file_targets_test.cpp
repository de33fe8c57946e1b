// What the open for reading and the replacing save do with each kind of thing at a path: a
// regular file opens and is replaced; anything else is reported by its kind and left exactly
// as it was, and no call ever blocks on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "path_snapshot.h"
#include "platform/file_probe.h"
#include "platform/file_replace.h"
#include "platform/readable_file.h"
#include "testkit/files.h"
#include "testkit/scratch_folder.h"

#if !defined(_WIN32)
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace velmora {
namespace platform {

// Names in failure messages.
void PrintTo(ReadOpenStatus status, std::ostream* out) {
    // The status is the index, so the names must stand in the order of the enumerators' values,
    // and a new enumerator needs its name here.
    static const char* const kNames[] = {"kOpened",         "kMissing", "kDenied",
                                         "kNotRegularFile", "kError",   "kOutOfMemory"};
    *out << kNames[static_cast<int>(status)];
}
void PrintTo(ReplaceStatus status, std::ostream* out) {
    // Indexed by value as above. Its 15 entries put the statuses at 0 to 14, which the number
    // ranges of Save and Guarded rely on.
    static const char* const kNames[] = {
        "kOk",          "kBadArgument",    "kDevice",  "kFifo",       "kSocket",
        "kFolder",      "kUnresolvedLink", "kDenied",  "kReadOnly",   "kFolderMissing",
        "kNameTooLong", "kNoSpace",        "kIoError", "kOtherError", "kOutOfMemory"};
    *out << kNames[static_cast<int>(status)];
}

}  // namespace platform

namespace {

using platform::ReadableFile;
using platform::ReadOpenStatus;
using platform::ReplacementFile;
using platform::ReplaceStatus;
using platform_test::Capture;
using platform_test::Snapshot;
using testkit::ReadFileBytes;
using testkit::ScratchFolder;
using testkit::WriteFileBytes;
namespace fs = std::filesystem;

// The makers write this content wherever a row's read is expected to open a file, since the read
// test compares against it.
const std::string kOld = "old content\n";
const std::string kNew = "<new content/>\n";

// A result that says the call never came back (it blocked and was stopped).
constexpr int kBlocked = -1;

// Runs call and gives its result, a small number. Linux: in a child process that is stopped
// after 5 seconds, so that a call that blocks fails the test instead of hanging it.
int Guarded(const std::function<int()>& call) {
#if defined(_WIN32)
    // Without a child process nothing stops the call, so one that blocks hangs the test here.
    return call();
#else
    // The child leaves through _exit, so it runs no exit handlers and doesn't flush output buffers
    // copied from the test. Its result travels as the exit status, which keeps 8 bits: call must
    // give 0 to 255. The largest number Save can give, 200 + 14 = 214, fits.
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(5);
        ::_exit(call());
    }
    int status = 0;
    // A fork or wait that fails is reported as blocked too, as there is no result to give.
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return kBlocked;
    // The alarm's signal ends the child by default, so it has not exited by itself. A child that
    // crashes gives kBlocked in the same way.
    return WIFEXITED(status) ? WEXITSTATUS(status) : kBlocked;
#endif
}

// The whole replacing save of kNew at path, as one number: the status of the step that
// failed, plus 100 for Write and 200 for Commit; 0 when all went well.
int Save(const std::string& path) {
    ReplacementFile file;
    const ReplaceStatus opened = file.Open(path.c_str());
    // A failure in Open keeps its plain number, and the save test compares exactly that with the
    // row's status. A refusal that comes late therefore doesn't match: kFolder is 5 from Open but
    // 205 from Commit.
    if (opened != ReplaceStatus::kOk)
        return static_cast<int>(opened);
    const ReplaceStatus written = file.Write(kNew.data(), kNew.size());
    if (written != ReplaceStatus::kOk)
        return 100 + static_cast<int>(written);
    const ReplaceStatus committed = file.Commit();
    if (committed != ReplaceStatus::kOk)
        return 200 + static_cast<int>(committed);
    return 0;
}

// One kind of thing at a path.
struct Target {
    const char* what;
    // Puts it into the folder and gives its path; an empty path skips the row (the reason in
    // *skip), e.g. where the system or the user can't make it.
    std::string (*make)(ScratchFolder& folder, std::string* skip);
    // What ReadableFile::Open must give. CanOpenFileForReading must say yes for kOpened and no for
    // the rest.
    ReadOpenStatus read;
    // What the save must give. Anything but kOk has to come from Open, before Write or Commit.
    ReplaceStatus replace;
    // For a save that is accepted: the file that gets the new content, when not the path.
    const char* landsAt;
};

// Root passes the ordinary permission checks, so makers that rely on a mode need another way for
// it or skip their row.
bool IsRoot() {
#if defined(_WIN32)
    return false;
#else
    return ::geteuid() == 0;
#endif
}

std::string RegularFile(ScratchFolder& folder, std::string*) {
    EXPECT_TRUE(WriteFileBytes(folder.File("target.xml"), kOld));
    return folder.File("target.xml");
}

// Creates nothing: the folder exists and the name is free, so reading finds the file missing while
// a save creates it.
std::string Nothing(ScratchFolder& folder, std::string*) { return folder.File("target.xml"); }

// The folder has a file in it, so it is not an empty one that a plain rmdir could remove.
std::string Folder(ScratchFolder& folder, std::string*) {
    fs::create_directory(folder.Path() / "target.xml");
    EXPECT_TRUE(WriteFileBytes(folder.File("target.xml/inside.txt"), kOld));
    return folder.File("target.xml");
}

// The parent folder is not created, so there is no place for a temporary file beside the target.
std::string InMissingFolder(ScratchFolder& folder, std::string*) {
    return folder.File("absent/target.xml");
}

// Here the parent exists but is a file. Linux reports this with another error (ENOTDIR) than a
// missing folder (ENOENT), yet the table expects the same two statuses for both.
std::string BelowAFile(ScratchFolder& folder, std::string*) {
    EXPECT_TRUE(WriteFileBytes(folder.File("plain"), kOld));
    return folder.File("plain/target.xml");
}

// On Linux a rename over a file needs write permission on the folder, not on the file, so the
// rename alone would not refuse a target whose mode forbids writing. The table expects kReadOnly
// all the same.
std::string ReadOnlyFile(ScratchFolder& folder, std::string* skip) {
    const std::string path = RegularFile(folder, skip);
    if (IsRoot()) {
        // A mode does not stop root; the immutable flag does.
        if (!folder.MakeImmutable(path)) {
            *skip = "the file system has no immutable flag";
            return "";
        }
        return path;
    }
    // On Windows this sets the read-only attribute.
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    return path;
}

// Two names for one file. The save puts a new file under target.xml, so other-name.xml must still
// hold kOld; the save test looks for that second name.
std::string HardLink(ScratchFolder& folder, std::string* skip) {
    const std::string path = RegularFile(folder, skip);
    fs::create_hard_link(path, folder.File("other-name.xml"));
    return path;
}

#if defined(_WIN32)

std::string NulDevice(ScratchFolder&, std::string*) { return "NUL"; }
// The row expects the device here as well, although the name has a folder before it and an
// extension after it.
std::string ReservedNameInFolder(ScratchFolder& folder, std::string*) {
    return folder.File("nul.xml");
}

#else

// Nobody holds the other end, so an ordinary blocking open for reading would wait for a writer
// that never comes. This is a case Guarded has to catch.
std::string Fifo(ScratchFolder& folder, std::string*) {
    ::mkfifo(folder.File("target.xml").c_str(), 0644);
    return folder.File("target.xml");
}

// Root makes its own device node (a copy of /dev/null) so that a fault can never touch the
// system's; others take /dev/null itself, whose folder they can't write.
std::string CharacterDevice(ScratchFolder& folder, std::string*) {
    if (!IsRoot())
        return "/dev/null";
    const std::string path = folder.File("target.xml");
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        return "/dev/null";
    return path;
}

std::string Socket(ScratchFolder& folder, std::string* skip) {
    const std::string path = folder.File("target.xml");
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path has a fixed size. A path that fills it exactly is refused too, because one byte
    // must stay for the terminating zero: copy adds none, and it comes from the zeroed address.
    if (path.size() >= sizeof(address.sun_path)) {
        *skip = "the scratch path is too long for a socket";
        return "";
    }
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind creates the socket's file, which stays at the path after the descriptor is closed. If
    // socket failed, bind fails on the bad descriptor and the row is skipped.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    if (!bound) {
        *skip = "no socket could be bound";
        return "";
    }
    return path;
}

// The text of to is stored as given, and a relative one is resolved from the link's own folder:
// "nowhere.xml" means the name beside target.xml.
std::string LinkTo(ScratchFolder& folder, const std::string& to) {
    fs::create_symlink(to, folder.Path() / "target.xml");
    return folder.File("target.xml");
}

// Reading reports the file as missing, but a save must refuse the link instead of creating
// nowhere.xml at its end.
std::string DanglingLink(ScratchFolder& folder, std::string*) {
    return LinkTo(folder, "nowhere.xml");
}

// loop.xml leads to target.xml and target.xml back to loop.xml, so resolving never reaches a file.
// The system reports that as an error of its own, hence kError for reading and not kMissing.
std::string LinkLoop(ScratchFolder& folder, std::string*) {
    fs::create_symlink("target.xml", folder.Path() / "loop.xml");
    return LinkTo(folder, "loop.xml");
}

// A rename onto target.xml would replace the link itself, so the save has to find the link's end
// first. The new content must land in real/file.xml, the row's landsAt.
std::string LinkToFile(ScratchFolder& folder, std::string*) {
    fs::create_directory(folder.Path() / "real");
    EXPECT_TRUE(WriteFileBytes(folder.File("real/file.xml"), kOld));
    return LinkTo(folder, "real/file.xml");
}

std::string LinkToFifo(ScratchFolder& folder, std::string*) {
    ::mkfifo(folder.File("fifo").c_str(), 0644);
    return LinkTo(folder, "fifo");
}

// Both ends of one pipe, open for the whole test program, as /proc/self/fd names them; a
// child process inherits them under the same numbers. Empty where there is no /proc.
std::string PipeInProc() {
    // Set up on the first call, which comes from a make function in the test process, so the pipe
    // exists before Guarded forks. With 7 as the read end the path is /proc/self/fd/7, and
    // /proc/self means the child when the child opens it.
    static const std::string path = [] {
        int ends[2];
        if (!fs::is_directory("/proc/self/fd") || ::pipe(ends) != 0)
            return std::string();
        return "/proc/self/fd/" + std::to_string(ends[0]);
    }();
    return path;
}

// A link whose end has no name: /proc/self/fd/N of a pipe reads as "pipe:[...]", as
// /dev/stdout does when the output goes into a pipe.
std::string LinkToPipeInProc(ScratchFolder& folder, std::string* skip) {
    if (PipeInProc().empty()) {
        *skip = "no /proc/self/fd here";
        return "";
    }
    // Following the link by its text ends at a name that doesn't exist, yet the row expects kFifo,
    // not kUnresolvedLink.
    return LinkTo(folder, PipeInProc());
}

// The descriptor's entry itself, without a link in the scratch folder before it. The path lies
// outside that folder, which stays empty.
std::string PipeInProcItself(ScratchFolder&, std::string* skip) {
    if (PipeInProc().empty())
        *skip = "no /proc/self/fd here";
    return PipeInProc();
}

std::string LinkToFolder(ScratchFolder& folder, std::string*) {
    fs::create_directory(folder.Path() / "real");
    return LinkTo(folder, "real");
}

// For root the link leads to a device node of the test's own beside it, and the row is skipped
// when that node can't be made.
std::string LinkToDevice(ScratchFolder& folder, std::string* skip) {
    if (!IsRoot())
        return LinkTo(folder, "/dev/null");
    const std::string device = folder.File("device");
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        *skip = "no device node could be made";
        return "";
    }
    return LinkTo(folder, "device");
}

// length counts the whole name with its ".xml", so 250 gives 246 letters and 4 more. It must be at
// least 4, or the unsigned subtraction wraps around.
std::string LongName(ScratchFolder& folder, size_t length) {
    const std::string name = std::string(length - 4, 'n') + ".xml";
    EXPECT_TRUE(WriteFileBytes(folder.File(name), kOld));
    return folder.File(name);
}
std::string Name250(ScratchFolder& folder, std::string*) { return LongName(folder, 250); }
// 255 bytes is the usual Linux limit for one name. Such a target can be saved only if the
// temporary file's name isn't the target's name with something added.
std::string Name255(ScratchFolder& folder, std::string*) { return LongName(folder, 255); }

// 252 + 4 = 256 bytes, one over the limit, so no file can be made under it. Reading must give
// kError, as the name is invalid and not just absent.
std::string Name256(ScratchFolder& folder, std::string*) {
    return folder.File(std::string(252, 'n') + ".xml");
}

// The file has to be written before the folder is locked. It stays readable, but no temporary file
// can be created beside it, so the save is denied.
std::string InLockedFolder(ScratchFolder& folder, std::string* skip) {
    const std::string path = RegularFile(folder, skip);
    if (!folder.LockFolder()) {
        *skip = "the folder can't be locked";
        return "";
    }
    return path;
}

// Taking away all permissions removes the right to write too, which is why the save reports
// kReadOnly where reading reports kDenied.
std::string UnreadableFile(ScratchFolder& folder, std::string* skip) {
    if (IsRoot()) {
        *skip = "root reads any file";
        return "";
    }
    const std::string path = RegularFile(folder, skip);
    fs::permissions(path, fs::perms::none);
    return path;
}

#endif

const Target kTargets[] = {
    {"regular file", RegularFile, ReadOpenStatus::kOpened, ReplaceStatus::kOk, nullptr},
    {"nothing", Nothing, ReadOpenStatus::kMissing, ReplaceStatus::kOk, nullptr},
    {"folder", Folder, ReadOpenStatus::kNotRegularFile, ReplaceStatus::kFolder, nullptr},
    {"in a missing folder", InMissingFolder, ReadOpenStatus::kMissing,
     ReplaceStatus::kFolderMissing, nullptr},
    {"below a file", BelowAFile, ReadOpenStatus::kMissing, ReplaceStatus::kFolderMissing, nullptr},
    {"read-only file", ReadOnlyFile, ReadOpenStatus::kOpened, ReplaceStatus::kReadOnly, nullptr},
    {"hard link", HardLink, ReadOpenStatus::kOpened, ReplaceStatus::kOk, nullptr},
#if defined(_WIN32)
    {"NUL", NulDevice, ReadOpenStatus::kNotRegularFile, ReplaceStatus::kDevice, nullptr},
    {"nul.xml in a folder", ReservedNameInFolder, ReadOpenStatus::kNotRegularFile,
     ReplaceStatus::kDevice, nullptr},
#else
    // Windows limits whole paths to 260 characters.
    {"250-byte name", Name250, ReadOpenStatus::kOpened, ReplaceStatus::kOk, nullptr},
    {"255-byte name", Name255, ReadOpenStatus::kOpened, ReplaceStatus::kOk, nullptr},
    {"FIFO without a writer", Fifo, ReadOpenStatus::kNotRegularFile, ReplaceStatus::kFifo, nullptr},
    {"character device", CharacterDevice, ReadOpenStatus::kNotRegularFile, ReplaceStatus::kDevice,
     nullptr},
    {"socket", Socket, ReadOpenStatus::kNotRegularFile, ReplaceStatus::kSocket, nullptr},
    {"dangling link", DanglingLink, ReadOpenStatus::kMissing, ReplaceStatus::kUnresolvedLink,
     nullptr},
    {"link loop", LinkLoop, ReadOpenStatus::kError, ReplaceStatus::kUnresolvedLink, nullptr},
    {"link to a regular file", LinkToFile, ReadOpenStatus::kOpened, ReplaceStatus::kOk,
     "real/file.xml"},
    {"link to a FIFO", LinkToFifo, ReadOpenStatus::kNotRegularFile, ReplaceStatus::kFifo, nullptr},
    {"link to a pipe in /proc/self/fd", LinkToPipeInProc, ReadOpenStatus::kNotRegularFile,
     ReplaceStatus::kFifo, nullptr},
    {"/proc/self/fd of a pipe", PipeInProcItself, ReadOpenStatus::kNotRegularFile,
     ReplaceStatus::kFifo, nullptr},
    {"link to a folder", LinkToFolder, ReadOpenStatus::kNotRegularFile, ReplaceStatus::kFolder,
     nullptr},
    {"link to a device", LinkToDevice, ReadOpenStatus::kNotRegularFile, ReplaceStatus::kDevice,
     nullptr},
    {"256-byte name", Name256, ReadOpenStatus::kError, ReplaceStatus::kNameTooLong, nullptr},
    // Saved in place: the file itself may be written (tests/platform/save_in_place_test.cpp).
    {"file in a folder that takes no new names", InLockedFolder, ReadOpenStatus::kOpened,
     ReplaceStatus::kOk, nullptr},
    {"unreadable file", UnreadableFile, ReadOpenStatus::kDenied, ReplaceStatus::kReadOnly, nullptr},
#endif
};

TEST(FileTargetsTest, OpenForReadingTellsWhatStandsThereAndNeverBlocks) {
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.what);
        ScratchFolder folder("read");
        std::string skip;
        const std::string path = target.make(folder, &skip);
        if (path.empty()) {
            std::printf("  [%s] skipped: %s\n", target.what, skip.c_str());
            continue;
        }
        const Snapshot before = Capture(path);
        // On Linux the file is opened in the child, so only the status comes back and the handle
        // ends with that process.
        const int status = Guarded([&path] {
            ReadableFile file;
            return static_cast<int>(file.Open(path.c_str()));
        });
        if (status == kBlocked) {
            ADD_FAILURE() << "the open blocked";
            continue;
        }
        EXPECT_EQ(target.read, static_cast<ReadOpenStatus>(status));
        EXPECT_EQ(target.read == ReadOpenStatus::kOpened ? 1 : 0,
                  Guarded([&path] { return platform::CanOpenFileForReading(path.c_str()); }));
        EXPECT_TRUE(before == Capture(path));
        // The content is read in the test process without the guard, where an open that blocks
        // would hang. So this runs only after the guarded open has given kOpened.
        if (target.read == ReadOpenStatus::kOpened &&
            static_cast<ReadOpenStatus>(status) == target.read) {
            ReadableFile file;
            ASSERT_EQ(ReadOpenStatus::kOpened, file.Open(path.c_str()));
            EXPECT_EQ(static_cast<int64_t>(kOld.size()), file.Size());
            // Ten bytes more than the file holds: a read of 22 must return the 12 that exist.
            std::string bytes(kOld.size() + 10, '\0');
            EXPECT_EQ(static_cast<int64_t>(kOld.size()), file.Read(&bytes[0], bytes.size()));
            EXPECT_EQ(kOld, bytes.substr(0, kOld.size()));
            EXPECT_EQ(0, file.Read(&bytes[0], bytes.size())) << "the end of the file reads nothing";
        }
    }
}

TEST(FileTargetsTest, SaveReplacesOnlyRegularFilesAndLeavesEverythingElseAsItWas) {
    for (const Target& target : kTargets) {
        SCOPED_TRACE(target.what);
        ScratchFolder folder("save");
        std::string skip;
        const std::string path = target.make(folder, &skip);
        if (path.empty()) {
            std::printf("  [%s] skipped: %s\n", target.what, skip.c_str());
            continue;
        }
        const Snapshot before = Capture(path);
        const std::vector<std::string> names = folder.Names();
        const std::string other = folder.File("other-name.xml");
        const bool hasOther = fs::exists(other);
        std::error_code error;
        // symlink_status looks at the link and not its end, so a dangling link counts as existing.
        // With the error argument a failed lookup doesn't throw.
        const bool existed = fs::symlink_status(path, error).type() != fs::file_type::not_found;

        // On Linux the child does the saving, so everything checked below is what it left on disk.
        const int result = Guarded([&path] { return Save(path); });
        if (result == kBlocked) {
            ADD_FAILURE() << "the save blocked";
            continue;
        }
        if (target.replace != ReplaceStatus::kOk) {
            // Refused in Open, with its cause, and nothing touched.
            EXPECT_EQ(target.replace, static_cast<ReplaceStatus>(result));
            EXPECT_TRUE(before == Capture(path)) << "the path changed";
            EXPECT_EQ(names, folder.Names()) << "a temporary file was left";
            continue;
        }
        EXPECT_EQ(0, result) << "failed with " << result;
        const std::string landsAt = target.landsAt == nullptr ? path : folder.File(target.landsAt);
        EXPECT_EQ(kNew, ReadFileBytes(landsAt));
        std::vector<std::string> expectedNames = names;
        // An accepted save adds a name only where nothing stood before. The list is sorted again
        // because the comparison with Names() depends on order.
        if (!existed) {
            expectedNames.push_back(fs::path(path).filename().string());
            std::sort(expectedNames.begin(), expectedNames.end());
        }
        EXPECT_EQ(expectedNames, folder.Names()) << "a temporary file was left";
        // The file at the link's end is new, but the link must come out as it was.
        if (target.landsAt != nullptr) {
            EXPECT_TRUE(fs::is_symlink(path)) << "the link itself was replaced";
            EXPECT_TRUE(before == Capture(path));
        }
        // Another name of the old file keeps the old content.
        if (hasOther) {
            EXPECT_EQ(kOld, ReadFileBytes(other));
        }
    }
}

// Calls on objects that hold no open file: they must return a status, -1 or an empty string. For
// Read, -1 keeps a failure apart from the 0 at the end of a file. Close and Discard have no result
// to check; they only have to return.
TEST(FileTargetsTest, CallsWithoutAFileFailCleanly) {
    ReadableFile reader;
    EXPECT_EQ(ReadOpenStatus::kError, reader.Open(nullptr));
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(-1, reader.Size());
    char byte = 0;
    EXPECT_EQ(-1, reader.Read(&byte, 1));
    reader.Close();

    ReplacementFile file;
    EXPECT_EQ(ReplaceStatus::kBadArgument, file.Open(nullptr));
    EXPECT_EQ(ReplaceStatus::kBadArgument, file.Open(""));
    EXPECT_EQ(ReplaceStatus::kBadArgument, file.Write("x", 1));
    EXPECT_EQ(ReplaceStatus::kBadArgument, file.Commit());
    EXPECT_STREQ("", file.TemporaryPath());
    file.Discard();
}

}  // namespace
}  // namespace velmora
