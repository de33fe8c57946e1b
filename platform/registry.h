// Keys and values of the registry under HKEY_LOCAL_MACHINE.
#ifndef VELMORA_PLATFORM_REGISTRY_H
#define VELMORA_PLATFORM_REGISTRY_H

#include <cstdint>

namespace velmora {
namespace platform {

using RegistryKey = std::intptr_t;  // 0: no key
constexpr uint32_t kKeyRead = 0x20019;

class RegistryApi {
public:
    virtual ~RegistryApi() = default;

    // RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, access, pKey). Returns 1 when the call
    // succeeded; *pKey is then the key (which may still be 0), otherwise 0.
    virtual int OpenMachineKey(const char* path, uint32_t access, RegistryKey* pKey) = 0;

    // RegQueryValueExA into data of *pSize bytes; the value's type is not reported.
    // Returns 1 on success with *pSize the bytes stored; 0 when the value is missing or
    // longer than the buffer (data may then hold anything within *pSize bytes).
    virtual int QueryValue(RegistryKey key, const char* name, void* data, uint32_t* pSize) = 0;

    // RegCloseKey; 0 is ignored.
    virtual void CloseKey(RegistryKey key) = 0;
};

}  // namespace platform
}  // namespace velmora

#endif
