#include "platform/win/save_gate.h"

#include <windows.h>

#include <cstdio>

namespace velmora {
namespace platform {
namespace win {

namespace {

// FNV-1a over the whole path, ASCII letters folded to lower case (the names of one file
// differ only in case). Two paths that share a hash only share a gate.
uint64_t PathHash(const char* path) {
    uint64_t hash = 14695981039346656037ull;
    for (const char* p = path; *p != '\0'; ++p) {
        char c = *p;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '/')
            c = '\\';
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

intptr_t EnterSaveGate(const char* path, unsigned long milliseconds) {
    char full[MAX_PATH * 2];
    const DWORD n = GetFullPathNameA(path, sizeof(full), full, nullptr);
    if (n == 0 || n >= sizeof(full))
        return 0;
    char name[64];
    std::snprintf(name, sizeof(name), "Local\\velmora-save-%016llx",
                  static_cast<unsigned long long>(PathHash(full)));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr)
        return 0;
    // An abandoned gate (its holder ended) is held all the same.
    const DWORD waited = WaitForSingleObject(mutex, milliseconds);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return 0;
    }
    return reinterpret_cast<intptr_t>(mutex);
}

void LeaveSaveGate(intptr_t gate) {
    if (gate == 0)
        return;
    HANDLE mutex = reinterpret_cast<HANDLE>(gate);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

}  // namespace win
}  // namespace platform
}  // namespace velmora
