// The parts of FileLock that are the same on every system: the wait and the descriptions.
#include "platform/file_lock.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace velmora {
namespace platform {

namespace {

constexpr int kRetryMilliseconds = 10;

}  // namespace

FileLockStatus FileLock::Acquire(const char* lockPath, uint32_t waitMilliseconds) {
    Release();
    // The longest path accepted has 4095 characters, so that its terminator still fits in
    // m_szPath.
    if (lockPath == nullptr || lockPath[0] == '\0' || std::strlen(lockPath) >= kMaxPath)
        return FileLockStatus::kError;
    // Stored before the first try, because TryOnce is given no path of its own.
    std::memcpy(m_szPath, lockPath, std::strlen(lockPath) + 1);
    // The steady clock keeps the wait independent of changes to the system time.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        const FileLockStatus status = TryOnce();
        // The deadline is checked after the try, so a wait of 0 still makes one attempt. Only
        // kBusy is tried again; other failures return at once.
        if (status != FileLockStatus::kBusy || std::chrono::steady_clock::now() >= deadline) {
            if (status != FileLockStatus::kLocked)
                m_szPath[0] = '\0';
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryMilliseconds));
    }
}

const char* DescribeFileLockStatus(FileLockStatus status) {
    switch (status) {
    case FileLockStatus::kLocked: return "locked";
    case FileLockStatus::kBusy: return "held by another run";
    case FileLockStatus::kDenied: return "permission denied";
    case FileLockStatus::kFolderMissing: return "the folder does not exist";
    case FileLockStatus::kError: return "cannot be made";
    }
    // Reached only by a value outside the enumeration, since the switch handles each enumerator.
    return "unknown";
}

}  // namespace platform
}  // namespace velmora
