#include "platform/linux/registry.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "support/text.h"

namespace velmora {
namespace platform {

namespace {

constexpr char kProcessorKeyPrefix[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\";
constexpr char kProcessorNameValue[] = "ProcessorNameString";
constexpr char kCpuInfoPath[] = "/proc/cpuinfo";
constexpr long kMaxProcessorNumber = 1000000;

// The key's decimal subkey name: digits without leading zeros ("0" alone is fine).
bool ParseProcessorNumber(const char* text, long* pNumber) {
    if (*text == '\0' || (text[0] == '0' && text[1] != '\0'))
        return false;
    long value = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9')
            return false;
        value = value * 10 + (*text - '0');
        if (value > kMaxProcessorNumber)
            return false;
    }
    *pNumber = value;
    return true;
}

std::string TrimLine(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    return text.substr(begin, end - begin);
}

// One entry per "processor" block of /proc/cpuinfo: its "model name" ("" when it has none)
// and whether it has one.
struct CpuEntry {
    bool hasName = false;
    std::string name;
};

// Closes the file however the reading ends (a string that cannot grow throws).
struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file)
            std::fclose(file);
    }
};

std::vector<CpuEntry> ReadCpuInfo() {
    std::vector<CpuEntry> cpus;
    FILE* file = std::fopen(kCpuInfoPath, "r");
    if (!file)
        return cpus;
    const FileCloser closer{file};
    std::string line;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, file)) {
        line += chunk;
        if (line.empty() || line.back() != '\n') {
            if (!std::feof(file))
                continue;  // a longer line: read on
        }
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string key = line.substr(0, colon);
            while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
                key.pop_back();
            if (key == "processor") {
                cpus.emplace_back();
            } else if (key == "model name" && !cpus.empty() && !cpus.back().hasName) {
                cpus.back().hasName = true;
                cpus.back().name = TrimLine(line.substr(colon + 1));
            }
        }
        line.clear();
    }
    return cpus;
}

}  // namespace

int LinuxRegistry::OpenMachineKey(const char* path, uint32_t, RegistryKey* pKey) {
    try {
        *pKey = 0;
        if (!path || !StartsWithIgnoreAsciiCase(path, kProcessorKeyPrefix))
            return 0;
        long number = 0;
        if (!ParseProcessorNumber(path + std::strlen(kProcessorKeyPrefix), &number))
            return 0;
        if (number >= static_cast<long>(ReadCpuInfo().size()))
            return 0;
        *pKey = static_cast<RegistryKey>(number) + 1;
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;  // out of memory: the call fails as the system's would
    }
}

int LinuxRegistry::QueryValue(RegistryKey key, const char* name, void* data, uint32_t* pSize) {
    try {
        if (key <= 0 || !name || !EqualsIgnoreAsciiCase(name, kProcessorNameValue))
            return 0;
        const std::vector<CpuEntry> cpus = ReadCpuInfo();
        const size_t index = static_cast<size_t>(key - 1);
        if (index >= cpus.size() || !cpus[index].hasName)
            return 0;
        const std::string& text = cpus[index].name;
        if (text.size() + 1 > *pSize)
            return 0;  // too long for the caller's buffer
        std::memcpy(data, text.c_str(), text.size() + 1);
        *pSize = static_cast<uint32_t>(text.size() + 1);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;  // out of memory: the call fails as the system's would
    }
}

void LinuxRegistry::CloseKey(RegistryKey) {}

}  // namespace platform
}  // namespace velmora
