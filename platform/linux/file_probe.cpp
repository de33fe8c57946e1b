/*
 * Tells whether a path names something, keeping a failed look apart from a proven absence.
 */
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

}  // namespace platform
}  // namespace velmora
