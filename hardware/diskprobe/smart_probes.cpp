// The two SMART probes of a physical drive: a built IDENTIFY request, and one combined
// request and reply buffer.
#include <memory>
#include <new>

#include "hardware/diskprobe/disk_probe.h"
#include "hardware/diskprobe/probe_support.h"
#include "platform/device_requests.h"

namespace velmora {

namespace p = platform;

namespace {

constexpr uint32_t kReadWrite = p::kGenericRead | p::kGenericWrite;
constexpr uint32_t kShareReadWrite = p::kShareRead | p::kShareWrite;
constexpr uint32_t kShareAll = p::kShareRead | p::kShareWrite | p::kShareDelete;
constexpr uint32_t kSmartRequestSize = p::kSendCmdInSize - 1;  // without bBuffer
constexpr unsigned char kDriveHeadMaster = 0xA0;
constexpr unsigned char kDriveHeadSlave = 0x10;

}  // namespace

// Opens the drive, reads its SMART version data to choose the command, then has SendIdentify fetch
// the data. pDiskInfo is written only after the last request succeeds.
int ProbeSmartIdentify(int driveIndex, DiskInfo* pDiskInfo, const p::Services& os) {
    ScopedDevice drive(os.devices,
                       OpenPhysicalDrive(os.devices, driveIndex, kReadWrite, kShareReadWrite));
    if (!drive.IsOpen())
        return 0;

    // Zeroed so that the map reads as 0 when the version call fails without writing anything.
    unsigned char version[p::kGetVersionSize] = {};
    uint32_t returned = 0;
    const int versionOk = os.devices.ControlDevice(drive.Get(), p::kSmartGetVersion, nullptr, 0,
                                                   version, sizeof version, &returned);
    const unsigned deviceMap = version[p::kGetVersionDeviceMap];
    // A failed call alone does not end the probe: if it still left a nonzero map, the map is used.
    // A successful call with an empty map goes on too.
    if (!versionOk && deviceMap == 0)
        return 0;

    // The upper four bits of the map mark ATAPI devices; drives from 4 on have no bit there.
    const int atapiBit = 4 + driveIndex;
    // For drive 1 the bit is 5, so a map of 0x21 gives (0x21 >> 5) & 1 = 1 and selects the packet
    // command. Without the lower bound, drive -1 would test bit 3, which is not an ATAPI mark.
    const bool isAtapi = driveIndex >= 0 && atapiBit < 8 && ((deviceMap >> atapiBit) & 1) != 0;
    const unsigned char command = isAtapi ? p::kAtaIdentifyPacketDevice : p::kAtaIdentifyDevice;

    unsigned char request[p::kSendCmdInSize] = {};
    unsigned char reply[p::kSendCmdOutIdentifySize] = {};
    if (!SendIdentify(os.devices, drive.Get(), request, reply, command,
                      static_cast<unsigned char>(driveIndex), &returned))
        return 0;
    uint32_t words[kIdentifyWords];
    LoadIdentifyWords(reply + p::kSendCmdOutBuffer, words);
    StoreIdentifyData(words, pDiskInfo);
    return 1;
}

// Fills the caller's request and passes on the result of ControlDevice unchanged. Only the fields
// named here are set, so the caller zeroes the rest beforehand; reply must have room for
// kSendCmdOutIdentifySize bytes.
int SendIdentify(p::DeviceApi& devices, p::DeviceHandle drive, unsigned char* request,
                 unsigned char* reply, unsigned char command, unsigned char driveNumber,
                 uint32_t* bytesReturned) {
    p::StoreLe32(request + p::kSendCmdInBufferSize, p::kIdentifyBytes);
    request[p::kSendCmdInFeatures] = 0;
    request[p::kSendCmdInSectorCount] = 1;
    request[p::kSendCmdInCylLow] = 0;
    request[p::kSendCmdInCylHigh] = 0;
    // Odd drive numbers select the slave of a pair: drive 2 gives 0xA0, drive 3 gives 0xA0 | 0x10
    // = 0xB0.
    request[p::kSendCmdInDriveHead] =
        static_cast<unsigned char>(kDriveHeadMaster | ((driveNumber & 1) ? kDriveHeadSlave : 0));
    request[p::kSendCmdInCommand] = command;
    request[p::kSendCmdInDriveNumber] = driveNumber;
    return devices.ControlDevice(drive, p::kSmartRcvDriveData, request, kSmartRequestSize, reply,
                                 p::kSendCmdOutIdentifySize, bytesReturned);
}

// Stricter and simpler than ProbeSmartIdentify: a failed version call ends it at once, the version
// bytes are never examined, and the command is the plain ATA one whatever the device map says.
int ProbeSmartReceive(int driveIndex, DiskInfo* pDiskInfo, const p::Services& os) {
    ScopedDevice drive(os.devices,
                       OpenPhysicalDrive(os.devices, driveIndex, kReadWrite, kShareAll));
    if (!drive.IsOpen())
        return 0;

    unsigned char version[p::kGetVersionSize] = {};
    uint32_t returned = 0;
    if (!os.devices.ControlDevice(drive.Get(), p::kSmartGetVersion, nullptr, 0, version,
                                  sizeof version, &returned))
        return 0;

    // The trailing parentheses zero the array, and nothrow turns a failed allocation into a null
    // pointer, which ends the probe with 0 instead of an exception.
    std::unique_ptr<unsigned char[]> buffer(
        new (std::nothrow) unsigned char[kSmartReceiveBufferSize]());
    if (!buffer)
        return 0;
    // The command is the only field set. The drive number in the request stays 0 for each
    // driveIndex, so the drive is chosen by the open handle alone.
    buffer[p::kSendCmdInCommand] = p::kAtaIdentifyDevice;
    // The reply is written over the request, so the command has to be in place before the call,
    // and the buffer holds identify data only once the call has succeeded.
    if (!os.devices.ControlDevice(drive.Get(), p::kSmartRcvDriveData, buffer.get(),
                                  p::kSendCmdInSize, buffer.get(), kSmartReceiveBufferSize,
                                  &returned))
        return 0;
    uint32_t words[kIdentifyWords];
    LoadIdentifyWords(buffer.get() + p::kSendCmdOutBuffer, words);
    StoreIdentifyData(words, pDiskInfo);
    return 1;
}

}  // namespace velmora
