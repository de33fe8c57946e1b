// Scripted devices, registry, system and processor for the drive probes and the fingerprint:
// every answer is set by the test, every call recorded.
#ifndef VELMORA_TESTS_FAKES_FAKE_HARDWARE_H
#define VELMORA_TESTS_FAKES_FAKE_HARDWARE_H

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/services.h"

namespace velmora {
namespace testing_fakes {

using Bytes = std::vector<unsigned char>;

class FakeDevices : public platform::DeviceApi {
public:
    struct OpenCall {
        std::string name;
        uint32_t access, share, disposition, flags;
        bool opened;
    };
    struct ControlCall {
        std::string device;
        uint32_t code;
        Bytes input;  // the inSize bytes the request carried
        uint32_t outSize;
    };
    struct Answer {
        int result;
        Bytes reply;  // written to out (cut to outSize) whether or not the request succeeds
    };

    // The name opens from now on.
    void AddDevice(const std::string& name) { m_devices.insert(name); }
    // Answers to (device, code), one per call in order; the last one repeats. A request
    // without answers fails and writes nothing.
    void AddAnswer(const std::string& device, uint32_t code, int result, Bytes reply) {
        m_devices.insert(device);
        m_answers[{device, code}].push_back(Answer{result, std::move(reply)});
    }

    platform::DeviceHandle OpenDevice(const char* name, uint32_t access, uint32_t share,
                                      uint32_t disposition, uint32_t flags) override;
    int ControlDevice(platform::DeviceHandle device, uint32_t code, const void* in, uint32_t inSize,
                      void* out, uint32_t outSize, uint32_t* pReturned) override;
    void CloseDevice(platform::DeviceHandle device) override;

    const std::vector<OpenCall>& Opens() const { return m_opens; }
    const std::vector<ControlCall>& Controls() const { return m_controls; }
    std::vector<std::string> OpenedNames() const;  // names of the opens that succeeded
    int OpenHandleCount() const { return static_cast<int>(m_open.size()); }
    int BadCloseCount() const { return m_badCloses; }  // closes of unknown or closed handles

private:
    std::set<std::string> m_devices;
    std::map<std::pair<std::string, uint32_t>, std::vector<Answer>> m_answers;
    std::map<std::pair<std::string, uint32_t>, size_t> m_calls;
    std::map<platform::DeviceHandle, std::string> m_open;
    std::vector<OpenCall> m_opens;
    std::vector<ControlCall> m_controls;
    platform::DeviceHandle m_nextHandle = 100;
    int m_badCloses = 0;
};

class FakeRegistry : public platform::RegistryApi {
public:
    void AddKey(const std::string& path) { m_keys[path]; }
    void SetValue(const std::string& path, const std::string& name, const std::string& text) {
        m_keys[path][name] = text;
    }
    // The key's open succeeds but gives no key.
    void AddNullKey(const std::string& path) { m_nullKeys.insert(path); }

    int OpenMachineKey(const char* path, uint32_t access, platform::RegistryKey* pKey) override;
    int QueryValue(platform::RegistryKey key, const char* name, void* data,
                   uint32_t* pSize) override;
    void CloseKey(platform::RegistryKey key) override;

    int OpenKeyCount() const { return static_cast<int>(m_open.size()); }
    int BadCloseCount() const { return m_badCloses; }
    const std::vector<uint32_t>& Accesses() const { return m_accesses; }
    const std::vector<uint32_t>& QuerySizes() const { return m_querySizes; }

private:
    std::map<std::string, std::map<std::string, std::string>> m_keys;
    std::set<std::string> m_nullKeys;
    std::map<platform::RegistryKey, std::string> m_open;
    std::vector<uint32_t> m_accesses;
    std::vector<uint32_t> m_querySizes;
    platform::RegistryKey m_nextKey = 500;
    int m_badCloses = 0;
};

class FakeSystem : public platform::SystemApi {
public:
    explicit FakeSystem(uint32_t platformId = platform::kPlatformWin32Nt)
        : m_platformId(platformId) {}
    void FailVersion() { m_versionOk = false; }
    void FailPriority() { m_priorityOk = false; }

    int GetPlatformId(uint32_t* pPlatformId) override {
        if (!m_versionOk)
            return 0;
        *pPlatformId = m_platformId;
        return 1;
    }
    int SetProcessPriorityClass(uint32_t priorityClass) override {
        m_priorities.push_back(priorityClass);
        return m_priorityOk ? 1 : 0;
    }
    const std::vector<uint32_t>& Priorities() const { return m_priorities; }

private:
    uint32_t m_platformId;
    bool m_versionOk = true;
    bool m_priorityOk = true;
    std::vector<uint32_t> m_priorities;
};

// A processor without CPUID, until Answer gives it one: then leaf 0 gives the vendor text (in
// EBX, EDX, ECX) and leaf 1 the signature (in EAX); other leaves give zeros.
class FakeProcessor : public platform::ProcessorApi {
public:
    void Answer(uint32_t signature, const char vendor[12] = "GenuineIntel");
    // Leaf 1 fails from now on, as on a processor that stops answering between two leaves.
    void FailSignature() { m_signatureFails = true; }

    bool HasCpuid() override {
        ++m_checks;
        return m_hasCpuid;
    }
    bool ExecuteCpuid(uint32_t leaf, uint32_t regs[4]) override;

    // How often HasCpuid was asked: once for each ProcessorInfo::Query.
    int Checks() const { return m_checks; }
    const std::vector<uint32_t>& Leaves() const { return m_leaves; }

private:
    bool m_hasCpuid = false;
    bool m_signatureFails = false;
    uint32_t m_vendor[3] = {};  // EBX, EDX, ECX
    uint32_t m_signature = 0;
    int m_checks = 0;
    std::vector<uint32_t> m_leaves;
};

// The four fakes as one set of services. The hardware code uses no files, so the files are
// the system's.
struct FakeHardware {
    FakeDevices devices;
    FakeRegistry registry;
    FakeSystem system;
    FakeProcessor processor;
    explicit FakeHardware(uint32_t platformId = platform::kPlatformWin32Nt) : system(platformId) {}
    platform::Services Services() {
        return platform::Services{devices, registry, system, processor,
                                  platform::DefaultServices().files};
    }
};

// Device names of the probes.
std::string PhysicalDrive(int n);  // "\\.\PhysicalDrive<n>"
std::string ScsiPort(int n);       // "\\.\Scsi<n>:"
extern const char kIdeVxd[];       // "\\.\IDE21201.VXD"

}  // namespace testing_fakes
}  // namespace velmora

#endif
