// ATA IDENTIFY through the SCSI generic ATA PASS-THROUGH(16) command. Private to the Linux
// platform layer.
#ifndef VELMORA_PLATFORM_LINUX_ATA_IDENTIFY_H
#define VELMORA_PLATFORM_LINUX_ATA_IDENTIFY_H

#include <cstdint>
#include <string>

namespace velmora {
namespace platform {

// Sends IDENTIFY DEVICE (0xEC) or IDENTIFY PACKET DEVICE (0xA1) to /dev/<diskName> and stores
// the 512 bytes of the answer. False, with data untouched, when the disk does not open (no
// privilege), the kernel or the device refuses the command, or the command is another one.
bool AtaIdentify(const std::string& diskName, uint8_t command, unsigned char data[512]);

}  // namespace platform
}  // namespace velmora

#endif
