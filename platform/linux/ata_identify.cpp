/*
 * Fetches a disk's 512-byte ATA identify block by wrapping the ATA command in a 16-byte SCSI
 * command sent with the SG_IO ioctl. The disk name is checked before it becomes a path under /dev,
 * and the reply goes to a local buffer first. The caller's array is written only once the ioctl
 * result, the status fields and the residual count have passed.
 */
#include "platform/linux/ata_identify.h"

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace velmora {
namespace platform {

namespace {

constexpr unsigned char kAtaPassThrough16 = 0x85;
// The protocol field starts at bit 1 of its byte, so protocol 4 is stored as 0x08.
constexpr unsigned char kProtocolPioDataIn = 4 << 1;
// T_DIR from the device, BYT_BLOK in blocks, T_LENGTH in the sector count field.
constexpr unsigned char kTransferFromDeviceBySectorCount = 0x0E;
constexpr unsigned int kTimeoutMs = 5000;

// Kernel names only: no path separators, nothing hidden.
bool IsPlainDiskName(const std::string& name) {
    // Refusing a leading dot also refuses "." and "..", which the character test below would let
    // through.
    if (name.empty() || name[0] == '.' || name.size() > 64)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '!' || c == '.'))
            return false;
    return true;
}

// A sense block that only says ATA PASS-THROUGH information is available.
bool IsInformationOnly(const unsigned char* sense, unsigned length) {
    if (length < 4)
        return false;
    const unsigned char responseCode = sense[0] & 0x7F;
    // This format has the sense key in byte 1 and the additional codes in bytes 2 and 3. The fixed
    // format has them in bytes 2, 12 and 13, hence its 14-byte minimum. Keys 0 and 1 mean no sense
    // and recovered error.
    if (responseCode == 0x72 || responseCode == 0x73)  // descriptor format
        return (sense[1] & 0x0F) <= 1 && sense[2] == 0x00 && sense[3] == 0x1D;
    if (length >= 14 && (responseCode == 0x70 || responseCode == 0x71))  // fixed format
        return (sense[2] & 0x0F) <= 1 && sense[12] == 0x00 && sense[13] == 0x1D;
    return false;
}

}  // namespace

bool AtaIdentify(const std::string& diskName, uint8_t command, unsigned char data[512]) {
    if ((command != 0xEC && command != 0xA1) || !IsPlainDiskName(diskName))
        return false;
    const std::string path = "/dev/" + diskName;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;

    unsigned char cdb[16] = {};
    cdb[0] = kAtaPassThrough16;
    cdb[1] = kProtocolPioDataIn;
    cdb[2] = kTransferFromDeviceBySectorCount;
    cdb[6] = 1;  // one sector
    cdb[14] = command;
    unsigned char buffer[512] = {};
    unsigned char sense[32] = {};

    sg_io_hdr_t io;
    std::memset(&io, 0, sizeof io);
    io.interface_id = 'S';
    io.dxfer_direction = SG_DXFER_FROM_DEV;
    io.cmd_len = sizeof cdb;
    io.mx_sb_len = sizeof sense;
    io.dxfer_len = sizeof buffer;
    io.dxferp = buffer;
    io.cmdp = cdb;
    io.sbp = sense;
    io.timeout = kTimeoutMs;

    const int rc = ioctl(fd, SG_IO, &io);
    close(fd);
    if (rc != 0 || io.host_status != 0 || (io.driver_status & 0x0F) != 0)
        return false;
    if (io.status != 0 && !(io.status == 2 && IsInformationOnly(sense, io.sb_len_wr)))
        return false;
    // A residual means that fewer than 512 bytes arrived, which would leave the end of buffer at
    // its initial zeros.
    if (io.resid != 0)
        return false;
    std::memcpy(data, buffer, sizeof buffer);
    return true;
}

}  // namespace platform
}  // namespace velmora
