#include "platform/system.h"

namespace velmora {
namespace platform {

namespace {

// Linux answers as the NT family does, so the NT probes run; the priority class is a
// Windows 9x concern and changing it is a no-op here.
class LinuxSystem final : public SystemApi {
public:
    int GetPlatformId(uint32_t* pPlatformId) override {
        *pPlatformId = kPlatformWin32Nt;
        return 1;
    }
    int SetProcessPriorityClass(uint32_t) override { return 1; }
};

}  // namespace

SystemApi& SystemProcess() {
    static LinuxSystem system;
    return system;
}

}  // namespace platform
}  // namespace velmora
