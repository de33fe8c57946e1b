// Private to platform/linux: the system of DefaultServices(). Linux answers as the NT family
// does, so the NT probes run; the priority class is a Windows 9x concern and changing it is
// a no-op here.
#ifndef VELMORA_PLATFORM_LINUX_SYSTEM_H
#define VELMORA_PLATFORM_LINUX_SYSTEM_H

#include "platform/system.h"

namespace velmora {
namespace platform {

// Keeps no state.
class LinuxSystem final : public SystemApi {
public:
    int GetPlatformId(uint32_t* pPlatformId) override;
    int SetProcessPriorityClass(uint32_t priorityClass) override;
};

}  // namespace platform
}  // namespace velmora

#endif
