#include "platform/file_identity.h"

#include <windows.h>

#include "platform/win/path_text.h"

namespace velmora {
namespace platform {

namespace {

struct Identity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
};

// The volume serial number and file index of the file under path. Opened with no access
// rights (attributes only) and every sharing mode, so a file another program holds open
// still answers; folders need FILE_FLAG_BACKUP_SEMANTICS. A device or pipe name is not
// opened: opening a pipe would connect to it.
bool QueryIdentity(const char* path, Identity& identity) {
    bool pipe = false;
    if (win::NamesDevice(path, &pipe))
        return false;
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL got = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    if (!got)
        return false;
    identity.volume = info.dwVolumeSerialNumber;
    identity.indexHigh = info.nFileIndexHigh;
    identity.indexLow = info.nFileIndexLow;
    return true;
}

}  // namespace

FileIdentity CompareFileIdentity(const char* a, const char* b) {
    if (a == nullptr || b == nullptr)
        return FileIdentity::kUnknown;
    Identity first;
    Identity second;
    if (!QueryIdentity(a, first) || !QueryIdentity(b, second))
        return FileIdentity::kUnknown;
    return first.volume == second.volume && first.indexHigh == second.indexHigh &&
                   first.indexLow == second.indexLow
               ? FileIdentity::kSame
               : FileIdentity::kDifferent;
}

}  // namespace platform
}  // namespace velmora
