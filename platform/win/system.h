// Private to platform/win: the system of DefaultServices(), GetVersionExA and
// SetPriorityClass.
#ifndef VELMORA_PLATFORM_WIN_SYSTEM_H
#define VELMORA_PLATFORM_WIN_SYSTEM_H

#include "platform/system.h"

namespace velmora {
namespace platform {

// Keeps no state.
class Win32System final : public SystemApi {
public:
    int GetPlatformId(uint32_t* pPlatformId) override;
    int SetProcessPriorityClass(uint32_t priorityClass) override;
};

}  // namespace platform
}  // namespace velmora

#endif
