#include "platform/file_probe.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace platform {

PathPresence QueryPathPresence(const char* path) {
    if (path == nullptr)
        return PathPresence::kUnknown;
    struct stat info;
    // lstat does not follow a final link, so a dangling one counts as present.
    if (::lstat(path, &info) == 0)
        return PathPresence::kPresent;
    if (errno == ENOENT || errno == ENOTDIR)
        return PathPresence::kAbsent;
    return PathPresence::kUnknown;
}

int IsSymbolicLink(const char* path) {
    struct stat info;
    return path != nullptr && ::lstat(path, &info) == 0 && S_ISLNK(info.st_mode) ? 1 : 0;
}

}  // namespace platform
}  // namespace velmora
