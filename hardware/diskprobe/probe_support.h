// Helpers shared by the drive probes: the device guard, drive names and IDENTIFY words.
#ifndef VELMORA_HARDWARE_DISKPROBE_PROBE_SUPPORT_H
#define VELMORA_HARDWARE_DISKPROBE_PROBE_SUPPORT_H

#include <cstdint>

#include "platform/device_io.h"

namespace velmora {

// Closes the device when the scope ends, so that no exit of a probe leaks it.
class ScopedDevice {
public:
    ScopedDevice(platform::DeviceApi& devices, platform::DeviceHandle device)
        : m_devices(devices), m_device(device) {}
    ~ScopedDevice() { Close(); }
    ScopedDevice(const ScopedDevice&) = delete;
    ScopedDevice& operator=(const ScopedDevice&) = delete;

    bool IsOpen() const { return m_device != platform::kNoDevice; }
    platform::DeviceHandle Get() const { return m_device; }
    void Close() {
        if (m_device != platform::kNoDevice)
            m_devices.CloseDevice(m_device);
        m_device = platform::kNoDevice;
    }

private:
    platform::DeviceApi& m_devices;
    platform::DeviceHandle m_device;
};

// Opens "\\.\PhysicalDrive<n>" with the given access and sharing; kNoDevice when it
// can't be opened.
platform::DeviceHandle OpenPhysicalDrive(platform::DeviceApi& devices, int driveIndex,
                                         uint32_t access, uint32_t share);

// The 256 little-endian 16-bit words of 512 IDENTIFY bytes, each widened.
void LoadIdentifyWords(const unsigned char* bytes, uint32_t words[256]);

// An ASCII letter or digit (no locale).
bool IsAsciiAlnum(char c);

}  // namespace velmora

#endif
