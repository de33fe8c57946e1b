/*
 * Reads values under HKEY_LOCAL_MACHINE through the ANSI registry functions and turns their result
 * codes into 1 or 0. A key from OpenMachineKey serves QueryValue and ends in CloseKey, which
 * ignores the 0 that a failed open leaves.
 */
#include "platform/win/registry.h"

#include <windows.h>

namespace velmora {
namespace platform {

static_assert(kKeyRead == KEY_READ, "KEY_READ");

int Win32Registry::OpenMachineKey(const char* path, uint32_t access, RegistryKey* pKey) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, &key);
    *pKey = rc == ERROR_SUCCESS ? reinterpret_cast<RegistryKey>(key) : 0;
    return rc == ERROR_SUCCESS ? 1 : 0;
}

int Win32Registry::QueryValue(RegistryKey key, const char* name, void* data, uint32_t* pSize) {
    // The local copy keeps *pSize as the caller set it when the query fails, for instance on too
    // small a buffer.
    DWORD size = *pSize;
    LONG rc = RegQueryValueExA(reinterpret_cast<HKEY>(key), name, nullptr, nullptr,
                               static_cast<BYTE*>(data), &size);
    if (rc != ERROR_SUCCESS)
        return 0;
    *pSize = size;
    return 1;
}

void Win32Registry::CloseKey(RegistryKey key) {
    if (key != 0)
        RegCloseKey(reinterpret_cast<HKEY>(key));
}

}  // namespace platform
}  // namespace velmora
