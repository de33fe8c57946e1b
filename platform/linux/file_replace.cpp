#include "platform/file_replace.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/call_phase.h"

namespace velmora {
namespace platform {

namespace {

constexpr char kTemporaryPrefix[] = ".velmora-";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kPrefixLength = sizeof(kTemporaryPrefix) - 1;
constexpr size_t kSuffixLength = sizeof(kTemporarySuffix) - 1;
// ".velmora-" 16 hex digits of the name "-" 8 hex digits ".tmp"
constexpr size_t kTemporaryNameLength = kPrefixLength + 16 + 1 + 8 + kSuffixLength;

bool CopyWhole(char* out, size_t size, const char* text) {
    const size_t n = std::strlen(text);
    if (n >= size)
        return false;
    std::memcpy(out, text, n + 1);
    return true;
}

ReplaceStatus StatusOfError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return ReplaceStatus::kFolderMissing;
    case EACCES:
    case EPERM:
    case ETXTBSY: return ReplaceStatus::kDenied;
    case EROFS: return ReplaceStatus::kReadOnly;
    case ENAMETOOLONG: return ReplaceStatus::kNameTooLong;
    case ELOOP: return ReplaceStatus::kUnresolvedLink;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ReplaceStatus::kNoSpace;
    case EIO: return ReplaceStatus::kIoError;
    case EISDIR: return ReplaceStatus::kFolder;
    default: return ReplaceStatus::kOtherError;
    }
}

// The status of something at the path that is not a regular file (kOk for one that is).
ReplaceStatus StatusOfType(mode_t mode) {
    if (S_ISREG(mode))
        return ReplaceStatus::kOk;
    if (S_ISDIR(mode))
        return ReplaceStatus::kFolder;
    if (S_ISFIFO(mode))
        return ReplaceStatus::kFifo;
    if (S_ISSOCK(mode))
        return ReplaceStatus::kSocket;
    if (S_ISLNK(mode))
        return ReplaceStatus::kUnresolvedLink;
    return ReplaceStatus::kDevice;  // character and block devices (and any other kind)
}

// FNV-1a, 64 bits: the target's name in the names of its temporary files.
uint64_t NameHash(const char* name) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
        hash = (hash ^ *p) * 1099511628211ull;
    return hash;
}

bool IsLowerHex(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (!((p[i] >= '0' && p[i] <= '9') || (p[i] >= 'a' && p[i] <= 'f')))
            return false;
    }
    return true;
}

