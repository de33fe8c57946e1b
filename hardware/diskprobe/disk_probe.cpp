// Chooses and runs the drive probes of the running platform.
#include "hardware/diskprobe/disk_probe.h"

#include <cstddef>
#include <cstring>

#include "hardware/diskprobe/probe_support.h"
#include "support/verify.h"

namespace velmora {

namespace {

constexpr char kVerifySource[] = "diskprobe";

}  // namespace

int QueryDiskInfo(int driveIndex, DiskInfo* pDiskInfo, const platform::Services& os) {
    // clang-format off
    if (!VELMORA_VERIFY(kVerifySource, pDiskInfo!=NULL))
        // clang-format on
        return 0;
    std::memset(pDiskInfo, 0, sizeof *pDiskInfo);

    uint32_t platformId = 0;
    os.system.GetPlatformId(&platformId);

    if (platformId == platform::kPlatformWin32Nt) {
        using Probe = int (*)(int, DiskInfo*, const platform::Services&);
        static const Probe kNtProbes[] = {ProbeSmartIdentify, ProbeScsiMiniport, ProbeSmartReceive,
                                          ProbeStorageDescriptor};
        for (Probe probe : kNtProbes) {
            if (probe(driveIndex, pDiskInfo, os) != 0 && pDiskInfo->szSerial[0] != '\0')
                return 1;
        }
        return 0;
    }

    // Windows 9x: the port driver alone, retried while it finds nothing.
    int result = 0;
    for (int attempt = 0; attempt < kIdeVxdAttempts; ++attempt) {
        if (attempt > 0 && (result != 0 || pDiskInfo->szSerial[0] != '\0'))
            break;
        result = ProbeIdeVxd(driveIndex, pDiskInfo, os);
    }
    return result;
}

}  // namespace velmora
