/*
 * Gives tests a folder of their own, ways to make writes in it fail, and a text record of what
 * stands at a path. A ScratchFolder remembers each restriction it sets, because its destructor
 * must lift them before it can delete the tree. Capture builds its text from the link's own status
 * first, then adds contents according to the kind of file.
 */
#include "platform_test_util.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#if !defined(_WIN32)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmora {
namespace platform_test {

namespace {

#if !defined(_WIN32)
bool SetImmutable(const std::string& path, bool on) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOFOLLOW makes it
    // fail on a link instead of flagging the target.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Only the immutable bit changes; the file's other flags are written back as they were
        // read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
#endif

}  // namespace

ScratchFolder::ScratchFolder(const char* tag) {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = std::string("velmora-platform-") + tag + "-" +
                                 std::to_string(entropy()) + "-" + std::to_string(counter++);
        std::error_code error;
        // create_directory returns false for a name that already exists, so a folder left by
        // another run is never adopted; the next attempt draws a new name.
        if (fs::create_directory(base / name, error)) {
            m_path = base / name;
            return;
        }
    }
    std::fprintf(stderr, "cannot create a scratch folder in %s\n", base.string().c_str());
    std::abort();
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
#if !defined(_WIN32)
    // Immutable entries can't be deleted, so the flags go before remove_all. A folder locked by
    // root is in this list too.
    for (const std::string& path : m_immutable)
        SetImmutable(path, false);
    if (m_locked)
        fs::permissions(m_path, fs::perms::owner_all, error);
#else
    // Read-only files can't be removed on Windows.
    for (auto it = fs::recursive_directory_iterator(m_path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, error);
#endif
    fs::remove_all(m_path, error);
}

std::vector<std::string> ScratchFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool ScratchFolder::MakeImmutable(const std::string& path) {
#if !defined(_WIN32)
    if (!SetImmutable(path, true))
        return false;
    // Recorded only once the flag is set, so the destructor clears just what was changed here.
    m_immutable.push_back(path);
    return true;
#else
    (void)path;
    return false;
#endif
}

bool ScratchFolder::LockFolder() {
#if !defined(_WIN32)
    // Root passes over mode bits, so a folder without write permission would still accept new
    // names from it.
    if (::geteuid() == 0)
        return MakeImmutable(m_path.string());
    std::error_code error;
    // Mode 0500: names can still be listed and files opened, but none created, renamed or removed.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_exec, error);
    m_locked = !error;
    return m_locked;
#else
    return false;
#endif
}

std::string ReadBytes(const std::string& path) {
    // Binary mode keeps Windows from translating line ends. A file that can't be opened gives an
    // empty string, as an empty file does.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Snapshot Capture(const std::string& path) {
    std::ostringstream out;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    out << "type " << static_cast<int>(status.type()) << "\n";
    // Nothing more can be asked of a missing path, so its record ends with the type.
    if (error || status.type() == fs::file_type::not_found)
        return Snapshot{out.str()};
    out << "perms " << static_cast<int>(status.permissions()) << "\n";
#if !defined(_WIN32)
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        out << "node " << info.st_dev << ":" << info.st_ino << " rdev " << info.st_rdev << " mode "
            << info.st_mode << " owner " << info.st_uid << ":" << info.st_gid << " links "
            << info.st_nlink << " size " << info.st_size << " ctime " << info.st_ctim.tv_sec << "."
            << info.st_ctim.tv_nsec << "\n";
    }
#endif
    if (fs::is_symlink(status)) {
        out << "link " << fs::read_symlink(path, error).string() << "\n";
    } else if (fs::is_regular_file(status)) {
        out << "bytes " << ReadBytes(path) << "\n";
    } else if (fs::is_directory(status)) {
        std::vector<std::string> names;
        // With the error code passed, a folder that can't be opened gives no entries instead of
        // throwing.
        for (const auto& entry : fs::directory_iterator(path, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            out << "entry " << name << "\n";
    }
    return Snapshot{out.str()};
}

}  // namespace platform_test
}  // namespace velmora