// True for the name of a temporary file of the target whose hash text is hashText.
bool IsTemporaryOf(const char* name, const char* hashText) {
    return std::strlen(name) == kTemporaryNameLength &&
           std::memcmp(name, kTemporaryPrefix, kPrefixLength) == 0 &&
           std::memcmp(name + kPrefixLength, hashText, 16) == 0 &&
           name[kPrefixLength + 16] == '-' && IsLowerHex(name + kPrefixLength + 17, 8) &&
           std::memcmp(name + kPrefixLength + 25, kTemporarySuffix, kSuffixLength) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files of this target that no running save holds: a save holds the
// flock of its temporary file from before its name counts as taken (see CreateTemporary)
// until the file is renamed or removed, so a lock that can be had means its save is gone.
// Each file is removed only while this lock is held and the name still leads to the file
// that was locked.
void RemoveLeftOvers(int folder, const char* hashText) {
    const int scan = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (scan < 0)
        return;
    DIR* dir = ::fdopendir(scan);
    if (dir == nullptr) {
        ::close(scan);
        return;
    }
    while (const struct dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, hashText))
            continue;
        const int fd = ::openat(folder, entry->d_name,
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held;
        struct stat named;
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(held, named))
            ::unlinkat(folder, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// Makes the folder entry of a rename durable. A folder that can't be synced leaves the
// rename done all the same.
void SyncFolder(int folder) {
    if (folder >= 0)
        ::fsync(folder);
}

}  // namespace

// The paths are zeroed whole: the object may lie on the heap, in memory that held anything.
ReplacementFile::ReplacementFile()
    : m_handle(-1),
      m_folder(-1),
      m_nameOffset(0),
      m_bInPlace(false),
      m_szTarget(),
      m_szTemporary() {}

ReplacementFile::~ReplacementFile() { Discard(); }

ReplaceStatus ReplacementFile::Open(const char* target) {
    Discard();
    m_szTarget[0] = '\0';
    m_nameOffset = 0;
    m_bInPlace = false;
    // Every failure leaves nothing open and no target.
    const auto fail = [this](ReplaceStatus status) {
        Discard();
        m_szTarget[0] = '\0';
        m_nameOffset = 0;
        return status;
    };
    if (target == nullptr || target[0] == '\0')
        return ReplaceStatus::kBadArgument;

    // What stands at the path. A symbolic link is followed to the end: what it leads to
    // counts, and a regular file there is replaced in its own folder.
    struct stat info;
    bool exists = true;
    char resolved[PATH_MAX];
    if (::lstat(target, &info) != 0) {
        if (errno != ENOENT)
            return StatusOfError(errno);
        exists = false;
    } else if (S_ISLNK(info.st_mode)) {
        if (::realpath(target, resolved) == nullptr) {
            const int error = errno;
            // A link may lead to something that has no name to resolve to: /dev/stdout
            // leads through /proc/self/fd/1 to "pipe:[...]" when the output is a pipe. What
            // it leads to then counts. Unresolved are a link that truly leads nowhere or
            // loops, and one that reaches a regular file without a name (a deleted file
            // open in /proc), which has no folder to be replaced in.
            struct stat reached;
            if (::stat(target, &reached) == 0) {
                const ReplaceStatus type = StatusOfType(reached.st_mode);
                return type != ReplaceStatus::kOk ? type : ReplaceStatus::kUnresolvedLink;
            }
            if (error == ENOENT || error == ENOTDIR || error == ELOOP)
                return ReplaceStatus::kUnresolvedLink;
            return StatusOfError(error);
        }
        if (::lstat(resolved, &info) != 0)
            return ReplaceStatus::kUnresolvedLink;
        target = resolved;
    }
    if (exists) {
        const ReplaceStatus type = StatusOfType(info.st_mode);
        if (type != ReplaceStatus::kOk)
            return type;
        // A file that could not be opened for writing is not replaced either.
        // (EPERM: an immutable file, which stops root as well.)
        if (::access(target, W_OK) != 0) {
            const int error = errno;
            if (error == EACCES || error == EPERM || error == EROFS)
                return ReplaceStatus::kReadOnly;
            return StatusOfError(error);
        }
    }

    if (!CopyWhole(m_szTarget, kMaxPath, target))
        return fail(ReplaceStatus::kNameTooLong);
    const char* slash = std::strrchr(m_szTarget, '/');
    m_nameOffset = slash == nullptr ? 0 : static_cast<size_t>(slash - m_szTarget) + 1;
    const char* name = m_szTarget + m_nameOffset;
    if (std::strlen(name) > NAME_MAX)
        return fail(ReplaceStatus::kNameTooLong);

    // The folder stays open: the temporary file, the rename and the sync all go through it,
    // whatever happens to the names above it meanwhile.
    char folderPath[kMaxPath];
    if (m_nameOffset == 0) {
        folderPath[0] = '.';
        folderPath[1] = '\0';
    } else {
        const size_t n = m_nameOffset == 1 ? 1 : m_nameOffset - 1;  // "/name" keeps its "/"
        std::memcpy(folderPath, m_szTarget, n);
        folderPath[n] = '\0';
    }
    const int folder = ::open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return fail(StatusOfError(errno));
    m_folder = folder;

    char hashText[17];
    std::snprintf(hashText, sizeof(hashText), "%016llx",
                  static_cast<unsigned long long>(NameHash(name)));
    RemoveLeftOvers(folder, hashText);

    // A new name, taken exclusively, then locked; a name that a cleaner of another save
    // removed between the two steps is given up and another one taken.
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    uint64_t seed = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 32) ^
                    (static_cast<uint64_t>(::getpid()) << 16) ^
                    static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this));
    char temporaryName[kTemporaryNameLength + 1];
    ReplaceStatus status = ReplaceStatus::kOtherError;
    int createError = 0;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        std::snprintf(temporaryName, sizeof(temporaryName), "%s%s-%08lx%s", kTemporaryPrefix,
                      hashText, static_cast<unsigned long>((seed >> 32) & 0xFFFFFFFFul),
                      kTemporarySuffix);
        // A file that replaces another starts private and gets its mode below; a new one
        // gets the mode the process's umask gives.
        fd = ::openat(folder, temporaryName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      exists ? 0600 : 0666);
        if (fd < 0) {
            if (errno == EEXIST || errno == EINTR)
                continue;
            createError = errno;
            status = StatusOfError(errno);
            break;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            ::close(fd);  // a cleaner holds it and will remove it
            fd = -1;
            continue;
        }
        // (A file system without locks: nothing can be told about left-overs there, so
        // nothing is removed, and this file is kept all the same.)
        struct stat held;
        struct stat named;
        if (::fstat(fd, &held) != 0 ||
            ::fstatat(folder, temporaryName, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !SameFile(held, named)) {
            ::close(fd);
            fd = -1;
        }
    }
    // A folder that takes no new name, with a file that may be written: saved in place.
    if (fd < 0 && exists && (createError == EACCES || createError == EPERM)) {
        const int file = ::open(m_szTarget, O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        struct stat opened;
        if (file < 0)
            return fail(status);
        if (::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode) || !SameFile(opened, info)) {
            ::close(file);
            return fail(status);
        }
        m_handle = file;
        m_bInPlace = true;
        return ReplaceStatus::kOk;
    }
    if (fd < 0)
        return fail(status);
    size_t length = std::strlen(folderPath);
    std::memcpy(m_szTemporary, folderPath, length);
    if (folderPath[length - 1] != '/')
        m_szTemporary[length++] = '/';
    std::memcpy(m_szTemporary + length, temporaryName, kTemporaryNameLength + 1);
    m_handle = fd;

    // The new file keeps the owner, group and mode of the one it replaces, as far as the
    // system lets this process give them. Without the owner, set-user and set-group bits
    // are not handed on to a file of another owner.
    if (exists) {
        mode_t mode = info.st_mode & 07777;
        if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
            if (::fchown(fd, info.st_uid, info.st_gid) != 0) {
                mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
                ::fchown(fd, static_cast<uid_t>(-1), info.st_gid);
            }
        }
        ::fchmod(fd, mode);
    }
    return ReplaceStatus::kOk;
}

