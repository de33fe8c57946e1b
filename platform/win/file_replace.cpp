#include "platform/file_replace.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/win/path_text.h"
#include "platform/win/save_gate.h"

namespace velmora {
namespace platform {

namespace {

constexpr char kTemporaryPrefix[] = "~vm";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kPrefixLength = sizeof(kTemporaryPrefix) - 1;
constexpr size_t kSuffixLength = sizeof(kTemporarySuffix) - 1;
// "~vm", 4 hex digits of the target's name, 4 of the attempt, ".tmp"
constexpr size_t kTemporaryNameLength = kPrefixLength + 8 + kSuffixLength;
// The attributes a replacing file takes over from the one it replaces.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// How long a rename that the target's being held open refuses is tried again.
constexpr DWORD kBusyWaitMilliseconds = 1000;

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

bool CopyWhole(char* out, size_t size, const char* text) {
    const size_t n = std::strlen(text);
    if (n >= size)
        return false;
    std::memcpy(out, text, n + 1);
    return true;
}

ReplaceStatus StatusOfError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY: return ReplaceStatus::kFolderMissing;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD: return ReplaceStatus::kDenied;
    case ERROR_WRITE_PROTECT: return ReplaceStatus::kReadOnly;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW: return ReplaceStatus::kNameTooLong;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE: return ReplaceStatus::kNoSpace;
    case ERROR_CANT_RESOLVE_FILENAME: return ReplaceStatus::kUnresolvedLink;
    case ERROR_CRC:
    case ERROR_IO_DEVICE:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST: return ReplaceStatus::kIoError;
    default: return ReplaceStatus::kOtherError;
    }
}

// The status of an open file that is not on a disk, or a folder (kOk for a disk file).
ReplaceStatus StatusOfHandle(HANDLE file) {
    const DWORD type = GetFileType(file);
    if (type == FILE_TYPE_PIPE)
        return ReplaceStatus::kFifo;
    if (type != FILE_TYPE_DISK)
        return ReplaceStatus::kDevice;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return ReplaceStatus::kFolder;
    return ReplaceStatus::kOk;
}

// Opens what path leads to without any access to its data (so no share mode is in the way)
// and without connecting to anything: only for paths that are not devices.
HANDLE OpenForType(const char* path) {
    return CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

typedef DWORD(WINAPI* FinalPathNameFunction)(HANDLE, LPSTR, DWORD, DWORD);

// The path of the file a symbolic link (or junction) leads to, in out. Windows Vista and
// later: GetFinalPathNameByHandleA, looked up when needed so that the library loads
// without it; with none, links are not followed and not replaced.
ReplaceStatus ResolveLink(const char* path, char* out, size_t size) {
    HANDLE file = OpenForType(path);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
            error == ERROR_CANT_RESOLVE_FILENAME || error == ERROR_CANT_ACCESS_FILE)
            return ReplaceStatus::kUnresolvedLink;
        return StatusOfError(error);
    }
    ReplaceStatus status = StatusOfHandle(file);
    if (status == ReplaceStatus::kOk) {
        const FARPROC proc =
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA");
        const FinalPathNameFunction finalPathName =
            reinterpret_cast<FinalPathNameFunction>(reinterpret_cast<void*>(proc));
        char full[ReplacementFile::kMaxPath];
        const DWORD n =
            finalPathName == nullptr
                ? 0
                : finalPathName(file, full, sizeof(full), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0 || n >= sizeof(full)) {
            status = ReplaceStatus::kUnresolvedLink;
        } else {
            // "\\?\C:\..." becomes "C:\...", "\\?\UNC\server\..." becomes "\\server\...".
            const char* p = full;
            char unc[ReplacementFile::kMaxPath];
            if (std::strncmp(p, "\\\\?\\UNC\\", 8) == 0) {
                std::snprintf(unc, sizeof(unc), "\\\\%s", p + 8);
                p = unc;
            } else if (std::strncmp(p, "\\\\?\\", 4) == 0) {
                p += 4;
            }
            if (!CopyWhole(out, size, p))
                status = ReplaceStatus::kNameTooLong;
        }
    }
    CloseHandle(file);
    return status;
}

