#include "platform/system.h"

#include <windows.h>

namespace velmora {
namespace platform {

static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA size");
static_assert(kPlatformWin32Windows == VER_PLATFORM_WIN32_WINDOWS &&
                  kPlatformWin32Nt == VER_PLATFORM_WIN32_NT, "platform ids");
static_assert(kNormalPriorityClass == NORMAL_PRIORITY_CLASS &&
                  kRealtimePriorityClass == REALTIME_PRIORITY_CLASS, "priority classes");

namespace {

class Win32System final : public SystemApi {
public:
    int GetPlatformId(uint32_t* pPlatformId) override {
        OSVERSIONINFOA info;
        ZeroMemory(&info, sizeof info);
        info.dwOSVersionInfoSize = sizeof info;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
        BOOL ok = GetVersionExA(&info);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
        if (!ok)
            return 0;
        *pPlatformId = info.dwPlatformId;
        return 1;
    }

    int SetProcessPriorityClass(uint32_t priorityClass) override {
        return SetPriorityClass(GetCurrentProcess(), priorityClass) ? 1 : 0;
    }
};

}  // namespace

SystemApi& SystemProcess() {
    static Win32System system;
    return system;
}

}  // namespace platform
}  // namespace velmora
