#include "platform/readable_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace platform {

namespace {

ReadOpenStatus StatusOfError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return ReadOpenStatus::kMissing;
    case EACCES:
    case EPERM:
    case EWOULDBLOCK:  // a lease held by another program (the open does not wait for it)
        return ReadOpenStatus::kDenied;
    case ENXIO:  // a socket, or a device without its driver
    case ENODEV: return ReadOpenStatus::kNotRegularFile;
    default: return ReadOpenStatus::kError;
    }
}

}  // namespace

ReadableFile::ReadableFile() : m_handle(-1), m_size(-1), m_gate(0) {}

ReadableFile::~ReadableFile() { Close(); }

ReadOpenStatus ReadableFile::Open(const char* path) {
    Close();
    if (path == nullptr)
        return ReadOpenStatus::kError;
    // The type first, so that a FIFO or a device is not even opened (an open has effects
    // there: a FIFO's writer may see its reader come and go).
    struct stat info;
    if (::stat(path, &info) != 0)
        return StatusOfError(errno);
    if (!S_ISREG(info.st_mode))
        return ReadOpenStatus::kNotRegularFile;
    // Non-blocking, in case something else has taken the name since; the type is checked
    // again on what was opened.
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return StatusOfError(errno);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool regular = S_ISREG(info.st_mode);
        ::close(fd);
        return regular ? ReadOpenStatus::kError : ReadOpenStatus::kNotRegularFile;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return ReadOpenStatus::kError;
    }
    m_handle = fd;
    m_size = static_cast<int64_t>(info.st_size);
    return ReadOpenStatus::kOpened;
}

int64_t ReadableFile::Read(void* buffer, size_t size) {
    if (m_handle == -1 || (buffer == nullptr && size > 0))
        return -1;
    char* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        size_t chunk = size - done;
        if (chunk > 0x40000000u)
            chunk = 0x40000000u;
        const ssize_t n = ::read(static_cast<int>(m_handle), p + done, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

void ReadableFile::Close() {
    if (m_handle != -1)
        ::close(static_cast<int>(m_handle));
    m_handle = -1;
    m_size = -1;
    m_gate = 0;  // no save gate here: Linux renames over an open file
}

}  // namespace platform
}  // namespace velmora
