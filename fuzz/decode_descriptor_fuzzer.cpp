// Storage descriptor texts from arbitrary bytes. Input: one flag byte (bit 0: exchange pairs),
// a 32-bit little-endian offset, then the descriptor. Decoding never leaves the reply or the
// text buffer, whatever the offsets say, and gives a printable text without outer blanks
// (or blanks alone). The same bytes also go through the descriptor probe as a device's reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "hardware/diskprobe/disk_probe.h"
#include "platform/device_requests.h"

namespace {

namespace p = velmora::platform;

void CheckDecoded(const char* out, int outSize) {
    const size_t length = std::strlen(out);  // must be terminated inside out
    if (length >= static_cast<size_t>(outSize))
        std::abort();
    bool allBlank = true;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 0x20 || c > 0x7E)
            std::abort();
        if (c != ' ')
            allBlank = false;
    }
    if (length > 0 && !allBlank && (out[0] == ' ' || out[length - 1] == ' '))
        std::abort();
}

// A drive that opens and answers the storage query with the fuzz bytes.
class ReplyDevice : public p::DeviceApi {
public:
    ReplyDevice(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    p::DeviceHandle OpenDevice(const char*, uint32_t, uint32_t, uint32_t, uint32_t) override {
        return 7;
    }
    int ControlDevice(p::DeviceHandle, uint32_t code, const void*, uint32_t, void* out,
                      uint32_t outSize, uint32_t* pReturned) override {
        if (code != p::kIoctlStorageQueryProperty)
            return 0;
        const size_t n = m_size < outSize ? m_size : outSize;
        if (n)
            std::memcpy(out, m_data, n);
        *pReturned = static_cast<uint32_t>(n);
        return 1;
    }
    void CloseDevice(p::DeviceHandle) override {}

private:
    const uint8_t* m_data;
    size_t m_size;
};

class NoRegistry : public p::RegistryApi {
public:
    int OpenMachineKey(const char*, uint32_t, p::RegistryKey* pKey) override {
        *pKey = 0;
        return 0;
    }
    int QueryValue(p::RegistryKey, const char*, void*, uint32_t*) override { return 0; }
    void CloseKey(p::RegistryKey) override {}
};

class NtSystem : public p::SystemApi {
public:
    int GetPlatformId(uint32_t* pId) override {
        *pId = p::kPlatformWin32Nt;
        return 1;
    }
    int SetProcessPriorityClass(uint32_t) override { return 1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5)
        return 0;
    const int swapPairs = data[0] & 1;
    const int offset = static_cast<int>(p::LoadLe32(data + 1));
    const uint8_t* body = data + 5;
    const size_t bodySize = size - 5;

    // The 10000-byte reply form, filled from the start; a long input leaves no terminator.
    std::vector<char> reply(velmora::kDescriptorReplySize, 0);
    std::memcpy(reply.data(), body, bodySize < reply.size() ? bodySize : reply.size());
    std::vector<char> out(velmora::kDescriptorTextSize, 'x');
    velmora::DecodeDescriptorText(reply.data(), offset, swapPairs, out.data());
    CheckDecoded(out.data(), velmora::kDescriptorTextSize);

    // The sized form on an exact-size copy with a small text buffer.
    if (bodySize > 0 && bodySize <= static_cast<size_t>(velmora::kDescriptorReplySize)) {
        std::vector<char> exact(body, body + bodySize);
        const int outSize = 2 + (data[0] >> 1) % 64;
        std::vector<char> small(static_cast<size_t>(outSize), 'x');
        velmora::DecodeDescriptorText(exact.data(), static_cast<int>(bodySize), offset, swapPairs,
                                      small.data(), outSize);
        CheckDecoded(small.data(), outSize);
    }

    // The probe with the body as the device's reply.
    ReplyDevice device(body, bodySize);
    NoRegistry registry;
    NtSystem system;
    const p::Services& real = p::DefaultServices();
    const p::Services os{device, registry, system, real.processor, real.files};
    velmora::DiskInfo info;
    velmora::QueryDiskInfo(0, &info, os);
    for (const char* text : {info.szModel, info.szSerial, info.szRevision})
        if (std::memchr(text, 0, velmora::kDiskTextSize) == nullptr)
            std::abort();
    return 0;
}
