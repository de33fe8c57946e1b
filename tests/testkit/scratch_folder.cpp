/*
 * Gives a test its own folder and removes it again, even when the test took rights away from it.
 * The constructor makes the folder under ScratchBase; MakeImmutable and LockFolder then make
 * writes fail on purpose, and m_immutable remembers which paths carry the immutable flag. The
 * destructor undoes this in order: flags first, then owner rights from the top down, then removal.
 */
#include "testkit/scratch_folder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>

#if !defined(_WIN32)
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace velmora {
namespace testkit {

namespace fs = std::filesystem;

namespace {

fs::path ScratchBase() {
    const char* base = std::getenv("VELMORA_TEST_TMP");
    // An empty variable counts as unset.
    if (base != nullptr && *base != '\0')
        return fs::path(base);
    return fs::temp_directory_path();
}

#if !defined(_WIN32)
bool SetImmutable(const std::string& path, bool on) {
    // O_NONBLOCK keeps the open from waiting on a FIFO, and O_NOFOLLOW refuses a link rather than
    // flagging its target.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first, so setting or clearing the one bit keeps the others.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
#endif

// Folders get every right of their owner back, files the right to write (on Windows: the
// read-only mark goes); links and everything else are left as they are.
void GiveOwnerRights(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_directory(status))
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
    else if (fs::is_regular_file(status))
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
}

}  // namespace

ScratchFolder::ScratchFolder(const char* tag) {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    std::error_code error;
    const fs::path base = ScratchBase();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = std::string("velmora-") + tag + "-" + std::to_string(entropy()) +
                                 "-" + std::to_string(counter++);
        // Returns false for a name already taken as well as on failure, so an existing folder is
        // not adopted and the loop tries another name.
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
    // Has to come first: an immutable file or folder refuses changes of its rights and removal.
    for (const std::string& path : m_immutable)
        SetImmutable(path, false);
#endif
    // Each folder gets its rights back before the walk goes into it.
    GiveOwnerRights(m_path);
    for (auto it = fs::recursive_directory_iterator(m_path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        GiveOwnerRights(it->path());
    fs::remove_all(m_path, error);
}

bool ScratchFolder::Ok() const {
    std::error_code error;
    return !m_path.empty() && fs::is_directory(m_path, error);
}

std::vector<std::string> ScratchFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

bool ScratchFolder::MakeImmutable(const std::string& path) {
#if !defined(_WIN32)
    if (!SetImmutable(path, true))
        return false;
    m_immutable.push_back(path);
    return true;
#else
    (void)path;
    return false;
#endif
}

bool ScratchFolder::LockFolder() {
#if !defined(_WIN32)
    // Permission bits do not stop root, so root needs the immutable flag.
    if (::geteuid() == 0)
        return MakeImmutable(m_path.string());
    std::error_code error;
    // Replaces the rights: the folder can still be listed and entered, but entries can't be added,
    // renamed or removed.
    fs::permissions(m_path, fs::perms::owner_read | fs::perms::owner_exec, error);
    return !error;
#else
    return false;
#endif
}

}  // namespace testkit
}  // namespace velmora