ReplaceStatus ReplacementFile::Write(const void* data, size_t size) {
    if (m_handle == -1 || (data == nullptr && size > 0))
        return ReplaceStatus::kBadArgument;
    if (m_bInPlace)
        return m_pending.Append(data, size) ? ReplaceStatus::kOk : ReplaceStatus::kOutOfMemory;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(static_cast<int>(m_handle), p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return StatusOfError(errno);
        if (n == 0)
            return ReplaceStatus::kIoError;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return ReplaceStatus::kOk;
}

namespace {

// Writes size bytes at offset; false on any failure (errno tells).
bool WriteAt(int fd, const char* p, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, p, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// The rewrite of a file in place (see file_replace.h).
ReplaceStatus RewriteInPlace(int fd, const char* data, size_t size) {
    // Room for all of it first, the file unchanged: a full disk refuses here. A file system
    // that can't reserve room can't make the rewrite safe, and is refused as the folder was.
    if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) != 0) {
        const int error = errno;
        if (error == EOPNOTSUPP || error == ENOSYS)
            return ReplaceStatus::kDenied;
        return StatusOfError(error);
    }
    if (!WriteAt(fd, data, size, 0) || ::fsync(fd) != 0 ||
        ::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::fsync(fd) != 0)
        return ReplaceStatus::kWrittenPartly;
    return ReplaceStatus::kOk;
}

}  // namespace

ReplaceStatus ReplacementFile::Commit() {
    if (m_handle == -1)
        return ReplaceStatus::kBadArgument;
    if (m_bInPlace) {
        const ReplaceStatus status =
            RewriteInPlace(static_cast<int>(m_handle), m_pending.Data(), m_pending.Size());
        Discard();
        return status;
    }
    const int fd = static_cast<int>(m_handle);
    const int folder = static_cast<int>(m_folder);
    const char* name = m_szTarget + m_nameOffset;
    const char* temporaryName = std::strrchr(m_szTemporary, '/') + 1;
    if (::fsync(fd) != 0) {
        const ReplaceStatus status = StatusOfError(errno);
        Discard();
        return status == ReplaceStatus::kOtherError ? ReplaceStatus::kIoError : status;
    }
    EndCallPhase(CallPhase::kFlushFile);
    // What Open found may have changed since: a path that now holds anything but a regular
    // file is still not replaced.
    struct stat info;
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
        const ReplaceStatus type = StatusOfType(info.st_mode);
        if (type != ReplaceStatus::kOk) {
            Discard();
            return type;
        }
    }
    // The rename while the lock is still held, so no cleaner takes the file away before.
    if (::renameat(folder, temporaryName, folder, name) != 0) {
        const ReplaceStatus status = StatusOfError(errno);
        Discard();
        return status;
    }
    m_szTemporary[0] = '\0';
    EndCallPhase(CallPhase::kRename);
    // The data is on the disk already (fsync above); a late error of close changes nothing.
    ::close(fd);
    m_handle = -1;
    SyncFolder(folder);
    Discard();
    EndCallPhase(CallPhase::kFlushFolder);
    return ReplaceStatus::kOk;
}

void ReplacementFile::Discard() {
    // The name goes first, while the lock is held; then the file.
    if (m_szTemporary[0] != '\0') {
        const char* temporaryName = std::strrchr(m_szTemporary, '/') + 1;
        if (m_folder != -1)
            ::unlinkat(static_cast<int>(m_folder), temporaryName, 0);
        m_szTemporary[0] = '\0';
    }
    if (m_handle != -1) {
        ::close(static_cast<int>(m_handle));
        m_handle = -1;
    }
    if (m_folder != -1) {
        ::close(static_cast<int>(m_folder));
        m_folder = -1;
    }
    m_pending.Clear();
}

}  // namespace platform
}  // namespace velmora
