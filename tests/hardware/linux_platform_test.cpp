// The Linux answers to Windows' device names, registry keys and version query.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/device_requests.h"
#include "platform/linux/block_disks.h"
#include "platform/services.h"

namespace velmora {
namespace {

namespace p = platform;

// Checks the Linux services behind DefaultServices against the same machine's /proc/cpuinfo and
// /sys/block, so the expected counts are read at run time. Drives are opened by their Windows
// names and asked for a storage descriptor, processor keys are opened by registry path, and the
// system query must report NT. ProcessorCount and ListPhysicalDisks also give the first number
// that must fail to open. Checks that need a disk are skipped where none is listed.
int ProcessorCount() {
    std::ifstream file("/proc/cpuinfo");
    int count = 0;
    for (std::string line; std::getline(file, line);)
        if (line.compare(0, 9, "processor") == 0)
            ++count;
    return count;
}

TEST(LinuxDevicesTest, OnlyPhysicalDriveNamesOpen) {
    p::DeviceApi& devices = p::DefaultServices().devices;
    const size_t disks = p::ListPhysicalDisks("/sys/block").size();
    // The prefix must be followed by a plain number of an existing disk: no number, a sign,
    // trailing letters or a number far too high all fail, and so does a Linux device path.
    const char* kNeverOpen[] = {"\\\\.\\Scsi0:",
                                "\\\\.\\IDE21201.VXD",
                                "\\\\.\\PhysicalDrive",
                                "\\\\.\\PhysicalDrive0x",
                                "\\\\.\\PhysicalDrive-1",
                                "\\\\.\\PhysicalDrive99999",
                                "\\\\.\\PhysicalDrive1234567",
                                "PhysicalDrive0",
                                "/dev/vda",
                                ""};
    for (const char* name : kNeverOpen) {
        SCOPED_TRACE(name);
        EXPECT_EQ(p::kNoDevice, devices.OpenDevice(name, 0, 3, 3, 0));
    }
    EXPECT_EQ(p::kNoDevice, devices.OpenDevice(nullptr, 0, 3, 3, 0));
    // Disks are numbered from 0, so with two of them PhysicalDrive2 is the first that must not
    // open.
    EXPECT_EQ(
        p::kNoDevice,
        devices.OpenDevice(("\\\\.\\PhysicalDrive" + std::to_string(disks)).c_str(), 0, 3, 3, 0));
    // The skip comes after the refusals, so those are checked even on a machine without disks.
    if (disks == 0)
        GTEST_SKIP() << "no physical disk in /sys/block";
    // Windows names are not case-sensitive.
    for (const char* name : {"\\\\.\\PhysicalDrive0", "\\\\.\\physicaldrive0"}) {
        const p::DeviceHandle drive = devices.OpenDevice(name, 0, 3, 3, 0);
        EXPECT_NE(p::kNoDevice, drive) << name;
        devices.CloseDevice(drive);
    }
}

TEST(LinuxDevicesTest, StorageQueryOfTheFirstDisk) {
    p::DeviceApi& devices = p::DefaultServices().devices;
    const p::DeviceHandle drive = devices.OpenDevice("\\\\.\\PhysicalDrive0", 0, 3, 3, 0);
    if (drive == p::kNoDevice)
        GTEST_SKIP() << "no physical disk in /sys/block";
    unsigned char query[12] = {};
    std::vector<unsigned char> reply(10000, 0);
    uint32_t returned = 0;
    ASSERT_EQ(1, devices.ControlDevice(drive, p::kIoctlStorageQueryProperty, query, sizeof query,
                                       reply.data(), 10000, &returned));
    // The size stored in the descriptor must agree with the byte count reported by the call.
    EXPECT_EQ(returned, p::LoadLe32(reply.data() + p::kStorageDescriptorSize));
    // The product text must be present. The loop below puts only an upper bound on the offsets, so
    // a zero offset would pass there.
    EXPECT_NE(0u, p::LoadLe32(reply.data() + p::kStorageDescriptorProductIdOffset));
    // Every text offset lies inside what was returned.
    for (int field : {p::kStorageDescriptorVendorIdOffset, p::kStorageDescriptorProductIdOffset,
                      p::kStorageDescriptorRevisionOffset, p::kStorageDescriptorSerialOffset})
        EXPECT_LT(p::LoadLe32(reply.data() + field), returned);

    // Another property, a short query or a short reply area are refused.
    query[0] = 1;
    EXPECT_EQ(0, devices.ControlDevice(drive, p::kIoctlStorageQueryProperty, query, sizeof query,
                                       reply.data(), 10000, &returned));
    // A refused request must reset the count, which still held the size of the earlier answer.
    EXPECT_EQ(0u, returned);
    // The accepted property is put back, so that the short query length is the only reason for the
    // next refusal.
    query[0] = 0;
    EXPECT_EQ(0, devices.ControlDevice(drive, p::kIoctlStorageQueryProperty, query, 4, reply.data(),
                                       10000, &returned));
    EXPECT_EQ(0, devices.ControlDevice(drive, p::kIoctlStorageQueryProperty, query, sizeof query,
                                       reply.data(), 39, &returned));
    // Requests Linux does not answer fail without writing.
    std::vector<unsigned char> area(557, 0xAB);
    EXPECT_EQ(0, devices.ControlDevice(drive, p::kIoctlScsiMiniport, area.data(), 60, area.data(),
                                       557, &returned));
    EXPECT_EQ(std::vector<unsigned char>(557, 0xAB), area);
    devices.CloseDevice(drive);
}

TEST(LinuxRegistryTest, ProcessorKeysFollowProcCpuinfo) {
    p::RegistryApi& registry = p::DefaultServices().registry;
    const int count = ProcessorCount();
    const std::string root = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\";
    p::RegistryKey key = 0;
    for (int i = 0; i < count; ++i) {
        // A failed open ends the test here, before the key is used or closed.
        ASSERT_EQ(1, registry.OpenMachineKey((root + std::to_string(i)).c_str(), p::kKeyRead, &key))
            << i;
        EXPECT_NE(0, key);
        registry.CloseKey(key);
    }
    // With four processors, key 4 is the first one missing. The number must be written plainly, so
    // "01" fails although key 1 may exist, and the path without a number is no key either.
    for (const std::string& missing :
         {root + std::to_string(count), root + "01", root + "-1", root + "1x", root,
          std::string("SOFTWARE\\Microsoft"), std::string()}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(0, registry.OpenMachineKey(missing.c_str(), p::kKeyRead, &key));
        // After the loop above, key still holds the last handle, so the failed open itself has to
        // set it to 0.
        EXPECT_EQ(0, key);
    }
    if (count == 0)
        return;
    // Registry paths are matched without regard to case.
    ASSERT_EQ(1, registry.OpenMachineKey("hardware\\description\\system\\centralprocessor\\0",
                                         p::kKeyRead, &key));
    char value[1024] = {};
    // The size goes in as the room available and comes back as the bytes used, terminator
    // included: a name of 3 characters gives 4.
    uint32_t size = sizeof value;
    if (registry.QueryValue(key, "ProcessorNameString", value, &size)) {
        EXPECT_EQ(std::string(value).size() + 1, size);
        // A buffer too small for the name fails.
        char small[2];
        uint32_t smallSize = sizeof small;
        // Two characters and the terminator need three bytes, one more than small has; a name of
        // one character would fit.
        if (std::string(value).size() >= 2) {
            EXPECT_EQ(0, registry.QueryValue(key, "ProcessorNameString", small, &smallSize));
        }
    }
    // The earlier query replaced the size with the length of the name, so the full room is set
    // again. The next failure is then due to the value name, not to a short buffer.
    size = sizeof value;
    EXPECT_EQ(0, registry.QueryValue(key, "Identifier", value, &size));
    registry.CloseKey(key);
}

TEST(LinuxSystemTest, ReportsTheNtFamily) {
    uint32_t id = 0;
    EXPECT_EQ(1, p::DefaultServices().system.GetPlatformId(&id));
    EXPECT_EQ(p::kPlatformWin32Nt, id);
    // Only the reported success is checked here, not the priority the process ends up with.
    EXPECT_EQ(1, p::DefaultServices().system.SetProcessPriorityClass(p::kRealtimePriorityClass));
}

}  // namespace
}  // namespace velmora
