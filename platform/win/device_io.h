// Private to platform/win: the devices of DefaultServices(), CreateFileA and DeviceIoControl.
#ifndef VELMORA_PLATFORM_WIN_DEVICE_IO_H
#define VELMORA_PLATFORM_WIN_DEVICE_IO_H

#include "platform/device_io.h"

namespace velmora {
namespace platform {

// Keeps no state.
class Win32Devices final : public DeviceApi {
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
