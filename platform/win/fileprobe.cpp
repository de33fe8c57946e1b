#include "platform/fileprobe.h"

#include <windows.h>

namespace velmora {
namespace platform {

int CanOpenFileForReading(const char* path) {
    if (path == nullptr)
        return 0;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    CloseHandle(file);
    return 1;
}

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

}  // namespace platform
}  // namespace velmora
