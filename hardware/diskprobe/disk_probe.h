// The identification of one physical drive (model, serial number, firmware revision) through
// the device requests of the running platform: four probes tried in order on the NT family,
// the Windows 9x port driver otherwise.
#ifndef VELMORA_HARDWARE_DISKPROBE_DISK_PROBE_H
#define VELMORA_HARDWARE_DISKPROBE_DISK_PROBE_H

#include <cstdint>

#include "platform/services.h"

namespace velmora {

constexpr int kDiskTextSize = 256;

// Three terminated texts of at most 255 characters.
struct DiskInfo {
    char szModel[kDiskTextSize];
    char szSerial[kDiskTextSize];
    char szRevision[kDiskTextSize];
};
static_assert(sizeof(DiskInfo) == 768, "DiskInfo is three 256-byte texts");

// Word ranges of the IDENTIFY data (256 words; two characters a word, the first in the high
// byte).
constexpr int kIdentifyWords = 256;
constexpr int kIdentifySerialFirstWord = 10;
constexpr int kIdentifySerialLastWord = 19;
constexpr int kIdentifyRevisionFirstWord = 23;
constexpr int kIdentifyRevisionLastWord = 26;
constexpr int kIdentifyModelFirstWord = 27;
constexpr int kIdentifyModelLastWord = 46;

// Sizes of the request and reply areas.
constexpr int kIdentifyTextBufferSize = 1024;
constexpr int kDescriptorReplySize = 10000;
constexpr int kDescriptorTextSize = 1000;
constexpr int kScsiMiniportAreaSize = 557;
constexpr int kScsiMiniportInputSize = 60;
constexpr int kScsiMiniportIdentifyOffset = 44;
constexpr int kScsiMiniportModelCheckOffset = 98;
constexpr int kSmartReceiveBufferSize = 545;
constexpr int kIdeVxdAreaSize = 4108;
constexpr int kIdeVxdDrives = 8;
constexpr int kIdeVxdAttempts = 10;
constexpr int kScsiPorts = 16;

// Fills *pDiskInfo (zeroed first) for drive driveIndex through the devices and the system
// of os. Gives 1 when a probe succeeded: on the NT family a probe that gave 1 and left a
// non-empty serial, on Windows 9x the port driver's own result. A null pDiskInfo is
// reported and gives 0.
int QueryDiskInfo(int driveIndex, DiskInfo* pDiskInfo, const platform::Services& os);

// The probes. Each fills the record through StoreIdentifyData (or, for the storage
// descriptor, its own rules), never replacing a serial already there, and closes every
// device of os.devices that it opened.
// SMART IDENTIFY on "\\.\PhysicalDrive<n>"; 1 when the IDENTIFY request succeeded.
int ProbeSmartIdentify(int driveIndex, DiskInfo* pDiskInfo, const platform::Services& os);
// IDENTIFY through the miniport of "\\.\Scsi0:" to "\\.\Scsi15:"; 1 when any port answered
// with a model.
int ProbeScsiMiniport(int driveIndex, DiskInfo* pDiskInfo, const platform::Services& os);
// SMART IDENTIFY with one combined request and reply buffer; 1 when the request succeeded.
int ProbeSmartReceive(int driveIndex, DiskInfo* pDiskInfo, const platform::Services& os);
// The storage device descriptor, opened without access rights; 1 when it names a product.
int ProbeStorageDescriptor(int driveIndex, DiskInfo* pDiskInfo, const platform::Services& os);
// The Windows 9x port driver, at real-time priority (os.system); 1 when drive and
// controller are present.
int ProbeIdeVxd(int driveIndex, DiskInfo* pDiskInfo, const platform::Services& os);

// Fills the SMART IDENTIFY request (a zero-filled 33-byte SENDCMDINPARAMS) for command and
// driveNumber and sends SMART_RCV_DRIVE_DATA into reply (528 bytes, SENDCMDOUTPARAMS). Gives
// the request's result.
int SendIdentify(platform::DeviceApi& devices, platform::DeviceHandle drive, unsigned char* request,
                 unsigned char* reply, unsigned char command, unsigned char driveNumber,
                 uint32_t* bytesReturned);

// Turns 256 IDENTIFY words into the record's texts, unless the record already has a serial
// or the new serial has neither a letter or digit first nor at index 19.
void StoreIdentifyData(const uint32_t words[256], DiskInfo* pDiskInfo);

// Words first to last as text (high byte, then low byte, of each), trailing white space
// removed but never the first character. out needs 2 * (last - first + 1) + 1 bytes; a range
// outside 0 to 255 gives the empty text. Returns out.
char* IdentifyWordsToText(const uint32_t words[256], int first, int last, char* out);

// Decodes the descriptor text at descriptor + offset, written as hexadecimal digit pairs or
// as plain characters, into out, exchanging each pair of characters when swapPairs is set,
// and trims white space at both ends. Offset 0 or less gives the empty text. Returns out.
// This form reads a 10000-byte descriptor reply into a 1000-byte out.
char* DecodeDescriptorText(const char* descriptor, int offset, int swapPairs, char* out);
// The same within descriptorSize bytes of descriptor (the end of the reply ends the text)
// and outSize bytes of out (at most outSize - 1 decoded characters; outSize >= 2).
char* DecodeDescriptorText(const char* descriptor, int descriptorSize, int offset, int swapPairs,
                           char* out, int outSize);

}  // namespace velmora

#endif
