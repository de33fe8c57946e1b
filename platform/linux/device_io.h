// Private to platform/linux: Windows' device names answered on Linux, the devices of
// DefaultServices(). "\\.\PhysicalDrive<n>" is the n-th whole disk of /sys/block.
#ifndef VELMORA_PLATFORM_LINUX_DEVICE_IO_H
#define VELMORA_PLATFORM_LINUX_DEVICE_IO_H

#include "platform/device_io.h"

namespace velmora {
namespace platform {

// Keeps no state.
class LinuxDevices final : public DeviceApi {
public:
    DeviceHandle OpenDevice(const char* name, uint32_t access, uint32_t share, uint32_t disposition,
                            uint32_t flags) override;
    int ControlDevice(DeviceHandle device, uint32_t code, const void* in, uint32_t inSize,
                      void* out, uint32_t outSize, uint32_t* pReturned) override;
    void CloseDevice(DeviceHandle device) override;
};

}  // namespace platform
}  // namespace velmora

#endif
