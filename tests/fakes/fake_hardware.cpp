/*
 * Answers device, registry and CPUID calls from prepared tables and keeps records of the calls.
 * The device and registry fakes share one pattern: an open looks up a name and hands out a handle
 * from a counter, later calls get back to the name through that handle, and a close forgets it.
 * Closing a handle that is not open is counted, not refused. The processor fake has no handles and
 * fills registers directly.
 */
#include "fakes/fake_hardware.h"

#include <algorithm>
#include <cstring>

namespace velmora {
namespace testing_fakes {

const char kIdeVxd[] = "\\\\.\\IDE21201.VXD";

std::string PhysicalDrive(int n) { return "\\\\.\\PhysicalDrive" + std::to_string(n); }
std::string ScsiPort(int n) { return "\\\\.\\Scsi" + std::to_string(n) + ":"; }

platform::DeviceHandle FakeDevices::OpenDevice(const char* name, uint32_t access, uint32_t share,
                                               uint32_t disposition, uint32_t flags) {
    const bool opens = m_devices.count(name) != 0;
    // Failed attempts are recorded too. Only the name decides the result; the other arguments are
    // just kept.
    m_opens.push_back(OpenCall{name, access, share, disposition, flags, opens});
    if (!opens)
        return platform::kNoDevice;
    const platform::DeviceHandle handle = m_nextHandle++;
    m_open[handle] = name;
    return handle;
}

int FakeDevices::ControlDevice(platform::DeviceHandle device, uint32_t code, const void* in,
                               uint32_t inSize, void* out, uint32_t outSize, uint32_t* pReturned) {
    if (pReturned)
        *pReturned = 0;
    const auto open = m_open.find(device);
    if (open == m_open.end())
        return 0;
    const auto* input = static_cast<const unsigned char*>(in);
    // The input is copied because the caller's buffer may not last. Calls with an unknown handle
    // have already returned and leave no record.
    m_controls.push_back(
        ControlCall{open->second, code, input ? Bytes(input, input + inSize) : Bytes(), outSize});
    const auto key = std::make_pair(open->second, code);
    const auto answers = m_answers.find(key);
    if (answers == m_answers.end())
        return 0;
    // Answers for a device and code are given in order and the last repeats: with two, the third
    // call gets the second again. The list must not be empty. The count goes by name, so reopening
    // does not restart it.
    const size_t call = m_calls[key]++;
    const Answer& answer = answers->second[std::min(call, answers->second.size() - 1)];
    const size_t n = std::min<size_t>(answer.reply.size(), outSize);
    if (n > 0)
        std::memcpy(out, answer.reply.data(), n);
    // A failing answer still copies its reply, but reports 0 bytes.
    if (pReturned && answer.result)
        *pReturned = static_cast<uint32_t>(n);
    return answer.result;
}

void FakeDevices::CloseDevice(platform::DeviceHandle device) {
    if (m_open.erase(device) == 0)
        ++m_badCloses;
}

std::vector<std::string> FakeDevices::OpenedNames() const {
    std::vector<std::string> names;
    for (const OpenCall& call : m_opens)
        if (call.opened)
            names.push_back(call.name);
    return names;
}

int FakeRegistry::OpenMachineKey(const char* path, uint32_t access, platform::RegistryKey* pKey) {
    m_accesses.push_back(access);
    *pKey = 0;
    // Success with a key of 0, checked first so that it wins over an entry in m_keys.
    if (m_nullKeys.count(path))
        return 1;
    if (!m_keys.count(path))
        return 0;
    *pKey = m_nextKey++;
    m_open[*pKey] = path;
    return 1;
}

int FakeRegistry::QueryValue(platform::RegistryKey key, const char* name, void* data,
                             uint32_t* pSize) {
    m_querySizes.push_back(*pSize);
    const auto open = m_open.find(key);
    if (open == m_open.end())
        return 0;
    const auto& values = m_keys[open->second];
    const auto value = values.find(name);
    // The terminator counts: "abc" needs 4 bytes, and with 3 the call fails and leaves the size
    // unchanged.
    if (value == values.end() || value->second.size() + 1 > *pSize)
        return 0;
    std::memcpy(data, value->second.c_str(), value->second.size() + 1);
    *pSize = static_cast<uint32_t>(value->second.size() + 1);
    return 1;
}

void FakeRegistry::CloseKey(platform::RegistryKey key) {
    if (m_open.erase(key) == 0)
        ++m_badCloses;
}

void FakeProcessor::Answer(uint32_t signature, const char vendor[12]) {
    m_hasCpuid = true;
    m_signature = signature;
    for (int r = 0; r < 3; ++r) {
        m_vendor[r] = 0;
        // The first character lands in the lowest byte: "ABCD" becomes 0x44434241.
        for (int b = 0; b < 4; ++b)
            m_vendor[r] |= static_cast<uint32_t>(static_cast<unsigned char>(vendor[r * 4 + b]))
                           << (8 * b);
    }
}

bool FakeProcessor::ExecuteCpuid(uint32_t leaf, uint32_t regs[4]) {
    m_leaves.push_back(leaf);
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    if (!m_hasCpuid || (leaf == 1 && m_signatureFails))
        return false;
    if (leaf == 0) {
        regs[0] = 1;  // the highest standard leaf
        // CPUID returns the vendor text in EBX, EDX, ECX order, hence index 3 before 2.
        regs[1] = m_vendor[0];
        regs[3] = m_vendor[1];
        regs[2] = m_vendor[2];
    } else if (leaf == 1) {
        regs[0] = m_signature;
    }
    return true;
}

}  // namespace testing_fakes
}  // namespace velmora
