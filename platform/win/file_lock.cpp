/*
 * Holds a lock between processes through an exclusive byte-range lock on a file that is deleted on
 * close. TryOnce opens or creates the file named in m_szPath, which must be filled in first, and
 * makes a single attempt without waiting. Release, also run by the destructor, gives the lock up
 * and clears the path.
 */
#include "platform/file_lock.h"

#include <windows.h>

namespace velmora {
namespace platform {

FileLock::FileLock() : m_handle(-1) { m_szPath[0] = '\0'; }

FileLock::~FileLock() { Release(); }

FileLockStatus FileLock::TryOnce() {
    HANDLE file =
        CreateFileA(m_szPath, GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        switch (error) {
        case ERROR_ACCESS_DENIED: {
            // A lock file whose last holder is closing it is pending deletion: busy until it
            // is gone. Nothing there: the folder takes no new file.
            const DWORD attributes = GetFileAttributesA(m_szPath);
            if (attributes == INVALID_FILE_ATTRIBUTES)
                return FileLockStatus::kDenied;
            return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileLockStatus::kError
                                                                : FileLockStatus::kBusy;
        }
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return FileLockStatus::kBusy;
        // OPEN_ALWAYS creates a missing file, so a not-found error points to the folder.
        case ERROR_PATH_NOT_FOUND:
        case ERROR_FILE_NOT_FOUND: return FileLockStatus::kFolderMissing;
        case ERROR_WRITE_PROTECT: return FileLockStatus::kDenied;
        default: return FileLockStatus::kError;
        }
    }
    OVERLAPPED at = {};
    // Every sharing mode is allowed, so several processes can have the file open; this lock on
    // byte 0 decides who owns it. The byte need not exist, so an empty file will do.
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) == 0) {
        // Read before CloseHandle, which may overwrite the error code.
        const DWORD error = GetLastError();
        CloseHandle(file);
        return error == ERROR_LOCK_VIOLATION ? FileLockStatus::kBusy : FileLockStatus::kError;
    }
    m_handle = reinterpret_cast<intptr_t>(file);
    return FileLockStatus::kLocked;
}

void FileLock::Release() {
    if (m_handle == -1)
        return;
    HANDLE file = reinterpret_cast<HANDLE>(m_handle);
    OVERLAPPED at = {};
    // The range must match the one locked in TryOnce: one byte at offset 0.
    UnlockFileEx(file, 0, 1, 0, &at);
    CloseHandle(file);  // the file goes with its last handle
    // Marks the lock as not held, so a repeated Release returns at once.
    m_handle = -1;
    m_szPath[0] = '\0';
}

}  // namespace platform
}  // namespace velmora
