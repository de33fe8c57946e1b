// Windows device names on Linux. "\\.\PhysicalDrive<n>" is the n-th whole disk of
// /sys/block (see ListPhysicalDisks); its handle is a descriptor of the disk's sysfs folder.
// The storage property query is answered from sysfs, the SMART requests through an ATA
// IDENTIFY pass-through where the kernel and privileges allow. SCSI ports and every other
// name do not exist.
#include "platform/linux/device_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/device_requests.h"
#include "platform/linux/ata_identify.h"
#include "platform/linux/block_disks.h"
#include "support/text.h"

namespace velmora {
namespace platform {

namespace {

constexpr char kSysBlock[] = "/sys/block";
constexpr char kPhysicalDrivePrefix[] = "\\\\.\\PhysicalDrive";
constexpr int kMaxDriveDigits = 6;

// The drive number of "\\.\PhysicalDrive<n>" (any case, decimal digits); -1 otherwise.
int ParsePhysicalDriveNumber(const char* name) {
    if (!StartsWithIgnoreAsciiCase(name, kPhysicalDrivePrefix))
        return -1;
    const char* p = name + std::strlen(kPhysicalDrivePrefix);
    int value = 0, digits = 0;
    for (; *p; ++p, ++digits) {
        if (*p < '0' || *p > '9' || digits >= kMaxDriveDigits)
            return -1;
        value = value * 10 + (*p - '0');
    }
    return digits > 0 ? value : -1;
}

int SetReturned(uint32_t* pReturned, uint32_t value, int result) {
    if (pReturned)
        *pReturned = value;
    return result;
}

}  // namespace

DeviceHandle LinuxDevices::OpenDevice(const char* name, uint32_t, uint32_t, uint32_t, uint32_t) {
    try {
        if (!name)
            return kNoDevice;
        const int drive = ParsePhysicalDriveNumber(name);
        if (drive < 0)
            return kNoDevice;
        const std::vector<std::string> disks = ListPhysicalDisks(kSysBlock);
        if (static_cast<size_t>(drive) >= disks.size())
            return kNoDevice;
        const std::string path = std::string(kSysBlock) + "/" + disks[static_cast<size_t>(drive)];
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return fd < 0 ? kNoDevice : static_cast<DeviceHandle>(fd);
    } catch (const std::bad_alloc&) {
        return kNoDevice;  // out of memory: the call fails as the system's would
    }
}

int LinuxDevices::ControlDevice(DeviceHandle device, uint32_t code, const void* in, uint32_t inSize,
                                void* out, uint32_t outSize, uint32_t* pReturned) {
    try {
        SetReturned(pReturned, 0, 0);
        if (device < 0 || !out)
            return 0;
        const int fd = static_cast<int>(device);
        const auto* input = static_cast<const unsigned char*>(in);
        auto* output = static_cast<unsigned char*>(out);
        switch (code) {
        case kIoctlStorageQueryProperty: {
            if (!input || inSize < 8 || LoadLe32(input + kStoragePropertyId) != 0 ||
                LoadLe32(input + kStorageQueryType) != 0 || outSize < kStorageDescriptorHeaderSize)
                return 0;
            const std::vector<unsigned char> descriptor =
                BuildDeviceDescriptor(fd, DiskNameOfDirectory(fd));
            const size_t n = std::min<size_t>(descriptor.size(), outSize);
            std::memcpy(output, descriptor.data(), n);
            return SetReturned(pReturned, static_cast<uint32_t>(n), 1);
        }
        case kSmartGetVersion: {
            unsigned char identify[kIdentifyBytes];
            if (outSize < kGetVersionSize ||
                !AtaIdentify(DiskNameOfDirectory(fd), kAtaIdentifyDevice, identify))
                return 0;
            std::memset(output, 0, kGetVersionSize);
            output[kGetVersionVersion] = 1;
            output[kGetVersionRevision] = 1;
            output[kGetVersionDeviceMap] = 0x01;               // an ATA drive, no ATAPI bits
            StoreLe32(output + kGetVersionCapabilities, 0x7);  // ATA and ATAPI IDENTIFY, SMART
            return SetReturned(pReturned, kGetVersionSize, 1);
        }
        case kSmartRcvDriveData: {
            if (!input || inSize < kSendCmdInBuffer || outSize < kSendCmdOutIdentifySize)
                return 0;
            unsigned char identify[kIdentifyBytes];
            if (!AtaIdentify(DiskNameOfDirectory(fd), input[kSendCmdInCommand], identify))
                return 0;
            std::memset(output, 0, kSendCmdOutBuffer);
            StoreLe32(output + kSendCmdOutBufferSize, kIdentifyBytes);
            std::memcpy(output + kSendCmdOutBuffer, identify, kIdentifyBytes);
            return SetReturned(pReturned, kSendCmdOutIdentifySize, 1);
        }
        default: return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;  // out of memory: the call fails as the system's would
    }
}

void LinuxDevices::CloseDevice(DeviceHandle device) {
    if (device >= 0)
        close(static_cast<int>(device));
}

}  // namespace platform
}  // namespace velmora
