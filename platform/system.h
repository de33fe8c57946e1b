// The operating system's platform id and the priority class of this process.
#ifndef VELMORA_PLATFORM_SYSTEM_H
#define VELMORA_PLATFORM_SYSTEM_H

#include <cstdint>

namespace velmora {
namespace platform {

constexpr uint32_t kPlatformWin32Windows = 1;  // Windows 9x
constexpr uint32_t kPlatformWin32Nt = 2;       // the NT family
constexpr uint32_t kNormalPriorityClass = 0x20;
constexpr uint32_t kRealtimePriorityClass = 0x100;

class SystemApi {
public:
    virtual ~SystemApi() = default;

    // GetVersionExA with the 148-byte OSVERSIONINFOA. Returns 1 and sets *pPlatformId on
    // success; 0 (leaving *pPlatformId) on failure.
    virtual int GetPlatformId(uint32_t* pPlatformId) = 0;

    // SetPriorityClass(GetCurrentProcess(), priorityClass). Returns 1 on success, 0 on failure.
    virtual int SetProcessPriorityClass(uint32_t priorityClass) = 0;
};

}  // namespace platform
}  // namespace velmora

#endif
