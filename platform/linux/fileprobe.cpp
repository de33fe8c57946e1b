/*
 * Answers whether a path opens for reading as something other than a folder, and whether its name
 * exists at all.
 */
#include "platform/fileprobe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace platform {

int CanOpenFileForReading(const char* path) {
    if (path == nullptr)
        return 0;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // Windows does not open a folder as a file; neither do we.
    struct stat info;
    // Asked of the descriptor, so the answer concerns what was opened even if the path changes
    // meanwhile.
    const int ok = (::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode)) ? 1 : 0;
    ::close(fd);
    return ok;
}

PathPresence QueryPathPresence(const char* path) {
    if (path == nullptr)
        return PathPresence::kUnknown;
    struct stat info;
    if (::lstat(path, &info) == 0)
        return PathPresence::kPresent;
    // Other errors, such as EACCES on a parent folder, prove no absence.
    if (errno == ENOENT || errno == ENOTDIR)
        return PathPresence::kAbsent;
    return PathPresence::kUnknown;
}

}  // namespace platform
}  // namespace velmora
