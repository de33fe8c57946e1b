#include "platform/file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace platform {

namespace {

FileLockStatus StatusOfOpenError(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return FileLockStatus::kDenied;
    case ENOENT:
    case ENOTDIR: return FileLockStatus::kFolderMissing;
    default: return FileLockStatus::kError;
    }
}

}  // namespace

FileLock::FileLock() : m_handle(-1) { m_szPath[0] = '\0'; }

FileLock::~FileLock() { Release(); }

FileLockStatus FileLock::TryOnce() {
    for (;;) {
        const int fd =
            ::open(m_szPath, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd < 0)
            return StatusOfOpenError(errno);
        struct stat opened;
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            return FileLockStatus::kError;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? FileLockStatus::kBusy : FileLockStatus::kError;
        }
        // The holder before us removes the file while it holds it: what we locked must still
        // be what the path names, else the path is opened again.
        struct stat named;
        if (::lstat(m_szPath, &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            m_handle = fd;
            return FileLockStatus::kLocked;
        }
        ::close(fd);
    }
}

void FileLock::Release() {
    if (m_handle == -1)
        return;
    // Removed while still held, so that whoever opens the path next makes a new file.
    ::unlink(m_szPath);
    ::close(static_cast<int>(m_handle));
    m_handle = -1;
    m_szPath[0] = '\0';
}

}  // namespace platform
}  // namespace velmora
