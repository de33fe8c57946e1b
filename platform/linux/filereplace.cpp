#include "platform/filereplace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace platform {

namespace {

bool CopyWhole(char* out, size_t size, const char* text) {
    const size_t n = std::strlen(text);
    if (n >= size)
        return false;
    std::memcpy(out, text, n + 1);
    return true;
}

// The folder of path into out ("." for a bare name).
bool FolderOf(const char* path, char* out, size_t size) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return CopyWhole(out, size, ".");
    const size_t n = slash == path ? 1 : static_cast<size_t>(slash - path);
    if (n >= size)
        return false;
    std::memcpy(out, path, n);
    out[n] = '\0';
    return true;
}

// Makes the folder entry of a rename durable. A folder that can't be opened or synced
// leaves the rename done all the same.
void SyncFolder(const char* path) {
    char folder[ReplacementFile::kMaxPath];
    if (!FolderOf(path, folder, sizeof(folder)))
        return;
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

}  // namespace

ReplacementFile::ReplacementFile() : m_handle(-1) {
    m_szTarget[0] = '\0';
    m_szTemporary[0] = '\0';
}

ReplacementFile::~ReplacementFile() { Discard(); }

int ReplacementFile::Open(const char* target) {
    Discard();
    if (target == nullptr || target[0] == '\0')
        return 0;
    // A symbolic link is replaced at the file it names, as a write through it would.
    struct stat linkInfo;
    char resolved[PATH_MAX];
    if (lstat(target, &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode) &&
        realpath(target, resolved) != nullptr)
        target = resolved;
    if (!CopyWhole(m_szTarget, kMaxPath, target))
        return 0;
    // A file that could not be opened for writing is not replaced either.
    if (access(m_szTarget, F_OK) == 0 && access(m_szTarget, W_OK) != 0)
        return 0;

    // A name that is new in the folder: the target's name with a suffix from the process,
    // the time and this object's address; taken exclusively, tried again when it exists.
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long seed = static_cast<unsigned long>(now.tv_nsec) ^
                         (static_cast<unsigned long>(getpid()) << 16) ^
                         static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this));
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        seed = seed * 6364136223846793005ul + 1442695040888963407ul;
        const int n = std::snprintf(m_szTemporary, kMaxPath, "%s.%08lx.tmp", m_szTarget,
                                    (seed >> 24) & 0xFFFFFFFFul);
        if (n < 0 || n >= kMaxPath) {
            m_szTemporary[0] = '\0';
            return 0;
        }
        fd = open(m_szTemporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        m_szTemporary[0] = '\0';
        return 0;
    }
    // The new file keeps the permissions of the one it replaces.
    struct stat info;
    if (stat(m_szTarget, &info) == 0 && S_ISREG(info.st_mode))
        fchmod(fd, info.st_mode & 07777);
    m_handle = fd;
    return 1;
}

int ReplacementFile::Write(const void* data, size_t size) {
    if (m_handle == -1)
        return 0;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(static_cast<int>(m_handle), p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 1;
}

int ReplacementFile::Commit() {
    if (m_handle == -1)
        return 0;
    const int fd = static_cast<int>(m_handle);
    m_handle = -1;
    const bool synced = fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!synced || !closed || rename(m_szTemporary, m_szTarget) != 0) {
        Discard();
        return 0;
    }
    m_szTemporary[0] = '\0';
    SyncFolder(m_szTarget);
    return 1;
}

void ReplacementFile::Discard() {
    if (m_handle != -1) {
        close(static_cast<int>(m_handle));
        m_handle = -1;
    }
    if (m_szTemporary[0] != '\0') {
        unlink(m_szTemporary);
        m_szTemporary[0] = '\0';
    }
}

}  // namespace platform
}  // namespace velmora
