// Whole disks of /sys/block as Windows' physical drives, and the storage device descriptor
// built from their sysfs attributes. Private to the Linux platform layer.
#ifndef VELMORA_PLATFORM_LINUX_BLOCK_DISKS_H
#define VELMORA_PLATFORM_LINUX_BLOCK_DISKS_H

#include <string>
#include <vector>

namespace velmora {
namespace platform {

// True for block devices that are not physical drives: loop, ram, zram, optical (sr),
// device-mapper (dm-), software RAID (md) and network (nbd) devices.
bool IsExcludedBlockDevice(const char* name);

// The names of the whole disks under sysBlockDir (normally "/sys/block"), excluded devices
// left out, sorted by name: "\\.\PhysicalDrive<n>" is entry n.
std::vector<std::string> ListPhysicalDisks(const char* sysBlockDir);

// The disk's kernel name behind a directory descriptor opened on its sysfs folder; empty
// when it can't be found.
std::string DiskNameOfDirectory(int diskDirFd);

// A STORAGE_DEVICE_DESCRIPTOR for the disk whose sysfs folder diskDirFd is open on:
//   vendor   device/vendor
//   product  device/model, else the disk's name (virtio disks have no model)
//   revision device/rev, else device/firmware_rev
//   serial   serial, else device/serial, else the serial of device/vpd_pg80, else device/wwid
// Texts are cut to 255 characters, unprintable bytes dropped, and stored terminated behind
// the 40-byte header. A text that would read as hexadecimal digit pairs is stored in
// hexadecimal form, and the serial is stored with each pair of characters exchanged, the
// way ATA drives order it; a reader that decodes hexadecimal and exchanges the serial's
// pairs gets the sysfs texts back. A missing text has offset 0.
std::vector<unsigned char> BuildDeviceDescriptor(int diskDirFd, const std::string& diskName);

}  // namespace platform
}  // namespace velmora

#endif
