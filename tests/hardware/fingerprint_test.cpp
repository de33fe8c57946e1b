// The fingerprint text: its three fields, the joining of the drive list and the buffer
// contract, with scripted registry, processor and drives.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fakes/fake_hardware.h"
#include "fakes/identify_blocks.h"
#include "hardware/fingerprint.h"
#include "platform/device_requests.h"

namespace velmora {
namespace {

using namespace testing_fakes;
namespace p = platform;

// Builds fingerprints from scripted registry keys, processor answers and drive serials and
// compares them with exact texts. AddProcessorKeys and AddDriveSerial fill a FakeHardware before
// the call; Fingerprint then makes the full call and also checks that the result equals the text
// length and that no device handle or registry key stays open. Other tests call the functions for
// the single fields directly, to pin down their rules for missing sources and short buffers.
const std::string kCpuKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\";

// Drive n answers the storage descriptor with a serial, stored in ATA word order (an odd one
// padded with a blank, which the probe trims).
void AddDriveSerial(FakeHardware& hw, int drive, const std::string& serial) {
    std::string swapped = serial.size() % 2 ? serial + " " : serial;
    // Swaps the two characters of each pair: "S3Z9NB0K" is stored as "3S9ZBNK0". The length must
    // be even by now, or the last character would stay unswapped.
    for (size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    hw.devices.AddAnswer(PhysicalDrive(drive), p::kIoctlStorageQueryProperty, 1,
                         StorageDescriptor("Disk " + std::to_string(drive), "1.0", swapped));
}

void AddProcessorKeys(FakeHardware& hw, int count, const std::string& name) {
    for (int i = 0; i < count; ++i)
        hw.registry.SetValue(kCpuKey + std::to_string(i), "ProcessorNameString", name);
}

std::string Fingerprint(FakeHardware& hw, int* pResult = nullptr) {
    char buffer[800];
    // The fill holds no zero byte, so strlen below stops at the right place only if the call wrote
    // the terminator.
    std::memset(buffer, 0x7F, sizeof buffer);
    const int result = GetXUserHardInfo(buffer, 780, hw.Services());
    if (pResult)
        *pResult = result;
    EXPECT_EQ(static_cast<size_t>(result), std::strlen(buffer));
    EXPECT_EQ(0, hw.devices.OpenHandleCount());
    EXPECT_EQ(0, hw.registry.OpenKeyCount());
    EXPECT_EQ(0, hw.registry.BadCloseCount());
    return buffer;
}

TEST(FingerprintTest, NoSourcesGivesTheBareSeparators) {
    FakeHardware hw;
    int result = -1;
    EXPECT_EQ(";;", Fingerprint(hw, &result));
    EXPECT_EQ(2, result);
    EXPECT_EQ(1, hw.processor.Checks());
    // Drives 0 to 15 were each probed.
    std::map<std::string, int> opens;
    for (const FakeDevices::OpenCall& call : hw.devices.Opens())
        ++opens[call.name];
    // A drive without any scripted answer is opened three times, so an attempt added to or dropped
    // from the probe shows up here. The lookup of drive 16 gives 0 because the map creates a
    // missing entry with that value.
    for (int drive = 0; drive < 16; ++drive)
        EXPECT_EQ(3, opens[PhysicalDrive(drive)]) << "drive " << drive;
    EXPECT_EQ(0, opens[PhysicalDrive(16)]);
}

TEST(FingerprintTest, AllThreeFields) {
    FakeHardware hw;
    AddProcessorKeys(hw, 4, "      Intel(R) Core(TM) i7-4790 CPU @ 3.60GHz  ");
    AddDriveSerial(hw, 0, "S3Z9NB0K");
    AddDriveSerial(hw, 1, "WD-WCC4N1234567");
    // The signature is written as eight lower-case hex digits with leading zeros, here "000306a9".
    hw.processor.Answer(0x000306A9);
    EXPECT_EQ("Intel(R) Core(TM) i7-4790 CPU @ 3.60GHz*4;000306a9;S3Z9NB0K,WD-WCC4N1234567",
              Fingerprint(hw));
}

// Maps drive numbers to serials; list is the text expected after the two separators.
struct DriveListCase {
    const char* name;
    std::map<int, std::string> serials;
    std::string list;
};

TEST(FingerprintTest, DriveListJoining) {
    // Commas before the first serial and after the last one go, while those between serials stay,
    // one for each step in drive number. Drives 0 and 2 give two commas, and so do drives 3 and 5,
    // so the list shows distances between drives but not the number of the first.
    const DriveListCase kCases[] = {
        {"drive 0", {{0, "X"}}, "X"},
        {"drive 1", {{1, "Y"}}, "Y"},
        {"drives 0 and 2", {{0, "X"}, {2, "Z"}}, "X,,Z"},
        {"drives 3 and 5", {{3, "X"}, {5, "Y"}}, "X,,Y"},
        {"drives 0 and 15", {{0, "X"}, {15, "Y"}}, "X,,,,,,,,,,,,,,,Y"},
        {"none", {}, ""},
        {"drive 15 alone", {{15, "LAST"}}, "LAST"},
        {"separators stay unescaped", {{0, "A;B,C"}}, "A;B,C"},
    };
    for (const DriveListCase& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeHardware hw;
        for (const auto& serial : c.serials)
            AddDriveSerial(hw, serial.first, serial.second);
        EXPECT_EQ(";;" + c.list, Fingerprint(hw));
    }
}

TEST(FingerprintTest, DriveListIsCutAt259BeforeTrailingCommasGo) {
    FakeHardware hw;
    // 129 + "," + 128 = 258 characters; drive 2 adds a comma (259) and its serial is dropped,
    // so the cut list ends in a comma, which then goes.
    AddDriveSerial(hw, 0, std::string(129, 'A'));
    AddDriveSerial(hw, 1, std::string(128, 'B'));
    AddDriveSerial(hw, 2, "CCCC");
    EXPECT_EQ(";;" + std::string(129, 'A') + "," + std::string(128, 'B'), Fingerprint(hw));

    // A cut inside a serial keeps 259 characters.
    FakeHardware hw2;
    AddDriveSerial(hw2, 0, std::string(200, 'A'));
    AddDriveSerial(hw2, 1, std::string(200, 'B'));
    const std::string text = Fingerprint(hw2);
    // 200 + 1 + 58 = 259: the second serial loses its last 142 characters.
    EXPECT_EQ(";;" + std::string(200, 'A') + "," + std::string(58, 'B'), text);
}

TEST(FingerprintTest, BufferContract) {
    FakeHardware hw;
    AddProcessorKeys(hw, 2, "CPU");
    hw.processor.Answer(0x00a00f11);
    const std::string full = "CPU*2;00a00f11;";
    struct SizeCase {
        int size;
        int result;
        std::string text;  // what the buffer holds; unused for size < 1
    };
    // The full text has 15 characters, so size 16 is the smallest that holds it all, and size 15
    // returns 14.
    const SizeCase kCases[] = {{0, 0, ""},
                               {-5, 0, ""},
                               {1, 0, ""},
                               {2, 1, "C"},
                               {6, 5, "CPU*2"},
                               {16, 15, full},
                               {15, 14, full.substr(0, 14)},
                               {780, 15, full}};
    for (const SizeCase& c : kCases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        char buffer[800];
        std::memset(buffer, 0x7F, sizeof buffer);
        EXPECT_EQ(c.result, GetXUserHardInfo(buffer, c.size, hw.Services()));
        // The written part is the text and its terminator. Bytes after it must keep the fill even
        // inside the given size, so the call may neither clear the buffer first nor use it as
        // working space.
        const int written = c.size < 1 ? 0 : c.result + 1;
        if (c.size >= 1) {
            EXPECT_EQ(c.text, std::string(buffer));
        }
        for (int i = written; i < static_cast<int>(sizeof buffer); ++i)
            ASSERT_EQ(0x7F, buffer[i]) << "byte " << i << " was written";
    }
    // A null buffer gives 0 even with a size that would be large enough.
    EXPECT_EQ(0, GetXUserHardInfo(nullptr, 780, hw.Services()));
}

TEST(FingerprintTest, ProcessorFieldFromTheRegistry) {
    // The value goes to key 0 alone, and only if key0HasName is set; the other keys merely exist.
    struct ProcessorCase {
        const char* name;
        std::vector<int> keys;  // processor keys that exist
        bool key0HasName;
        std::string value;
        std::string field;
    };
    // Key 0 must exist and have a name, or the field is empty whatever other keys there are. The
    // count runs from key 0 to the first gap, so keys 0, 1 and 3 count as 2. The star and count
    // are joined before the cut to 259 characters, so a very long name pushes them out. A name of
    // 1023 characters just fits the 1024-byte query with its terminator; one of 1024 does not, and
    // the field stays empty.
    const ProcessorCase kCases[] = {
        {"leading blanks, four keys", {0, 1, 2, 3}, true, "    AMD EPYC 7B13", "AMD EPYC 7B13*4"},
        {"gap after key 1", {0, 1, 3}, true, "CPU", "CPU*2"},
        {"key 0 missing", {1, 2}, true, "CPU", ""},
        {"key 0 without a name value", {0, 1}, false, "", ""},
        {"tabs are not trimmed", {0}, true, "\tCPU \t", "\tCPU \t*1"},
        {"name of blanks alone", {0}, true, "    ", "*1"},
        {"no keys", {}, true, "", ""},
        {"name of 1023 characters is cut to the field",
         {0},
         true,
         std::string(1023, 'N'),
         std::string(259, 'N')},
        {"name longer than the value buffer", {0}, true, std::string(1024, 'N'), ""},
    };
    for (const ProcessorCase& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeHardware hw;
        for (int key : c.keys) {
            hw.registry.AddKey(kCpuKey + std::to_string(key));
            if (key == 0 && c.key0HasName)
                hw.registry.SetValue(kCpuKey + "0", "ProcessorNameString", c.value);
        }
        char out[260];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(c.field, std::string(GetProcessorNameText(out, sizeof out, hw.Services())));
        EXPECT_EQ(0, hw.registry.OpenKeyCount());
        EXPECT_EQ(0, hw.registry.BadCloseCount());
        // Each open must ask for the same access and each query must offer 1024 bytes, the limit
        // on which the last two cases rest.
        for (uint32_t access : hw.registry.Accesses())
            EXPECT_EQ(0x20019u, access);
        for (uint32_t size : hw.registry.QuerySizes())
            EXPECT_EQ(1024u, size);
    }
}

TEST(FingerprintTest, KeyOpenedWithoutAHandleDoesNotCount) {
    FakeHardware hw;
    AddProcessorKeys(hw, 1, "CPU");
    // Key 1 opens but yields no handle. The count ends there, so key 2 is not reached and the
    // result is 1, not 2 or 3.
    hw.registry.AddNullKey(kCpuKey + "1");
    hw.registry.SetValue(kCpuKey + "2", "ProcessorNameString", "CPU");
    char out[260];
    EXPECT_STREQ("CPU*1", GetProcessorNameText(out, sizeof out, hw.Services()));
}

TEST(FingerprintTest, IdentificationField) {
    char out[260];
    FakeHardware identified;
    identified.processor.Answer(0x000306A9);
    EXPECT_EQ(1, GetProcessorIdText(out, sizeof out, identified.Services()));
    EXPECT_STREQ("000306a9", out);

    FakeHardware silent;
    // The old text shows that a failed call empties the buffer instead of leaving it as it was.
    std::strcpy(out, "stale");
    EXPECT_EQ(0, GetProcessorIdText(out, sizeof out, silent.Services()));
    EXPECT_STREQ("", out);

    // A processor that stops answering after the vendor: not identified.
    FakeHardware broken;
    broken.processor.Answer(0x000306A9);
    broken.processor.FailSignature();
    std::strcpy(out, "stale");
    EXPECT_EQ(0, GetProcessorIdText(out, sizeof out, broken.Services()));
    EXPECT_STREQ("", out);

    // No room: nothing written, but the processor is still asked.
    FakeHardware asked;
    asked.processor.Answer(1);
    std::strcpy(out, "kept");
    // The result tells whether the processor was identified, not whether any text was written, so
    // it is 1 even with size 0.
    EXPECT_EQ(1, GetProcessorIdText(out, 0, asked.Services()));
    EXPECT_EQ(1, asked.processor.Checks());
    // Leaf 0 is asked before leaf 1, and neither is asked twice.
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), asked.processor.Leaves());
    EXPECT_STREQ("kept", out);
    EXPECT_EQ(1, GetProcessorIdText(out, 4, asked.Services()));
    // The full text would be "00000001"; four bytes hold its first three digits and the
    // terminator.
    EXPECT_STREQ("000", out);
}

TEST(FingerprintTest, DiskSerialText) {
    FakeHardware hw;
    AddDriveSerial(hw, 2, "SERIAL02");
    char out[260];
    EXPECT_EQ(1, GetDiskSerialText(2, out, sizeof out, hw.Services()));
    EXPECT_STREQ("SERIAL02", out);
    std::strcpy(out, "stale");
    // Drive 1 has no scripted answer, so the call fails and clears the old text.
    EXPECT_EQ(0, GetDiskSerialText(1, out, sizeof out, hw.Services()));
    EXPECT_STREQ("", out);
    // No room: nothing written, but the drive is still probed.
    const size_t before = hw.devices.Opens().size();
    std::strcpy(out, "kept");
    EXPECT_EQ(1, GetDiskSerialText(2, out, 0, hw.Services()));
    EXPECT_STREQ("kept", out);
    EXPECT_GT(hw.devices.Opens().size(), before);
    // A cut serial still counts as found: the result stays 1 although only four of the eight
    // characters fit.
    EXPECT_EQ(1, GetDiskSerialText(2, out, 5, hw.Services()));
    EXPECT_STREQ("SERI", out);
}

TEST(FingerprintTest, LongestFieldsFitIn780Bytes) {
    FakeHardware hw;
    AddProcessorKeys(hw, 1, std::string(600, 'P'));
    // Sixteen serials of 40 characters and 15 commas make 655 characters, well over the 259 kept.
    // Six serials with their commas take 246, so the cut falls 13 characters into the seventh and
    // leaves no trailing comma to remove.
    for (int drive = 0; drive < 16; ++drive)
        AddDriveSerial(hw, drive, std::string(40, static_cast<char>('a' + drive)));
    hw.processor.Answer(0xFFFFFFFF);
    int result = 0;
    const std::string text = Fingerprint(hw, &result);
    // The sum is 528, or 529 bytes with the terminator, which leaves room to spare in 780.
    EXPECT_EQ(259 + 1 + 8 + 1 + 259, result);
    EXPECT_EQ(std::string(259, 'P') + ";ffffffff;", text.substr(0, 269));
}

}  // namespace
}  // namespace velmora
