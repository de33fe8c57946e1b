// Devices opened by their Windows names ("\\.\PhysicalDrive0", "\\.\Scsi0:") and the control
// requests sent to them.
#ifndef VELMORA_PLATFORM_DEVICE_IO_H
#define VELMORA_PLATFORM_DEVICE_IO_H

#include <cstdint>

namespace velmora {
namespace platform {

using DeviceHandle = std::intptr_t;
constexpr DeviceHandle kNoDevice = -1;

class DeviceApi {
public:
    virtual ~DeviceApi() = default;

    // CreateFileA(name, access, share, no security, disposition, flags, no template).
    // Returns kNoDevice when the device does not open.
    virtual DeviceHandle OpenDevice(const char* name, uint32_t access, uint32_t share,
                                    uint32_t disposition, uint32_t flags) = 0;

    // DeviceIoControl: sends one request. Returns 1 on success, 0 on failure. *pReturned
    // (when not null) receives the number of bytes written to out, 0 on failure. The
    // request never writes more than outSize bytes.
    virtual int ControlDevice(DeviceHandle device, uint32_t code, const void* in, uint32_t inSize,
                              void* out, uint32_t outSize, uint32_t* pReturned) = 0;

    // Closes a handle from OpenDevice; kNoDevice is ignored.
    virtual void CloseDevice(DeviceHandle device) = 0;
};

}  // namespace platform
}  // namespace velmora

#endif
