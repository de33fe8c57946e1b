/*
 * Replaces a file as a whole: the new content goes to a temporary file in the target's folder, and
 * the target changes only when that file is moved over it. The caller runs Open, then Write as
 * often as needed, then Commit. The handle (-1 for none) and the temporary's name (empty for none)
 * record what still has to be undone; Discard undoes it after a failed Commit, before a new Open
 * and on destruction.
 */
#include "platform/filereplace.h"

#include <windows.h>

#include <cstring>

namespace velmora {
namespace platform {

namespace {

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// Copies text into out when it fits whole; false otherwise.
bool CopyWhole(char* out, size_t size, const char* text) {
    const size_t n = std::strlen(text);
    if (n >= size)
        return false;
    std::memcpy(out, text, n + 1);
    return true;
}

}  // namespace

ReplacementFile::ReplacementFile() : m_handle(-1) {
    m_szTarget[0] = '\0';
    m_szTemporary[0] = '\0';
}

ReplacementFile::~ReplacementFile() { Discard(); }

int ReplacementFile::Open(const char* target) {
    Discard();
    if (target == nullptr || target[0] == '\0' || !CopyWhole(m_szTarget, kMaxPath, target))
        return 0;
    // A read-only file or a folder could not be opened for writing: it is not replaced.
    const DWORD attributes = GetFileAttributesA(target);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
        return 0;
    // The folder: everything before the last separator, or the current folder.
    char folder[MAX_PATH];
    const char* slash = nullptr;
    for (const char* p = target; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/')
            slash = p;
    }
    if (slash == nullptr) {
        folder[0] = '.';
        folder[1] = '\0';
    } else {
        size_t n = static_cast<size_t>(slash - target);
        // For "C:\a.txt" n is 2 and grows to 3, since "C:" alone would mean the drive's current
        // folder; "C:\d\a.txt" has n = 4 and gives "C:\d".
        if (n == 0 || (n == 2 && target[1] == ':'))
            ++n;  // keep the separator of "\name" and "C:\name"
        if (n >= sizeof(folder))
            return 0;
        std::memcpy(folder, target, n);
        folder[n] = '\0';
    }
    // GetTempFileNameA creates a new file of a unique name in that folder.
    char temporary[MAX_PATH];
    if (GetTempFileNameA(folder, "vmx", 0, temporary) == 0)
        return 0;
    if (!CopyWhole(m_szTemporary, kMaxPath, temporary)) {
        // m_szTemporary is still empty here, so a later Discard would not find this file.
        DeleteFileA(temporary);
        return 0;
    }
    HANDLE h = CreateFileA(m_szTemporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileA(m_szTemporary);
        m_szTemporary[0] = '\0';
        return 0;
    }
    m_handle = reinterpret_cast<intptr_t>(h);
    return 1;
}

// After a 0, part of the data may already be in the temporary file. Commit keeps no note of that,
// so the caller has to go to Discard instead.
int ReplacementFile::Write(const void* data, size_t size) {
    if (m_handle == -1)
        return 0;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(AsHandle(m_handle), p, chunk, &written, nullptr) || written == 0)
            return 0;
        p += written;
        size -= written;
    }
    return 1;
}

int ReplacementFile::Commit() {
    if (m_handle == -1)
        return 0;
    // The handle was opened without any sharing, so the file cannot be moved until it is closed;
    // flushing first puts the data on disk before the name changes.
    const BOOL flushed = FlushFileBuffers(AsHandle(m_handle));
    const BOOL closed = CloseHandle(AsHandle(m_handle));
    m_handle = -1;
    if (!flushed || !closed ||
        !MoveFileExA(m_szTemporary, m_szTarget,
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        Discard();
        return 0;
    }
    // The temporary name no longer exists after the move; clearing it leaves the destructor
    // nothing to delete.
    m_szTemporary[0] = '\0';
    return 1;
}

void ReplacementFile::Discard() {
    if (m_handle != -1) {
        CloseHandle(AsHandle(m_handle));
        m_handle = -1;
    }
    if (m_szTemporary[0] != '\0') {
        DeleteFileA(m_szTemporary);
        m_szTemporary[0] = '\0';
    }
}

}  // namespace platform
}  // namespace velmora
