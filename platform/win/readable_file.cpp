#include "platform/readable_file.h"

#include <windows.h>

#include "platform/win/path_text.h"
#include "platform/win/save_gate.h"

namespace velmora {
namespace platform {

namespace {

HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

ReadOpenStatus StatusOfError(DWORD error, const char* path) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY: return ReadOpenStatus::kMissing;
    case ERROR_ACCESS_DENIED: {
        // CreateFileA refuses a folder this way.
        const DWORD attributes = GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return ReadOpenStatus::kNotRegularFile;
        return ReadOpenStatus::kDenied;
    }
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return ReadOpenStatus::kDenied;
    case ERROR_PIPE_BUSY: return ReadOpenStatus::kNotRegularFile;
    default: return ReadOpenStatus::kError;
    }
}

// A file that another program holds open without sharing it is asked for again for up to
// about half a second: such holds are mostly short (a save between its open and its close,
// a virus scanner), and a read given up at once would hand the caller an empty record.
constexpr DWORD kBusyWaitMilliseconds = 500;
// How long a read waits for a save of the library to finish its rename; such a rename takes
// a moment, so this bound is only met when something went wrong.
constexpr DWORD kGateWaitMilliseconds = 1000;

HANDLE OpenShared(const char* path) {
    // Read, write and delete are shared: a read never keeps a save from writing or from
    // renaming its new file over this one.
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileA(path, GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION)
        return file;
    const DWORD start = GetTickCount();
    for (int attempt = 0;; ++attempt) {
        Sleep(attempt < 10 ? 1 : 10);
        file = CreateFileA(path, GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION ||
            GetTickCount() - start >= kBusyWaitMilliseconds)
            return file;
    }
}

}  // namespace

ReadableFile::ReadableFile() : m_handle(-1), m_size(-1), m_gate(0) {}

ReadableFile::~ReadableFile() { Close(); }

ReadOpenStatus ReadableFile::Open(const char* path) {
    Close();
    if (path == nullptr)
        return ReadOpenStatus::kError;
    // A device or a pipe is known by its name and not opened: opening a pipe would
    // connect to its server.
    bool pipe = false;
    if (win::NamesDevice(path, &pipe))
        return ReadOpenStatus::kNotRegularFile;
    m_gate = win::EnterSaveGate(path, kGateWaitMilliseconds);
    HANDLE file = OpenShared(path);
    if (file == INVALID_HANDLE_VALUE) {
        const ReadOpenStatus status = StatusOfError(GetLastError(), path);
        Close();
        return status;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        Close();
        return ReadOpenStatus::kNotRegularFile;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        Close();
        return ReadOpenStatus::kError;
    }
    m_handle = reinterpret_cast<intptr_t>(file);
    m_size = static_cast<int64_t>(size.QuadPart);
    return ReadOpenStatus::kOpened;
}

// A result below size means that the end of the file was reached. An error gives -1 even when
// earlier chunks have already arrived in the buffer.
int64_t ReadableFile::Read(void* buffer, size_t size) {
    if (m_handle == -1 || (buffer == nullptr && size > 0))
        return -1;
    char* p = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        const size_t left = size - done;
        // ReadFile counts in a DWORD, so a large size_t is split: 3 GiB takes at least three
        // passes of 0x40000000 bytes.
        const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
        DWORD n = 0;
        if (!ReadFile(AsHandle(m_handle), p + done, chunk, &n, nullptr))
            return -1;
        if (n == 0)
            break;
        done += n;
    }
    return static_cast<int64_t>(done);
}

void ReadableFile::Close() {
    if (m_handle != -1)
        CloseHandle(AsHandle(m_handle));
    m_handle = -1;
    m_size = -1;
    win::LeaveSaveGate(m_gate);
    m_gate = 0;
}

}  // namespace platform
}  // namespace velmora
