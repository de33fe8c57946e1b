/*
 * Gives the probes a numbered drive's handle and the words of a raw IDENTIFY reply, whose serial
 * StoreIdentifyData then checks with IsAsciiAlnum.
 */
#include "hardware/diskprobe/probe_support.h"

#include "hardware/diskprobe/disk_probe.h"
#include "platform/device_requests.h"
#include "support/format.h"

namespace velmora {

platform::DeviceHandle OpenPhysicalDrive(platform::DeviceApi& devices, int driveIndex,
                                         uint32_t access, uint32_t share) {
    char name[64];
    BoundedFormat(name, sizeof name, "\\\\.\\PhysicalDrive%d", driveIndex);
    // The caller owns the handle and must close it, for instance through ScopedDevice.
    return devices.OpenDevice(name, access, share, platform::kOpenExisting, 0);
}

void LoadIdentifyWords(const unsigned char* bytes, uint32_t words[256]) {
    // Bytes 'B', 'A' give 0x4142, which IdentifyWordsToText writes high byte first as "AB"; bytes
    // must hold 512 readable bytes.
    for (int i = 0; i < kIdentifyWords; ++i)
        words[i] =
            static_cast<uint32_t>(bytes[2 * i]) | (static_cast<uint32_t>(bytes[2 * i + 1]) << 8);
}

bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace velmora
