// An advisory lock between processes, held on a lock file of its own: the velmora tool
// takes one for the whole of an edit, so that two of its runs on one document never lose
// one of the updates. The library itself takes none.
//
// The lock file is made when the lock is taken and removed when it is released, so nothing
// is left beside the document:
//   Linux: open(O_RDWR | O_CREAT | O_NOFOLLOW), flock(LOCK_EX | LOCK_NB); then the path must
//          still name the locked file (a holder removes it while it holds it, so a waiter
//          that locked the removed file opens the path again). Released by unlink, then
//          close.
//   Windows: CreateFileA(GENERIC_READ | GENERIC_WRITE, all sharing, OPEN_ALWAYS,
//          FILE_FLAG_DELETE_ON_CLOSE), LockFileEx(LOCKFILE_EXCLUSIVE_LOCK |
//          LOCKFILE_FAIL_IMMEDIATELY) on its first byte; the file goes with the last handle.
//          A file whose deletion is pending is busy until it is gone.
// Taking it never blocks for longer than the wait given: it is tried again every few
// milliseconds until then. Not for use by two threads at once; two objects (also in one
// process) exclude each other.
#ifndef VELMORA_PLATFORM_FILE_LOCK_H
#define VELMORA_PLATFORM_FILE_LOCK_H

#include <cstdint>

namespace velmora {
namespace platform {

enum class FileLockStatus {
    kLocked,         // held
    kBusy,           // another holder kept it for the whole wait
    kDenied,         // the lock file may not be made or opened (the folder takes no new files)
    kFolderMissing,  // the folder of the lock file does not exist
    kError,          // any other failure (a null or too long path, a folder under the name, ...)
};

class FileLock {
public:
    FileLock();
    // Releases the lock, if held.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock named by lockPath, waiting up to waitMilliseconds while another holder
    // has it (0: one try). A lock already held by this object is released first.
    FileLockStatus Acquire(const char* lockPath, uint32_t waitMilliseconds);
    // Releases the lock and removes its file. Safe to call at any time.
    void Release();
    bool Held() const { return m_handle != -1; }

    enum { kMaxPath = 4096 };

private:
    // One try: kLocked, kBusy or a failure.
    FileLockStatus TryOnce();

    intptr_t m_handle;  // the open lock file, or -1
    char m_szPath[kMaxPath];
};

// A short English description of a status ("held by another run", ...).
const char* DescribeFileLockStatus(FileLockStatus status);

}  // namespace platform
}  // namespace velmora

#endif
