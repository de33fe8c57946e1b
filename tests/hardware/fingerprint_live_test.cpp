// The fingerprint of this Linux machine, checked against /proc/cpuinfo and sysfs.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hardware/processor.h"
#include "platform/linux/block_disks.h"
#include "velmora/velmora.h"

namespace velmora {
namespace {

// Compares the fingerprint of the running machine with values read by other routes: /proc/cpuinfo
// for the name and count, ProcessorInfo for the signature, sysfs for the first drive's serial. The
// text is split at ';' for its first two fields, and what follows them is taken whole as the drive
// list. A second test measures short-buffer calls against a full one.
std::string Trim(std::string text) {
    const char* kWhite = " \t\r\n";
    // For text of white space alone the search finds nothing, so the whole text is erased; the
    // second search then fails too and erases from 0.
    text.erase(0, text.find_first_not_of(kWhite) == std::string::npos
                      ? text.size()
                      : text.find_first_not_of(kWhite));
    const size_t end = text.find_last_not_of(kWhite);
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

struct CpuInfo {
    int processors = 0;
    std::string firstModelName;
    bool firstHasName = false;
};

CpuInfo ReadCpuInfo() {
    CpuInfo info;
    std::ifstream file("/proc/cpuinfo");
    std::string line;
    while (std::getline(file, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, colon));
        // The count goes up at each "processor" line, so a model name seen while it is 1 belongs
        // to the first processor.
        if (key == "processor")
            ++info.processors;
        else if (key == "model name" && info.processors == 1 && !info.firstHasName) {
            info.firstHasName = true;
            info.firstModelName = Trim(line.substr(colon + 1));
        }
    }
    return info;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    // A file that cannot be opened gives an empty string, the same as an empty file; the caller
    // takes both as no serial.
    text << file.rdbuf();
    return Trim(text.str());
}

// Empty parts are kept, so n separators give n + 1 parts: ";;" gives three empty strings.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

TEST(FingerprintLiveTest, AgreesWithProcCpuinfoAndSysfs) {
    char buffer[780];
    const int length = GetXUserHardInfo(buffer, sizeof buffer);
    ASSERT_EQ(static_cast<size_t>(length), std::string(buffer).size());
    const std::vector<std::string> fields = Split(buffer, ';');
    ASSERT_GE(fields.size(), 3u) << buffer;

    const CpuInfo cpu = ReadCpuInfo();
    if (cpu.processors > 0 && cpu.firstHasName) {
        // The name is trimmed of blanks only; /proc/cpuinfo's own text holds no tabs at its ends.
        EXPECT_EQ(cpu.firstModelName + "*" + std::to_string(cpu.processors), fields[0]);
    } else {
        EXPECT_EQ("", fields[0]);
    }

    ProcessorInfo processor(platform::DefaultServices().processor);
    EXPECT_EQ(processor.Query() ? processor.GetSignatureText() : "", fields[1]);

    // The drive list (the rest; a serial may itself hold ';') begins with drive 0's serial
    // when sysfs has one.
    std::string drives = buffer;
    drives = drives.substr(fields[0].size() + 1 + fields[1].size() + 1);
    const std::vector<std::string> disks = platform::ListPhysicalDisks("/sys/block");
    if (disks.empty()) {
        EXPECT_EQ("", drives);
        return;
    }
    std::string serial = ReadFile("/sys/block/" + disks[0] + "/serial");
    if (serial.empty())
        serial = ReadFile("/sys/block/" + disks[0] + "/device/serial");
    if (serial.empty())
        GTEST_SKIP() << "sysfs has no serial for " << disks[0];
    EXPECT_EQ(serial, drives.substr(0, serial.size())) << "fingerprint: " << buffer;
    EXPECT_TRUE(drives.size() == serial.size() || drives[serial.size()] == ',');
}

TEST(FingerprintLiveTest, ShortBufferKeepsTheContract) {
    char full[780];
    const int length = GetXUserHardInfo(full, sizeof full);
    char buffer[16];
    std::memset(buffer, 0x7F, sizeof buffer);
    EXPECT_EQ(0, GetXUserHardInfo(buffer, 0));
    EXPECT_EQ(0x7F, buffer[0]);
    EXPECT_EQ(0, GetXUserHardInfo(buffer, 1));
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ(0x7F, buffer[1]);
    const int cut = GetXUserHardInfo(buffer, 8);
    // Eight bytes hold seven characters and the terminator, so a text of up to seven comes back
    // whole.
    EXPECT_EQ(length < 8 ? length : 7, cut);
    EXPECT_EQ(std::string(full).substr(0, static_cast<size_t>(cut)), std::string(buffer));
    EXPECT_EQ(0x7F, buffer[8]);
}

}  // namespace
}  // namespace velmora
