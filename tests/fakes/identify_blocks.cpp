/*
 * Builds in memory the bytes that scripted devices hand back to the drive probes. IdentifyBlock
 * makes the 512-byte drive data; SmartReply, MiniportReply and IdeVxdArea then lay such a block
 * into a zeroed area at the offset their request uses. VersionReply and StorageDescriptor make
 * replies without a block. No state is shared: the builders return new buffers, and only
 * SetDescriptorOffset changes one in place.
 */
#include "fakes/identify_blocks.h"

#include "platform/device_requests.h"

namespace velmora {
namespace testing_fakes {

namespace {

// Word n fills bytes 2n and 2n+1, low byte first: word 49 set to 0x2F00 puts 0x00 at byte 98 and
// 0x2F at byte 99. The word must lie inside the block, as nothing checks it here.
void SetWord(Bytes& block, int word, uint16_t value) {
    const size_t at = 2 * static_cast<size_t>(word);
    block[at] = static_cast<unsigned char>(value & 0xFF);
    block[at + 1] = static_cast<unsigned char>(value >> 8);
}

void SetText(Bytes& block, int firstWord, int words, const std::string& text) {
    std::string padded = text;
    // The resize pads a short text with blanks and cuts a long one, so a text cannot run into the
    // words after its field.
    padded.resize(2 * static_cast<size_t>(words), ' ');
    for (int i = 0; i < words; ++i) {
        const size_t at = 2 * static_cast<size_t>(i);
        // The first character goes to the high byte, which SetWord stores second, so "S3" lies in
        // the block as '3', 'S'.
        const uint16_t value = static_cast<uint16_t>((static_cast<unsigned char>(padded[at]) << 8) |
                                                     static_cast<unsigned char>(padded[at + 1]));
        SetWord(block, firstWord + i, value);
    }
}

Bytes Wrapped(size_t size, size_t offset, const Bytes& block) {
    Bytes area(size, 0);
    // Whatever would pass the end of the area is dropped. The miniport area holds a full block: 44
    // + 512 = 556 of 557 bytes.
    for (size_t i = 0; i < block.size() && offset + i < size; ++i)
        area[offset + i] = block[i];
    return area;
}

}  // namespace

Bytes IdentifyBlock(const std::string& serial, const std::string& model,
                    const std::string& revision) {
    Bytes block(512, 0);
    SetWord(block, 0, 0x0040);  // fixed device
    SetWord(block, 1, 16383);   // default cylinders
    SetWord(block, 3, 16);      // heads
    SetWord(block, 6, 63);      // sectors per track
    SetText(block, 10, 10, serial);
    SetText(block, 23, 4, revision);
    SetText(block, 27, 20, model);
    SetWord(block, 47, 0x8010);  // 16 sectors per READ/WRITE MULTIPLE
    SetWord(block, 49, 0x2F00);  // LBA and DMA supported
    SetWord(block, 60, 0x6DB0);  // addressable sectors, low word
    SetWord(block, 61, 0x0950);
    SetWord(block, 80, 0x07F0);  // ATA8-ACS major version
    SetWord(block, 83, 0x7400);  // 48-bit addresses
    return block;
}

Bytes SmartReply(const Bytes& block) {
    Bytes reply = Wrapped(platform::kSendCmdOutIdentifySize, platform::kSendCmdOutBuffer, block);
    platform::StoreLe32(reply.data(), platform::kIdentifyBytes);
    return reply;
}

Bytes MiniportReply(const Bytes& block) { return Wrapped(557, 44, block); }

Bytes IdeVxdArea(int drive, const Bytes& block, bool controllerPresent, bool drivePresent) {
    // Drives 0 to 7 fit: the block of drive 7 starts at 3596 and ends exactly at 4108.
    Bytes area = Wrapped(4108, 12 + 512 * static_cast<size_t>(drive), block);
    // One controller byte serves two drives, while each drive has its own presence byte from 4 on.
    // Drive 5 uses bytes 2 and 9, and its block starts at 2572.
    area[static_cast<size_t>(drive / 2)] = controllerPresent ? 1 : 0;
    area[static_cast<size_t>(4 + drive)] = drivePresent ? 1 : 0;
    return area;
}

Bytes VersionReply(unsigned char deviceMap) {
    Bytes reply(platform::kGetVersionSize, 0);
    reply[platform::kGetVersionVersion] = 1;
    reply[platform::kGetVersionRevision] = 1;
    reply[platform::kGetVersionDeviceMap] = deviceMap;
    platform::StoreLe32(reply.data() + platform::kGetVersionCapabilities, 7);
    return reply;
}

Bytes StorageDescriptor(const std::string& product, const std::string& revision,
                        const std::string& serial) {
    Bytes bytes(platform::kStorageDescriptorHeaderSize, 0);
    // The offset is the size before the text is added. "Model", "1" and "BADCE" land at 40, 46 and
    // 48, and the total becomes 54.
    auto append = [&bytes](const std::string& text) -> uint32_t {
        if (text.empty())
            return 0;
        const uint32_t offset = static_cast<uint32_t>(bytes.size());
        for (char c : text)
            bytes.push_back(static_cast<unsigned char>(c));
        bytes.push_back(0);
        return offset;
    };
    const uint32_t productOffset = append(product);
    const uint32_t revisionOffset = append(revision);
    const uint32_t serialOffset = append(serial);
    // The header is filled in last: the total size is known only now, and an append may move the
    // buffer that data() points to.
    platform::StoreLe32(bytes.data() + platform::kStorageDescriptorVersion, 40);
    platform::StoreLe32(bytes.data() + platform::kStorageDescriptorSize,
                        static_cast<uint32_t>(bytes.size()));
    platform::StoreLe32(bytes.data() + platform::kStorageDescriptorProductIdOffset, productOffset);
    platform::StoreLe32(bytes.data() + platform::kStorageDescriptorRevisionOffset, revisionOffset);
    platform::StoreLe32(bytes.data() + platform::kStorageDescriptorSerialOffset, serialOffset);
    return bytes;
}

// Only the offset changes and the texts stay where they are, so a test can point a field outside
// the reply.
void SetDescriptorOffset(Bytes& descriptor, int fieldOffset, uint32_t value) {
    platform::StoreLe32(descriptor.data() + fieldOffset, value);
}

}  // namespace testing_fakes
}  // namespace velmora
