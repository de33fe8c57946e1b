// The storage device descriptor of a physical drive, which needs no access rights.
#include <cstdint>
#include <memory>
#include <new>

#include "hardware/diskprobe/disk_probe.h"
#include "hardware/diskprobe/probe_support.h"
#include "platform/device_requests.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {

namespace p = platform;

namespace {

// An offset field of the descriptor; values past any int are outside the reply anyway.
int DescriptorOffset(const unsigned char* reply, int field) {
    // Compared while still unsigned, so a value such as 0x80000000 becomes -1 and is not narrowed
    // to a large negative offset.
    const uint32_t value = p::LoadLe32(reply + field);
    return value > static_cast<uint32_t>(kDescriptorReplySize) ? -1 : static_cast<int>(value);
}

}  // namespace

// Adds the descriptor's texts to pDiskInfo. The result tells only whether a product name was
// found: a call that gives 0 may still have filled in an empty serial.
int ProbeStorageDescriptor(int driveIndex, DiskInfo* pDiskInfo, const p::Services& os) {
    ScopedDevice drive(
        os.devices, OpenPhysicalDrive(os.devices, driveIndex, 0, p::kShareRead | p::kShareWrite));
    if (!drive.IsOpen())
        return 0;

    // All zeros is a complete request: property 0 is the device descriptor and query type 0 the
    // standard query.
    unsigned char query[p::kStoragePropertyQuerySize] = {};
    std::unique_ptr<unsigned char[]> reply(
        new (std::nothrow) unsigned char[kDescriptorReplySize]());
    if (!reply)
        return 0;
    uint32_t returned = 0;
    if (!os.devices.ControlDevice(drive.Get(), p::kIoctlStorageQueryProperty, query, sizeof query,
                                  reply.get(), kDescriptorReplySize, &returned))
        return 0;
    // The rest works on the reply in memory, so the device need not stay open.
    drive.Close();

    // The descriptor's offsets count from its first byte, so the start of the reply is the base
    // for all three texts.
    const char* descriptor = reinterpret_cast<const char*>(reply.get());
    char product[kDescriptorTextSize] = {};
    char revision[kDescriptorTextSize] = {};
    char serial[kDescriptorTextSize] = {};
    DecodeDescriptorText(descriptor,
                         DescriptorOffset(reply.get(), p::kStorageDescriptorProductIdOffset), 0,
                         product);
    DecodeDescriptorText(descriptor,
                         DescriptorOffset(reply.get(), p::kStorageDescriptorRevisionOffset), 0,
                         revision);
    DecodeDescriptorText(
        descriptor, DescriptorOffset(reply.get(), p::kStorageDescriptorSerialOffset), 1, serial);

    // A serial found earlier is kept. Testing index 19 as well as 0 admits a text padded on the
    // left: eight digits set to the right of 20 characters occupy indexes 12 to 19, so the first
    // character is blank but the last one passes.
    if (pDiskInfo->szSerial[0] == '\0' && (IsAsciiAlnum(serial[0]) || IsAsciiAlnum(serial[19]))) {
        BoundedCopy(pDiskInfo->szSerial, kDiskTextSize, serial);
        TrimSpaces(pDiskInfo->szSerial);
    }
    if (product[0] == '\0')
        return 0;
    // Unlike the serial, model and revision replace whatever was there, but only once the product
    // text is known not to be empty.
    BoundedCopy(pDiskInfo->szModel, kDiskTextSize, product);
    BoundedCopy(pDiskInfo->szRevision, kDiskTextSize, revision);
    TrimSpaces(pDiskInfo->szModel);
    TrimSpaces(pDiskInfo->szRevision);
    return 1;
}

}  // namespace velmora
