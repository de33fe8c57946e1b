// Private to platform/win: the registry of DefaultServices(), the Reg*A functions under
// HKEY_LOCAL_MACHINE.
#ifndef VELMORA_PLATFORM_WIN_REGISTRY_H
#define VELMORA_PLATFORM_WIN_REGISTRY_H

#include "platform/registry.h"

namespace velmora {
namespace platform {

// Keeps no state.
class Win32Registry final : public RegistryApi {
public:
    int OpenMachineKey(const char* path, uint32_t access, RegistryKey* pKey) override;
    int QueryValue(RegistryKey key, const char* name, void* data, uint32_t* pSize) override;
    void CloseKey(RegistryKey key) override;
};

}  // namespace platform
}  // namespace velmora

#endif
