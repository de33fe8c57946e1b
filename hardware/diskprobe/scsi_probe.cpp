// IDENTIFY through the miniport of each SCSI port.
#include <cstring>

#include "hardware/diskprobe/disk_probe.h"
#include "hardware/diskprobe/probe_support.h"
#include "platform/device_requests.h"
#include "support/format.h"

namespace velmora {

namespace p = platform;

namespace {

// Eight characters fill the array with no terminator, so sizeof gives the exact number of bytes to
// copy into the header.
constexpr char kSrbSignatureText[8] = {'S', 'C', 'S', 'I', 'D', 'I', 'S', 'K'};
constexpr uint32_t kSrbTimeoutValue = 10000;
// The packed structure takes 17 bytes, one of them its own data byte, and 17 + 512 = 529.
constexpr uint32_t kSrbDataLength = 529;  // SENDCMDOUTPARAMS with its 512 bytes of data

}  // namespace

// Tries every port and does not stop at the first answer, so StoreIdentifyData runs again for each
// later port that replies. The result is 1 if at least one port answered; otherwise pDiskInfo is
// left untouched.
int ProbeScsiMiniport(int driveIndex, DiskInfo* pDiskInfo, const p::Services& os) {
    int found = 0;
    for (int port = 0; port < kScsiPorts; ++port) {
        char name[64];
        BoundedFormat(name, sizeof name, "\\\\.\\Scsi%d:", port);
        ScopedDevice device(
            os.devices, os.devices.OpenDevice(name, p::kGenericRead | p::kGenericWrite,
                                              p::kShareRead | p::kShareWrite, p::kOpenExisting, 0));
        // A port that cannot be opened is skipped, so a gap in the port numbers does not end the
        // search.
        if (!device.IsOpen())
            continue;

        // One buffer carries the request out and the reply back. Zeroing it anew for each port
        // keeps an earlier port's reply from passing the model check below.
        unsigned char area[kScsiMiniportAreaSize] = {};
        p::StoreLe32(area + p::kSrbHeaderLength, p::kSrbIoControlSize);
        std::memcpy(area + p::kSrbSignature, kSrbSignatureText, sizeof kSrbSignatureText);
        p::StoreLe32(area + p::kSrbTimeout, kSrbTimeoutValue);
        p::StoreLe32(area + p::kSrbControlCode, p::kIoctlScsiMiniportIdentify);
        p::StoreLe32(area + p::kSrbReturnCode, 0);
        p::StoreLe32(area + p::kSrbLength, kSrbDataLength);
        // The command block follows the header directly, so the offsets below count from here.
        unsigned char* command = area + p::kSrbIoControlSize;
        command[p::kSendCmdInCommand] = p::kAtaIdentifyDevice;
        command[p::kSendCmdInDriveNumber] = static_cast<unsigned char>(driveIndex);

        uint32_t returned = 0;
        const int ok =
            os.devices.ControlDevice(device.Get(), p::kIoctlScsiMiniport, area,
                                     kScsiMiniportInputSize, area, sizeof area, &returned);
        // A model's second character shows the port really answered for the drive.
        if (ok && area[kScsiMiniportModelCheckOffset] != 0) {
            uint32_t words[kIdentifyWords];
            LoadIdentifyWords(area + kScsiMiniportIdentifyOffset, words);
            StoreIdentifyData(words, pDiskInfo);
            found = 1;
        }
    }
    return found;
}

}  // namespace velmora
