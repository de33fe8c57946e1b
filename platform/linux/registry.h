// Private to platform/linux: the registry of DefaultServices(). Linux answers the keys
// "HARDWARE\DESCRIPTION\System\CentralProcessor\<n>", one for each logical processor of
// /proc/cpuinfo, with "ProcessorNameString" taken from its "model name". Every other key
// does not exist. A key handle is the processor number + 1.
#ifndef VELMORA_PLATFORM_LINUX_REGISTRY_H
#define VELMORA_PLATFORM_LINUX_REGISTRY_H

#include "platform/registry.h"

namespace velmora {
namespace platform {

// Keeps no state: every call reads /proc/cpuinfo again.
class LinuxRegistry final : public RegistryApi {
public:
    int OpenMachineKey(const char* path, uint32_t access, RegistryKey* pKey) override;
    int QueryValue(RegistryKey key, const char* name, void* data, uint32_t* pSize) override;
    void CloseKey(RegistryKey key) override;
};

}  // namespace platform
}  // namespace velmora

#endif
