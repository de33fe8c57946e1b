// The Windows 9x probe: the IDE port driver reports every drive's IDENTIFY data at once.
#include <memory>
#include <new>

#include "hardware/diskprobe/disk_probe.h"
#include "hardware/diskprobe/probe_support.h"
#include "platform/device_requests.h"

namespace velmora {

namespace p = platform;

namespace {

constexpr char kIdeVxdName[] = "\\\\.\\IDE21201.VXD";
constexpr int kControllerMapOffset = 0;   // 4 bytes, one per controller
constexpr int kDriveMapOffset = 4;        // 8 bytes, one per drive
constexpr int kDriveIdentifyOffset = 12;  // 8 x 512 bytes

}  // namespace

int ProbeIdeVxd(int driveIndex, DiskInfo* pDiskInfo, const p::Services& os) {
    if (!os.system.SetProcessPriorityClass(p::kRealtimePriorityClass))
        return 0;

    int result = 0;
    std::unique_ptr<unsigned char[]> area(new (std::nothrow) unsigned char[kIdeVxdAreaSize]());
    if (area) {
        ScopedDevice driver(os.devices,
                            os.devices.OpenDevice(kIdeVxdName, 0, 0, 0, p::kFlagDeleteOnClose));
        if (driver.IsOpen()) {
            // The driver fills the whole area; its answer to the request itself says nothing.
            uint32_t returned = 0;
            os.devices.ControlDevice(driver.Get(), p::kIdeVxdGetIdentify, nullptr, 0, area.get(),
                                     kIdeVxdAreaSize, &returned);
            driver.Close();
            if (driveIndex >= 0 && driveIndex < kIdeVxdDrives &&
                area[static_cast<size_t>(kDriveMapOffset + driveIndex)] != 0 &&
                area[static_cast<size_t>(kControllerMapOffset + driveIndex / 2)] != 0) {
                uint32_t words[kIdentifyWords];
                LoadIdentifyWords(
                    area.get() + kDriveIdentifyOffset + p::kIdentifyBytes * driveIndex, words);
                StoreIdentifyData(words, pDiskInfo);
                result = 1;
            }
        }
    }
    // Back to the normal class, whatever the class was before.
    os.system.SetProcessPriorityClass(p::kNormalPriorityClass);
    return result;
}

}  // namespace velmora
