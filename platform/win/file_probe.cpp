#include "platform/file_probe.h"

#include <windows.h>

namespace velmora {
namespace platform {

PathPresence QueryPathPresence(const char* path) {
    if (path == nullptr)
        return PathPresence::kUnknown;
    if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
        return PathPresence::kPresent;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return PathPresence::kAbsent;
    // A file open without FILE_SHARE_DELETE, a denied folder and the like: it may be there.
    return PathPresence::kUnknown;
}

int IsSymbolicLink(const char* path) {
    if (path == nullptr)
        return 0;
    // GetFileAttributesA does not follow a reparse point: it tells the link itself.
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
               ? 1
               : 0;
}

}  // namespace platform
}  // namespace velmora
