// The drive probes and their order, through scripted devices.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fakes/fake_hardware.h"
#include "fakes/identify_blocks.h"
#include "hardware/diskprobe/disk_probe.h"
#include "platform/device_requests.h"
#include "support/verify.h"

namespace velmora {
namespace {

using namespace testing_fakes;
namespace p = platform;

// Access of the two SMART probes and the SCSI probe. The storage descriptor probe and the Windows
// 9x driver are opened with access 0.
constexpr uint32_t kReadWrite = p::kGenericRead | p::kGenericWrite;

uint32_t Le32(const Bytes& bytes, size_t offset) { return p::LoadLe32(bytes.data() + offset); }

// A new fixture is made for each test, so scripts and recorded calls do not carry over. The
// platform id decides which path QueryDiskInfo takes, and Windows9xProbeTest passes its own.
class DiskProbeTest : public ::testing::Test {
protected:
    explicit DiskProbeTest(uint32_t platformId = p::kPlatformWin32Nt) : hw(platformId) {
        // Clears the bytes of the whole record, since RecordIsZero compares bytes and not fields.
        std::memset(&info, 0, sizeof info);
    }
    void TearDown() override {
        // Every exit of every probe closes what it opened, exactly once.
        EXPECT_EQ(0, hw.devices.OpenHandleCount());
        EXPECT_EQ(0, hw.devices.BadCloseCount());
    }
    // Runs the complete search. Tests of one probe call that probe directly, which also leaves the
    // record as they prepared it.
    int Query(int drive = 0) { return QueryDiskInfo(drive, &info, hw.Services()); }
    bool RecordIsZero() const {
        static const DiskInfo kZero = {};
        // Looks past the terminators too, so old characters behind an empty text would be found.
        return std::memcmp(&info, &kZero, sizeof info) == 0;
    }
    // The SMART IDENTIFY probe answers for drive 0 with this block.
    void SmartIdentifyAnswers(const Bytes& block, int drive = 0) {
        // The fake finds answers by device name and code only. The SMART receive probe sends the
        // same two codes to the same device, so it would get these answers as well if the search
        // reached it.
        hw.devices.AddAnswer(PhysicalDrive(drive), p::kSmartGetVersion, 1, VersionReply(0x01));
        hw.devices.AddAnswer(PhysicalDrive(drive), p::kSmartRcvDriveData, 1, SmartReply(block));
    }