// What stands at path, with what a replacement needs to know of it: *pExists and, for an
// existing file, the attributes to keep in *pKept. A link is resolved into resolved (then
// *pPath points there).
ReplaceStatus Examine(const char** pPath, char* resolved, size_t size, bool* pExists,
                      DWORD* pKept) {
    const char* path = *pPath;
    *pExists = false;
    *pKept = 0;
    bool pipe = false;
    if (win::NamesDevice(path, &pipe))
        return pipe ? ReplaceStatus::kFifo : ReplaceStatus::kDevice;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return ReplaceStatus::kOk;
        return StatusOfError(error);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const ReplaceStatus status = ResolveLink(path, resolved, size);
        if (status != ReplaceStatus::kOk)
            return status;
        path = resolved;
        *pPath = resolved;
        attributes = GetFileAttributesA(path);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return ReplaceStatus::kUnresolvedLink;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return ReplaceStatus::kFolder;
    HANDLE file = OpenForType(path);
    if (file != INVALID_HANDLE_VALUE) {
        const ReplaceStatus status = StatusOfHandle(file);
        CloseHandle(file);
        if (status != ReplaceStatus::kOk)
            return status;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return ReplaceStatus::kReadOnly;
    *pExists = true;
    *pKept = attributes & kKeptAttributes;
    return ReplaceStatus::kOk;
}

// True when path is a file that some handle holds open without sharing it for deletion,
// which is what keeps a rename from replacing it (Windows gives ERROR_ACCESS_DENIED for
// that as for a real lack of rights).
bool IsHeldOpen(const char* path) {
    HANDLE file = CreateFileA(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool IsHexDigits(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (!((p[i] >= '0' && p[i] <= '9') || (p[i] >= 'A' && p[i] <= 'F') ||
              (p[i] >= 'a' && p[i] <= 'f')))
            return false;
    }
    return true;
}

// The temporary file's path is longer than its target's by the length of a temporary name,
// so a target of up to MAX_PATH - 1 characters may give one past MAX_PATH, which the ANSI
// functions refuse. The calls on temporary files take the long form through the wide
// functions instead; this holds such a path.
struct WidePath {
    wchar_t text[ReplacementFile::kMaxPath + 80];
    bool ok;
    explicit WidePath(const char* path)
        : ok(win::LongWidePath(path, text, sizeof(text) / sizeof(text[0]))) {}
};

// Removes the temporary files of this target's name that no running save holds. A running
// save keeps its file open from the moment it is created until it has taken the target's
// place or is removed, and an open with no sharing at all fails while any other handle is
// open; so a file that opens this way belongs to no running save, and it goes when its
// handle closes.
void RemoveLeftOvers(const char* target, size_t nameOffset, const char* hashText) {
    char pattern[ReplacementFile::kMaxPath + 64];
    const int n =
        std::snprintf(pattern, sizeof(pattern), "%.*s%s%s????%s", static_cast<int>(nameOffset),
                      target, kTemporaryPrefix, hashText, kTemporarySuffix);
    if (n < 0 || static_cast<size_t>(n) >= sizeof(pattern))
        return;
    const WidePath widePattern(pattern);
    if (!widePattern.ok)
        return;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(widePattern.text, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // Temporary names are ASCII; any other name is not one.
        char name[kTemporaryNameLength + 2];
        size_t length = 0;
        while (length <= kTemporaryNameLength && found.cFileName[length] != L'\0' &&
               found.cFileName[length] < 0x80) {
            name[length] = static_cast<char>(found.cFileName[length]);
            ++length;
        }
        name[length] = '\0';
        if (length != kTemporaryNameLength || found.cFileName[length] != L'\0' ||
            _strnicmp(name, kTemporaryPrefix, kPrefixLength) != 0 ||
            _strnicmp(name + kPrefixLength, hashText, 4) != 0 ||
            !IsHexDigits(name + kPrefixLength + 4, 4) ||
            _stricmp(name + kPrefixLength + 8, kTemporarySuffix) != 0 ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        char path[ReplacementFile::kMaxPath + 64];
        std::memcpy(path, target, nameOffset);
        std::memcpy(path + nameOffset, name, kTemporaryNameLength + 1);
        const WidePath widePath(path);
        HANDLE file =
            !widePath.ok
                ? INVALID_HANDLE_VALUE
                : CreateFileW(widePath.text, DELETE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    } while (FindNextFileW(search, &found));
    FindClose(search);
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
    if (target == nullptr || target[0] == '\0')
        return ReplaceStatus::kBadArgument;
    char resolved[kMaxPath];
    bool exists = false;
    DWORD kept = 0;
    const ReplaceStatus status = Examine(&target, resolved, sizeof(resolved), &exists, &kept);
    if (status != ReplaceStatus::kOk)
        return status;
    if (!CopyWhole(m_szTarget, kMaxPath, target))
        return ReplaceStatus::kNameTooLong;
    // The temporary file goes into the target's folder: its path is the target's up to the
    // target's own name.
    m_nameOffset = win::NamePartOffset(m_szTarget);

    char hashText[5];
    std::snprintf(hashText, sizeof(hashText), "%04X",
                  static_cast<unsigned>(win::NameHash(m_szTarget) & 0xFFFFu));
    RemoveLeftOvers(m_szTarget, m_nameOffset, hashText);

    // The temporary file is created and held in one step (CREATE_NEW). It is shared for
    // deletion, so that MoveFileExA can rename it while it is still open, and for reading,
    // so that a reader that opens the target between that rename and the close is not
    // refused.
    DWORD seed = GetTickCount() ^ (GetCurrentProcessId() << 16) ^
                 static_cast<DWORD>(reinterpret_cast<uintptr_t>(this));
    ReplaceStatus failure = ReplaceStatus::kOtherError;
    for (int attempt = 0; attempt < 200; ++attempt) {
        seed = seed * 1664525u + 1013904223u;
        const int n =
            std::snprintf(m_szTemporary, sizeof(m_szTemporary), "%.*s%s%s%04X%s",
                          static_cast<int>(m_nameOffset), m_szTarget, kTemporaryPrefix, hashText,
                          static_cast<unsigned>((seed >> 16) & 0xFFFFu), kTemporarySuffix);
        const WidePath temporary(m_szTemporary);
        if (n < 0 || static_cast<size_t>(n) >= sizeof(m_szTemporary) || !temporary.ok) {
            failure = ReplaceStatus::kNameTooLong;
            break;
        }
        HANDLE file =
            CreateFileW(temporary.text, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            m_handle = reinterpret_cast<intptr_t>(file);
            if (kept != 0)
                SetFileAttributesW(temporary.text, kept);
            return ReplaceStatus::kOk;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            continue;
        failure = StatusOfError(error);
        // A folder that takes no new file, with a file that may be written: saved in place.
        // The file is opened here only to know that it can be written; the rewrite opens it
        // again without sharing.
        if (error == ERROR_ACCESS_DENIED && exists) {
            m_szTemporary[0] = '\0';
            HANDLE existing = CreateFileA(m_szTarget, GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            LARGE_INTEGER size;
            if (existing != INVALID_HANDLE_VALUE && GetFileType(existing) == FILE_TYPE_DISK &&
                GetFileSizeEx(existing, &size)) {
                m_handle = reinterpret_cast<intptr_t>(existing);
                m_bInPlace = true;
                return ReplaceStatus::kOk;
            }
            if (existing != INVALID_HANDLE_VALUE)
                CloseHandle(existing);
        }
        break;
    }
    m_szTemporary[0] = '\0';
    m_szTarget[0] = '\0';
    m_nameOffset = 0;
    return failure;
}

ReplaceStatus ReplacementFile::Write(const void* data, size_t size) {
    if (m_handle == -1 || (data == nullptr && size > 0))
        return ReplaceStatus::kBadArgument;
    if (m_bInPlace)
        return m_pending.Append(data, size) ? ReplaceStatus::kOk : ReplaceStatus::kOutOfMemory;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(AsHandle(m_handle), p, chunk, &written, nullptr)) {
            const ReplaceStatus status = StatusOfError(GetLastError());
            return status == ReplaceStatus::kOtherError ? ReplaceStatus::kIoError : status;
        }
        if (written == 0)
            return ReplaceStatus::kIoError;
        p += written;
        size -= written;
    }
    return ReplaceStatus::kOk;
}

namespace {

bool WriteAll(HANDLE file, const char* p, size_t size) {
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0)
            return false;
        p += written;
        size -= written;
    }
    return true;
}

bool SetLength(HANDLE file, int64_t length) {
    LARGE_INTEGER at;
    at.QuadPart = length;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

// The rewrite of a file in place (see file_replace.h), opened without sharing so that no
// reader sees it half written; the library's own readers are kept away by the save gate.
ReplaceStatus RewriteInPlace(const char* path, const char* data, size_t size) {
    const DWORD start = GetTickCount();
    const intptr_t gate = win::EnterSaveGate(path, kBusyWaitMilliseconds);
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0;; ++attempt) {
        file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (file != INVALID_HANDLE_VALUE)
            break;
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION || GetTickCount() - start >= kBusyWaitMilliseconds) {
            win::LeaveSaveGate(gate);
            return error == ERROR_SHARING_VIOLATION ? ReplaceStatus::kInUse : StatusOfError(error);
        }
        Sleep(attempt < 10 ? 1 : 10);
    }
    ReplaceStatus status = ReplaceStatus::kOk;
    LARGE_INTEGER old;
    if (!GetFileSizeEx(file, &old)) {
        status = ReplaceStatus::kIoError;
    } else if (static_cast<int64_t>(size) > old.QuadPart &&
               !SetLength(file, static_cast<int64_t>(size))) {
        // Room for the new content first: a full disk refuses here, the file unchanged.
        status = StatusOfError(GetLastError());
        if (status == ReplaceStatus::kOtherError)
            status = ReplaceStatus::kIoError;
    } else {
        LARGE_INTEGER zero;
        zero.QuadPart = 0;
        if (!SetFilePointerEx(file, zero, nullptr, FILE_BEGIN) || !WriteAll(file, data, size) ||
            !FlushFileBuffers(file) || !SetLength(file, static_cast<int64_t>(size)) ||
            !FlushFileBuffers(file))
            status = ReplaceStatus::kWrittenPartly;
    }
    CloseHandle(file);
    win::LeaveSaveGate(gate);
    return status;
}

}  // namespace

ReplaceStatus ReplacementFile::Commit() {
    if (m_handle == -1)
        return ReplaceStatus::kBadArgument;
    if (m_bInPlace) {
        CloseHandle(AsHandle(m_handle));
        m_handle = -1;
        const ReplaceStatus status = RewriteInPlace(m_szTarget, m_pending.Data(), m_pending.Size());
        Discard();
        return status;
    }
    if (!FlushFileBuffers(AsHandle(m_handle))) {
        const ReplaceStatus status = StatusOfError(GetLastError());
        Discard();
        return status == ReplaceStatus::kOtherError ? ReplaceStatus::kIoError : status;
    }
    // What Open found may have changed since: a path that now holds a folder or a link is
    // still not replaced.
    const DWORD attributes = GetFileAttributesA(m_szTarget);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        Discard();
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? ReplaceStatus::kFolder
                                                            : ReplaceStatus::kUnresolvedLink;
    }
    // Renamed while still open, so that no other save takes it for a left-over before.
    // Windows does not replace a file that another program holds open without sharing it
    // for deletion (a virus scanner, an editor, a reader of its own): such a refusal is
    // tried again for a while before it counts, and then counts as kInUse.
    // The save gate keeps the library's own readers away for the moment of the rename.
    const DWORD start = GetTickCount();
    const WidePath from(m_szTemporary);
    const WidePath to(m_szTarget);
    if (!from.ok || !to.ok) {
        Discard();
        return ReplaceStatus::kNameTooLong;
    }
    const intptr_t gate = win::EnterSaveGate(m_szTarget, kBusyWaitMilliseconds);
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.text, to.text, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            break;
        const DWORD error = GetLastError();
        const bool busy = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                          error == ERROR_LOCK_VIOLATION;
        if (!busy || GetTickCount() - start >= kBusyWaitMilliseconds) {
            win::LeaveSaveGate(gate);
            Discard();
            return busy && IsHeldOpen(m_szTarget) ? ReplaceStatus::kInUse : StatusOfError(error);
        }
        Sleep(attempt < 10 ? 1 : 10);
    }
    win::LeaveSaveGate(gate);
    m_szTemporary[0] = '\0';
    CloseHandle(AsHandle(m_handle));
    m_handle = -1;
    return ReplaceStatus::kOk;
}

void ReplacementFile::Discard() {
    if (m_handle != -1) {
        CloseHandle(AsHandle(m_handle));
        m_handle = -1;
    }
    if (m_szTemporary[0] != '\0') {
        const WidePath temporary(m_szTemporary);
        if (temporary.ok)
            DeleteFileW(temporary.text);
        m_szTemporary[0] = '\0';
    }
    m_pending.Clear();
}

}  // namespace platform
}  // namespace velmora
