/*
 * Asks Windows for its platform id and sets the priority class of the current process, giving 1 on
 * success and 0 on failure. The assertions tie the constants of the platform header to those of
 * the SDK, so values pass through unconverted.
 */
#include "platform/win/system.h"

#include <windows.h>

namespace velmora {
namespace platform {

static_assert(sizeof(OSVERSIONINFOA) == 148, "OSVERSIONINFOA size");
static_assert(kPlatformWin32Windows == VER_PLATFORM_WIN32_WINDOWS &&
                  kPlatformWin32Nt == VER_PLATFORM_WIN32_NT,
              "platform ids");
static_assert(kNormalPriorityClass == NORMAL_PRIORITY_CLASS &&
                  kRealtimePriorityClass == REALTIME_PRIORITY_CLASS,
              "priority classes");

int Win32System::GetPlatformId(uint32_t* pPlatformId) {
    OSVERSIONINFOA info;
    ZeroMemory(&info, sizeof info);
    // GetVersionExA tells the structure's variant by this size and fails when it is not set.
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

int Win32System::SetProcessPriorityClass(uint32_t priorityClass) {
    return SetPriorityClass(GetCurrentProcess(), priorityClass) ? 1 : 0;
}

}  // namespace platform
}  // namespace velmora