    FakeHardware hw;
    DiskInfo info;
};

TEST_F(DiskProbeTest, NoDeviceAnswersGivesZeroAndAnEmptyRecord) {
    std::memset(&info, 0x5A, sizeof info);  // QueryDiskInfo clears it first
    EXPECT_EQ(0, Query(3));
    EXPECT_TRUE(RecordIsZero());
    // All four NT probes ran, in order, with their open modes.
    std::vector<FakeDevices::OpenCall> expected;
    // 19 opens in all: one for SMART IDENTIFY, sixteen SCSI ports, one for SMART receive and one
    // for the descriptor. The receive probe alone shares with 7, and the descriptor probe alone
    // asks for no access, which tells the three opens of the same drive apart.
    expected.push_back({PhysicalDrive(3), kReadWrite, 3, 3, 0, false});
    for (int port = 0; port < 16; ++port)
        expected.push_back({ScsiPort(port), kReadWrite, 3, 3, 0, false});
    expected.push_back({PhysicalDrive(3), kReadWrite, 7, 3, 0, false});
    expected.push_back({PhysicalDrive(3), 0, 3, 3, 0, false});
    const auto& opens = hw.devices.Opens();
    // Stops the test on a different count, because the loop indexes both lists with the same
    // number.
    ASSERT_EQ(expected.size(), opens.size());
    for (size_t i = 0; i < opens.size(); ++i) {
        SCOPED_TRACE(opens[i].name);
        EXPECT_EQ(expected[i].name, opens[i].name);
        EXPECT_EQ(expected[i].access, opens[i].access);
        EXPECT_EQ(expected[i].share, opens[i].share);
        EXPECT_EQ(expected[i].disposition, opens[i].disposition);
        EXPECT_EQ(expected[i].flags, opens[i].flags);
    }
}

TEST_F(DiskProbeTest, FirstProbeWithUsableSerialStopsTheSearch) {
    SmartIdentifyAnswers(IdentifyBlock("S3Z9NB0K", "Samsung SSD 860 EVO 500GB", "RVT01B6Q"));
    EXPECT_EQ(1, Query());
    EXPECT_STREQ("S3Z9NB0K", info.szSerial);
    EXPECT_STREQ("Samsung SSD 860 EVO 500GB", info.szModel);
    EXPECT_STREQ("RVT01B6Q", info.szRevision);
    // A single open shows that no later probe ran, as each of them would have added at least one.
    EXPECT_EQ(1u, hw.devices.Opens().size());
}

TEST_F(DiskProbeTest, SmartIdentifyRequestBytes) {
    // Drive 1 and not 0, so that both the drive number and the odd drive's 0x10 are visible in the
    // request.
    SmartIdentifyAnswers(IdentifyBlock("X1", "M", "R"), 1);
    ASSERT_EQ(1, ProbeSmartIdentify(1, &info, hw.Services()));
    const auto& controls = hw.devices.Controls();
    ASSERT_EQ(2u, controls.size());
    EXPECT_EQ(p::kSmartGetVersion, controls[0].code);
    // The version request sends no input and only asks for the 24 bytes that VersionReply builds.
    EXPECT_TRUE(controls[0].input.empty());
    EXPECT_EQ(24u, controls[0].outSize);

    const FakeDevices::ControlCall& identify = controls[1];
    EXPECT_EQ(p::kSmartRcvDriveData, identify.code);
    ASSERT_EQ(32u, identify.input.size());
    EXPECT_EQ(528u, identify.outSize);
    // Comparing the whole buffer also shows that the bytes not set below are zero.
    Bytes expected(32, 0);
    p::StoreLe32(expected.data(), 512);  // buffer size
    expected[5] = 1;                     // sector count
    expected[9] = 0xB0;                  // drive/head: 0xA0, odd drive adds 0x10
    expected[10] = 0xEC;                 // IDENTIFY DEVICE
    expected[12] = 1;                    // drive number
    EXPECT_EQ(expected, identify.input);
}

struct CommandCase {
    int drive;
    unsigned char deviceMap;
    unsigned char command;
};

// The packet command 0xA1 is chosen when bit 4 + drive of the map is set: 0x10 for drive 0, 0x20
// for drive 1, 0x80 for drive 3. With 0x10 drive 1 still gets 0xEC. From drive 4 on the bit would
// lie outside the byte, so even 0xFF gives 0xEC.
TEST_F(DiskProbeTest, SmartIdentifyChoosesPacketCommandFromTheDeviceMap) {
    const CommandCase kCases[] = {{0, 0x10, 0xA1}, {0, 0x01, 0xEC},
                                  {1, 0x20, 0xA1}, {1, 0x10, 0xEC},
                                  {3, 0x80, 0xA1}, {4, 0xFF, 0xEC} /* no bit for drive 4 */,
                                  {7, 0xFF, 0xEC}};
    for (const CommandCase& c : kCases) {
        SCOPED_TRACE("drive " + std::to_string(c.drive) + " map " + std::to_string(c.deviceMap));
        // Fresh devices for each case keep the recorded calls apart. TearDown looks only at the
        // fixture's own devices, so the open handles are counted at the end of the loop.
        FakeHardware local;
        local.devices.AddAnswer(PhysicalDrive(c.drive), p::kSmartGetVersion, 1,
                                VersionReply(c.deviceMap));
        // The IDENTIFY may fail here: the fake records the request before its result matters, and
        // only the command byte is of interest.
        local.devices.AddAnswer(PhysicalDrive(c.drive), p::kSmartRcvDriveData, 0, Bytes());
        DiskInfo record = {};
        EXPECT_EQ(0, ProbeSmartIdentify(c.drive, &record, local.Services()));
        ASSERT_EQ(2u, local.devices.Controls().size());
        EXPECT_EQ(c.command, local.devices.Controls()[1].input[10]);
        EXPECT_EQ(0, local.devices.OpenHandleCount());
    }
}

TEST_F(DiskProbeTest, SmartIdentifyGoesOnAfterFailedVersionOnlyWithADeviceMap) {
    // The version request fails but reports a device map: the IDENTIFY is still sent.
    hw.devices.AddAnswer(PhysicalDrive(0), p::kSmartGetVersion, 0, VersionReply(0x01));
    hw.devices.AddAnswer(PhysicalDrive(0), p::kSmartRcvDriveData, 1,
                         SmartReply(IdentifyBlock("SER1", "M", "R")));
    EXPECT_EQ(1, ProbeSmartIdentify(0, &info, hw.Services()));

    FakeHardware other;
    // The fake writes the reply even when the request fails, so the probe reads a map of 0 and
    // sends no second request.
    other.devices.AddAnswer(PhysicalDrive(0), p::kSmartGetVersion, 0, VersionReply(0x00));
    DiskInfo record = {};
    EXPECT_EQ(0, ProbeSmartIdentify(0, &record, other.Services()));
    EXPECT_EQ(1u, other.devices.Controls().size());
    EXPECT_EQ(0, other.devices.OpenHandleCount());
}

TEST_F(DiskProbeTest, UnusableSerialThenUsableOneTakesTheLaterProbesTexts) {
    // SMART IDENTIFY answers, but its serial starts with a blank and ends before index 19.
    SmartIdentifyAnswers(IdentifyBlock(" 12345", "Old Model", "OLD"));
    hw.devices.AddAnswer(
        ScsiPort(2), p::kIoctlScsiMiniport, 1,
        MiniportReply(IdentifyBlock("            12345678", "WDC WD10EZEX-08WN4A0", "01.01A01")));
    // The first serial is refused, so the search goes on to the SCSI ports. There twelve blanks
    // and eight digits fill all 20 characters, which makes a serial with leading blanks
    // acceptable; it is stored without them. Model and revision must come from the same answer,
    // with nothing left of "Old Model".
    EXPECT_EQ(1, Query());
    EXPECT_STREQ("12345678", info.szSerial);
    EXPECT_STREQ("WDC WD10EZEX-08WN4A0", info.szModel);
    EXPECT_STREQ("01.01A01", info.szRevision);
}

TEST_F(DiskProbeTest, ScsiMiniportRequestBytesAndAllSixteenPorts) {
    hw.devices.AddAnswer(ScsiPort(5), p::kIoctlScsiMiniport, 1,
                         MiniportReply(IdentifyBlock("S5", "Port Five", "5")));
    EXPECT_EQ(1, ProbeScsiMiniport(2, &info, hw.Services()));
    // The answer of port 5 does not end the loop; ports 6 to 15 are opened as well.
    EXPECT_EQ(16u, hw.devices.Opens().size());
    ASSERT_EQ(1u, hw.devices.Controls().size());
    const FakeDevices::ControlCall& call = hw.devices.Controls()[0];
    EXPECT_EQ(p::kIoctlScsiMiniport, call.code);
    // 60 bytes are a 28-byte SRB_IO_CONTROL and the 32 bytes of the drive command. The output size
    // is the same header and the 529 bytes named in its length field: 28 + 529 = 557.
    ASSERT_EQ(60u, call.input.size());
    EXPECT_EQ(557u, call.outSize);
    EXPECT_EQ(28u, Le32(call.input, 0));
    EXPECT_EQ("SCSIDISK", std::string(call.input.begin() + 4, call.input.begin() + 12));
    EXPECT_EQ(10000u, Le32(call.input, 12));
    EXPECT_EQ(0x1B0501u, Le32(call.input, 16));
    EXPECT_EQ(0u, Le32(call.input, 20));
    EXPECT_EQ(529u, Le32(call.input, 24));
    // Offsets 38 and 40 are 28 + 10 and 28 + 12, the command register and the drive number. Unlike
    // the SMART IDENTIFY request, this one leaves buffer size, sector count and drive/head at
    // zero.
    for (size_t i = 28; i < 60; ++i) {
        const unsigned char expected = i == 38 ? 0xEC : i == 40 ? 2 : 0;
        EXPECT_EQ(expected, call.input[i]) << "byte " << i;
    }
    EXPECT_STREQ("S5", info.szSerial);
}

TEST_F(DiskProbeTest, TwoScsiPortsAnsweringFirstAcceptableSerialWins) {
    hw.devices.AddAnswer(ScsiPort(1), p::kIoctlScsiMiniport, 1,
                         MiniportReply(IdentifyBlock(" bad", "Port One", "1")));
    hw.devices.AddAnswer(ScsiPort(3), p::kIoctlScsiMiniport, 1,
                         MiniportReply(IdentifyBlock("GOOD3", "Port Three", "3")));
    hw.devices.AddAnswer(ScsiPort(9), p::kIoctlScsiMiniport, 1,
                         MiniportReply(IdentifyBlock("GOOD9", "Port Nine", "9")));
    // Port 1 answers with a serial that starts with a blank and is too short, so it is passed
    // over. Port 3 fills the record, and port 9 must not replace it although it is still asked.
    EXPECT_EQ(1, ProbeScsiMiniport(0, &info, hw.Services()));
    EXPECT_STREQ("GOOD3", info.szSerial);
    EXPECT_STREQ("Port Three", info.szModel);
    EXPECT_EQ(3u, hw.devices.Controls().size());  // every port that opens is asked
}

TEST_F(DiskProbeTest, ScsiAnswerWithoutModelDoesNotCount) {
    // Byte 98 (the model's second character) zero: the port did not answer for the drive.
    Bytes block = IdentifyBlock("SERIAL", "", "R");
    // The model starts at word 27, bytes 54 and 55, with its first character in the high byte.
    // Byte 54 is therefore the second character, and 44 + 54 gives 98 in the reply. The first is
    // set to a letter to show that it does not count.
    block[54] = 0;
    block[55] = 'M';
    hw.devices.AddAnswer(ScsiPort(0), p::kIoctlScsiMiniport, 1, MiniportReply(block));
    EXPECT_EQ(0, ProbeScsiMiniport(0, &info, hw.Services()));
}

TEST_F(DiskProbeTest, SmartReceiveCombinedBuffer) {
    // A map of 0 is no obstacle to this probe: the request only has to succeed.
    hw.devices.AddAnswer(PhysicalDrive(0), p::kSmartGetVersion, 1, VersionReply(0));
    // The reply lands in the same buffer: the IDENTIFY data at byte 16.
    Bytes reply = SmartReply(IdentifyBlock("RCV123", "Receive Model", "R1"));
    // Grown from 528 to 545 bytes so that the reply covers the whole output area, which is the 33
    // bytes of the request and 512 of data.
    reply.resize(545, 0);
    hw.devices.AddAnswer(PhysicalDrive(0), p::kSmartRcvDriveData, 1, reply);
    EXPECT_EQ(1, ProbeSmartReceive(0, &info, hw.Services()));
    EXPECT_STREQ("RCV123", info.szSerial);
    ASSERT_EQ(1u, hw.devices.Opens().size());
    EXPECT_EQ(7u, hw.devices.Opens()[0].share);
    ASSERT_EQ(2u, hw.devices.Controls().size());
    const FakeDevices::ControlCall& call = hw.devices.Controls()[1];
    ASSERT_EQ(33u, call.input.size());
    EXPECT_EQ(545u, call.outSize);
    Bytes expected(33, 0);
    expected[10] = 0xEC;  // only the command register is set
    EXPECT_EQ(expected, call.input);
}

TEST_F(DiskProbeTest, SmartReceiveNeedsTheVersionRequest) {
    // The map is full and still ignored. SMART IDENTIFY would go on after such a failure; this
    // probe stops after the one request.
    hw.devices.AddAnswer(PhysicalDrive(0), p::kSmartGetVersion, 0, VersionReply(0xFF));
    EXPECT_EQ(0, ProbeSmartReceive(0, &info, hw.Services()));
    EXPECT_EQ(1u, hw.devices.Controls().size());
}

TEST_F(DiskProbeTest, StorageDescriptorHexSerialWithPairSwap) {
    // "WD-WCC4N12345678" in ATA word order, written as hexadecimal digits.
    const std::string swapped = "DWW-CCN421436587";
    std::string hex;
    for (const char ch : swapped) {
        const unsigned char c = static_cast<unsigned char>(ch);
        static const char kDigits[] = "0123456789abcdef";
        // High digit first: 'D' is 0x44 and becomes "44". The unsigned copy keeps both indexes
        // within 0 to 15.
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    hw.devices.AddAnswer(PhysicalDrive(0), p::kIoctlStorageQueryProperty, 1,
                         StorageDescriptor("  WDC WD10EZEX  ", " 01.01A01", hex));
    // Adding the answer also makes the drive open for both SMART probes. Their version requests
    // have no answer and fail without writing a map, so the search still reaches the descriptor.
    EXPECT_EQ(1, Query());
    EXPECT_STREQ("WD-WCC4N12345678", info.szSerial);
    EXPECT_STREQ("WDC WD10EZEX", info.szModel);
    EXPECT_STREQ("01.01A01", info.szRevision);
    // The last request, because those failed version requests were recorded before it.
    const FakeDevices::ControlCall& call = hw.devices.Controls().back();
    EXPECT_EQ(Bytes(12, 0), call.input);
    EXPECT_EQ(10000u, call.outSize);
}

TEST_F(DiskProbeTest, StorageDescriptorOddSerialLosesItsLastCharacter) {
    hw.devices.AddAnswer(PhysicalDrive(0), p::kIoctlStorageQueryProperty, 1,
                         StorageDescriptor("Model", "1", "BADCE"));
    // "BADC" becomes "ABCD", and the 'E' has no partner. The text reads as plain although its
    // characters are hexadecimal digits, because the pair "BA" is not printable.
    EXPECT_EQ(1, Query());
    EXPECT_STREQ("ABCD", info.szSerial);
}

TEST_F(DiskProbeTest, StorageDescriptorWithoutSerialGivesModelButQueryFails) {
    hw.devices.AddAnswer(PhysicalDrive(0), p::kIoctlStorageQueryProperty, 1,
                         StorageDescriptor("VBOX HARDDISK", "1.0", ""));
    // The probe reports success for the model alone. The search on Windows NT asks for a serial as
    // well, so the same answer counts as nothing found below.
    EXPECT_EQ(1, ProbeStorageDescriptor(0, &info, hw.Services()));
    EXPECT_STREQ("VBOX HARDDISK", info.szModel);
    EXPECT_STREQ("", info.szSerial);
    EXPECT_EQ(0, Query());
}

TEST_F(DiskProbeTest, StorageDescriptorSerialWithoutProductIsStoredButProbeFails) {
    hw.devices.AddAnswer(PhysicalDrive(0), p::kIoctlStorageQueryProperty, 1,
                         StorageDescriptor("", "", "AB12"));
    // The empty product has offset 0 and decodes to nothing, which decides the result. The serial
    // is stored all the same, with its pairs exchanged: "AB12" becomes "BA21".
    EXPECT_EQ(0, ProbeStorageDescriptor(0, &info, hw.Services()));
    EXPECT_STREQ("BA21", info.szSerial);
    EXPECT_EQ(0, Query());  // serial without success counts for nothing
}

TEST_F(DiskProbeTest, StorageDescriptorOffsetsOutsideTheReply) {
    // 10000 is the first offset past the reply, and 9998 leaves just its last two bytes. The two
    // values from 0x80000000 up become negative when read as a signed offset.
    const uint32_t kOffsets[] = {10000, 9998, 0xFFFFFFFFu, 0x80000000u, 40000};
    for (uint32_t offset : kOffsets) {
        SCOPED_TRACE(offset);
        FakeHardware local;
        Bytes descriptor = StorageDescriptor("Model", "Rev", "SERIAL");
        SetDescriptorOffset(descriptor, p::kStorageDescriptorSerialOffset, offset);
        // A reply filled to the last byte with text and no terminator.
        descriptor.resize(10000, 'Z');
        local.devices.AddAnswer(PhysicalDrive(0), p::kIoctlStorageQueryProperty, 1, descriptor);
        DiskInfo record = {};
        // A bad serial offset does not spoil the model, whose own offset and terminator are
        // unchanged by the filling with 'Z'.
        EXPECT_EQ(1, ProbeStorageDescriptor(0, &record, local.Services()));
        EXPECT_STREQ("Model", record.szModel);
        EXPECT_STREQ(offset == 9998 ? "ZZ" : "", record.szSerial);
    }
}

TEST_F(DiskProbeTest, StorageDescriptorDoesNotReplaceASerial) {
    hw.devices.AddAnswer(PhysicalDrive(0), p::kIoctlStorageQueryProperty, 1,
                         StorageDescriptor("New Model", "2", "NEWSERIAL0"));
    std::memset(&info, 0, sizeof info);
    // Set by hand and followed by a direct call of the probe, because QueryDiskInfo would clear
    // the record first. The model is replaced while the serial stays.
    std::strcpy(info.szSerial, "KEPT");
    EXPECT_EQ(1, ProbeStorageDescriptor(0, &info, hw.Services()));
    EXPECT_STREQ("KEPT", info.szSerial);
    EXPECT_STREQ("New Model", info.szModel);
}

TEST_F(DiskProbeTest, NullRecordIsReportedAndNothingRuns) {
    struct Capture {
        std::vector<std::string> messages;
    } capture;
    // The lambda captures nothing and reaches the message list through the context pointer.
    ScopedVerifyReporter reporter(
        [](void* context, const char* message) {
            static_cast<Capture*>(context)->messages.push_back(message);
        },
        &capture);
    EXPECT_EQ(0, QueryDiskInfo(0, nullptr, hw.Services()));
    ASSERT_EQ(1u, capture.messages.size());
    // A result of 0 means the message begins with this text. The line number after it is not
    // compared, so code in the probe may move.
    EXPECT_EQ(0u, capture.messages[0].find("FILE:diskprobe LINE:"));
    EXPECT_NE(std::string::npos, capture.messages[0].find(" EXCEPTION: pDiskInfo!=NULL"));
    EXPECT_TRUE(hw.devices.Opens().empty());
}

// Same fixture on the other platform: QueryDiskInfo then uses only the IDE driver probe, with up
// to ten attempts.
class Windows9xProbeTest : public DiskProbeTest {
protected:
    Windows9xProbeTest() : DiskProbeTest(p::kPlatformWin32Windows) {}
};

TEST_F(Windows9xProbeTest, TenAttemptsAtRealTimePriorityWhenNothingIsFound) {
    // The controller is there but drive 1 is not, so an attempt gets an answer and still fails.
    // The fake repeats its last answer, which gives all ten attempts the same one.
    hw.devices.AddAnswer(kIdeVxd, p::kIdeVxdGetIdentify, 1,
                         IdeVxdArea(1, IdentifyBlock("S", "M", "R"), true, false));
    std::memset(&info, 0x5A, sizeof info);
    EXPECT_EQ(0, Query(1));
    EXPECT_TRUE(RecordIsZero());
    const std::vector<uint32_t>& classes = hw.system.Priorities();
    // Two calls for each of the ten attempts: 0x100 raises the priority before the open, and 0x20
    // sets it back to normal.
    ASSERT_EQ(20u, classes.size());
    for (size_t i = 0; i < classes.size(); ++i)
        EXPECT_EQ(i % 2 == 0 ? 0x100u : 0x20u, classes[i]) << "call " << i;
    ASSERT_EQ(10u, hw.devices.Opens().size());
    const FakeDevices::OpenCall& open = hw.devices.Opens()[0];
    EXPECT_EQ(kIdeVxd, open.name);
    EXPECT_EQ(0u, open.access);
    EXPECT_EQ(0u, open.share);
    EXPECT_EQ(0u, open.disposition);
    EXPECT_EQ(0x4000000u, open.flags);
    const FakeDevices::ControlCall& call = hw.devices.Controls()[0];
    EXPECT_TRUE(call.input.empty());
    EXPECT_EQ(4108u, call.outSize);
}

TEST_F(Windows9xProbeTest, PresentDriveIsReadOnTheFirstAttempt) {
    hw.devices.AddAnswer(
        kIdeVxd, p::kIdeVxdGetIdentify, 0,
        IdeVxdArea(5, IdentifyBlock("            VX000005", "IDE Drive", "9X"), true, true));
    EXPECT_EQ(1, Query(5));  // the request's own failure does not matter
    EXPECT_STREQ("VX000005", info.szSerial);
    EXPECT_STREQ("IDE Drive", info.szModel);
    // One raise and one return to normal, so there was a single attempt.
    EXPECT_EQ((std::vector<uint32_t>{0x100, 0x20}), hw.system.Priorities());
}

TEST_F(Windows9xProbeTest, SuccessWithEmptySerialCountsOn9x) {
    hw.devices.AddAnswer(kIdeVxd, p::kIdeVxdGetIdentify, 1,
                         IdeVxdArea(0, IdentifyBlock(" x", "M", "R"), true, true));
    // The serial starts with a blank and does not fill its field, so it is stored as empty. On
    // this path the probe's success is enough, whereas the Windows NT path would have searched on.
    EXPECT_EQ(1, Query(0));
    EXPECT_STREQ("", info.szSerial);
    EXPECT_EQ(1u, hw.devices.Opens().size());
}

TEST_F(Windows9xProbeTest, MissingControllerOrDriveEightGivesZero) {
    // Drive 2 is marked present, but the byte of its controller, shared with drive 3, is zero.
    hw.devices.AddAnswer(kIdeVxd, p::kIdeVxdGetIdentify, 1,
                         IdeVxdArea(2, IdentifyBlock("S2", "M", "R"), false, true));
    EXPECT_EQ(0, ProbeIdeVxd(2, &info, hw.Services()));
    // The area has places for drives 0 to 7 only. Numbers outside them give zero, yet the priority
    // is raised and restored for them too, which makes six calls for three probes.
    EXPECT_EQ(0, ProbeIdeVxd(8, &info, hw.Services()));
    EXPECT_EQ(0, ProbeIdeVxd(-1, &info, hw.Services()));
    EXPECT_EQ((std::vector<uint32_t>{0x100, 0x20, 0x100, 0x20, 0x100, 0x20}),
              hw.system.Priorities());
}

TEST_F(Windows9xProbeTest, PriorityThatCannotBeRaisedEndsEachAttemptAtOnce) {
    hw.system.FailPriority();
    hw.devices.AddAnswer(kIdeVxd, p::kIdeVxdGetIdentify, 1,
                         IdeVxdArea(0, IdentifyBlock("S0", "M", "R"), true, true));
    EXPECT_EQ(0, Query(0));
    EXPECT_TRUE(hw.devices.Opens().empty());
    // The fake records a call before it fails it, so the ten raises are listed. No 0x20 follows,
    // since a priority that was not raised is not set back.
    EXPECT_EQ(std::vector<uint32_t>(10, 0x100), hw.system.Priorities());  // never set back
}

TEST_F(Windows9xProbeTest, DriverThatDoesNotOpenStillRestoresNormalPriority) {
    // The driver was never added to the devices, so its open fails after the priority has been
    // raised.
    EXPECT_EQ(0, ProbeIdeVxd(0, &info, hw.Services()));
    EXPECT_EQ((std::vector<uint32_t>{0x100, 0x20}), hw.system.Priorities());
}

TEST_F(DiskProbeTest, FailedVersionQueryTakesTheWindows9xPath) {
    hw.system.FailVersion();
    // These answers would give a serial on the Windows NT path, so a result of 0 shows that the
    // path was not taken.
    SmartIdentifyAnswers(IdentifyBlock("NT", "M", "R"));
    EXPECT_EQ(0, Query());
    for (const FakeDevices::OpenCall& open : hw.devices.Opens())
        EXPECT_EQ(kIdeVxd, open.name);
}

}  // namespace
}  // namespace velmora
