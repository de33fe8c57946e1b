// Recorded-style IDENTIFY blocks and the reply areas the probes read them from.
#ifndef VELMORA_TESTS_FAKES_IDENTIFY_BLOCKS_H
#define VELMORA_TESTS_FAKES_IDENTIFY_BLOCKS_H

#include <cstdint>
#include <string>

#include "fakes/fake_hardware.h"

namespace velmora {
namespace testing_fakes {

// 512 bytes of IDENTIFY DEVICE data as an ATA drive sends it: the texts padded with blanks to
// their fields (serial 20, revision 8, model 40 characters; two characters a word, the first
// in the high byte), the words stored little-endian, and the usual capability words set.
Bytes IdentifyBlock(const std::string& serial, const std::string& model,
                    const std::string& revision);

// SENDCMDOUTPARAMS (528 bytes): buffer size 512, driver status zero, the block at 16.
Bytes SmartReply(const Bytes& block);
// The SCSI miniport area (557 bytes): SRB_IO_CONTROL, SENDCMDOUTPARAMS, the block at 44.
Bytes MiniportReply(const Bytes& block);
// The port driver's 4108-byte area with one drive's block and its presence bytes.
Bytes IdeVxdArea(int drive, const Bytes& block, bool controllerPresent, bool drivePresent);
// GETVERSIONINPARAMS (24 bytes) with the device map.
Bytes VersionReply(unsigned char deviceMap);

// A STORAGE_DEVICE_DESCRIPTOR of 40 bytes followed by the texts, each terminated, with the
// offsets pointing at them; an empty text gets offset 0.
Bytes StorageDescriptor(const std::string& product, const std::string& revision,
                        const std::string& serial);
// Overwrites the DWORD offset field at fieldOffset of a descriptor.
void SetDescriptorOffset(Bytes& descriptor, int fieldOffset, uint32_t value);

}  // namespace testing_fakes
}  // namespace velmora

#endif
