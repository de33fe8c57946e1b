/*
 * Reports success without asking the system: the platform id is constant, the priority request
 * ignored.
 */
#include "platform/linux/system.h"

namespace velmora {
namespace platform {

int LinuxSystem::GetPlatformId(uint32_t* pPlatformId) {
    *pPlatformId = kPlatformWin32Nt;
    return 1;
}

int LinuxSystem::SetProcessPriorityClass(uint32_t) { return 1; }

}  // namespace platform
}  // namespace velmora
