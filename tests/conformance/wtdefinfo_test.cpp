// GetWtDefInfoFromXML: every fill rule of the caller's record, checked over all its bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conformance_support.h"

namespace velmora {
namespace conformance {
namespace {

// Runs GetWtDefInfoFromXML on documents written to a scratch folder and compares the whole record
// it fills, byte by byte, with one built by hand. The caller's record starts as 0xCC and the
// expected one as zero, so a byte the call leaves untouched shows up as a difference. One document
// full of awkward values checks conversion and cutting, a generated one checks the row limits, and
// a last group checks calls that find nothing to read.
std::unique_ptr<WtDefInfo> FilledInfo(int byte) {
    std::unique_ptr<WtDefInfo> info(new WtDefInfo);
    std::memset(info.get(), byte, sizeof(WtDefInfo));
    return info;
}

const std::string kPrompt40 = Repeat('p', 40);
const std::string kPrompt45 = Repeat('s', 45);
const std::string kAuth250 = Repeat('x', 250);

std::string Fixture() {
    // clang-format off
    return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
           "<ProfileOfSystem><Classification>\r\n"
           "<ITEM QsTag=\"W\" ClassificationName=\"name\">\r\n"
           "<LoginMode>\r\n"
           "<ITEM AccountType=\"1\" Prompt=\"" + kPrompt40 + "\" HostType=\"12abc\"/>\r\n"
           "<ITEM AccountType=\"0x10\" Prompt=\"\xD6\xD0\" HostType=\"300\"/>\r\n"
           "<ITEM AccountType=\"70000\" HostType=\"-1\"/>\r\n"
           "<ITEM AccountType=\"-2\" HostType=\"abc\"/>\r\n"
           "<ITEM AccountType=\" 7\" HostType=\"  +5 \"/>\r\n"
           "</LoginMode>\r\n"
           "<SecurityMode>\r\n"
           "<ITEM SecurityType=\"3\" Prompt=\"three\"/>\r\n"
           "<ITEM SecurityType=\"5\" Prompt=\"five\"/>\r\n"
           "<ITEM SecurityType=\"2\" Prompt=\"abcdef\"/>\r\n"
           "<ITEM SecurityType=\"2\" Prompt=\"xy\"/>\r\n"
           "<ITEM SecurityType=\"8\" Prompt=\"eight\"/>\r\n"
           "<ITEM SecurityType=\"100\" Prompt=\"" + kPrompt45 + "\"/>\r\n"
           "<ITEM SecurityType=\"104\" Prompt=\"hk\"/>\r\n"
           "<ITEM SecurityType=\"7\" Prompt=\"seven\"/>\r\n"
           "<ITEM SecurityType=\"6\"/>\r\n"
           "<ITEM SecurityType=\"0x1\" Prompt=\"zero\"/>\r\n"
           "<ITEM SecurityType=\"-1\" Prompt=\"neg\"/>\r\n"
           "<ITEM SecurityType=\"65537\" Prompt=\"wide\"/>\r\n"
           "</SecurityMode>\r\n"
           "<Branch>\r\n"
           "<ITEM ID=\"SH0001\" AutoFill=\"af\" Name=\"" + Repeat('b', 40) + "\" NoPrefix=\"0x1FF\" "
           "HostType=\"-1\" Prefix=\"" + Repeat('f', 40) + "\"/>\r\n"
           "<ITEM ID=\"SZ\" Name=\"\xD6\xD0\xCE\xC4\" NoPrefix=\"1\" HostType=\"0x10\" Prefix=\"9\"/>\r\n"
           "</Branch>\r\n"
           "<Misc><Option SwapCombo=\"257\" ColorYzm=\"YES\" ZJZHMaxLen=\"0x14\" "
           "MustDigitPwd=\"-1\" MustAccountLen=\"70000\" MaxAccountLen=\"-1\" AqfsCombo=\"3\" "
           "AuthPassInfo=\"" + kAuth250 + "\" VipXMB=\"1\" MustTXMM=\"1\" HasCXMode=\"2\"/></Misc>\r\n"
           "<Site><ITEM Name=\"host\"/></Site>\r\n"
           "</ITEM>\r\n"
           "</Classification></ProfileOfSystem>\r\n";
    // clang-format on
}

// The record the fixture gives; cVipXMB only when bUseXmb was nonzero.
std::unique_ptr<WtDefInfo> ExpectedInfo(bool vipXmb) {
    // Bytes not assigned below stay zero and are compared too, such as the account rows from 5 on
    // and the flags of types 1 and 4.
    auto info = FilledInfo(0);
    info->nAccountTypeCount = 5;
    // Account types are read as decimal and kept in 16 bits: "70000" gives 70000 - 65536 = 4464, "
    // 7" skips its blank, and "0x10" stops at the x and gives 0.
    const int16_t types[] = {1, 0, 4464, -2, 7};
    // Host types of accounts are read as decimal too but kept in 8 bits: "300" gives 300 - 256 =
    // 44 and "-1" gives 255. "12abc" keeps its leading 12, and "abc" gives 0.
    const uint8_t hostTypes[] = {12, 44, 255, 0, 5};
    for (int i = 0; i < 5; ++i) {
        info->nAccountType[i] = types[i];
        info->cAccountHostType[i] = hostTypes[i];
    }
    // The prompt's 40 characters are cut to 31, which leaves the last of the 32 bytes for the
    // terminating zero. The longer texts below are cut the same way, to one less than the field
    // size.
    PutField(info->szAccountPrompt[0], 32, Repeat('p', 31));
    PutField(info->szAccountPrompt[1], 32, "\xD6\xD0");

    // The items "8", "-1" and "65537" set nothing. Cut to 16 bits, 65537 would become 1 and set
    // the flag of type 1, which has to stay 0.
    info->bHasSecurityType0 = 1;  // "0x1" reads as 0 by the 32-bit rule
    PutField(info->szSecurityPrompt[0], 40, "zero");
    info->bHasSecurityType2 = 1;
    // Type 2 occurs twice and the later item wins. No byte of the longer "abcdef" may remain
    // behind "xy".
    PutField(info->szSecurityPrompt[2], 40, "xy");
    info->bHasSecurityType3 = 1;
    PutField(info->szSecurityPrompt[3], 40, "three");
    info->bHasSecurityType5 = 1;
    PutField(info->szSecurityPrompt[5], 40, "five");
    // An item without a Prompt still sets its flag; its prompt stays zero.
    info->bHasSecurityType6 = 1;
    info->bHasSecurityType7 = 1;
    PutField(info->szSecurityPrompt7, 40, "seven");
    info->bHasSecurityType100 = 1;
    PutField(info->szSecurityPrompt100, 40, Repeat('s', 39));
    info->bHasSecurityType104 = 1;
    PutField(info->szSecurityPrompt104, 40, "hk");

    info->nBranchCount = 2;
    PutField(info->szBranchId[0], 6, "SH000");
    PutField(info->szBranchName[0], 35, Repeat('b', 34));
    // Here the hexadecimal form is understood, unlike in the account items: "0x1FF" is 511, and
    // its low 8 bits are 0xFF.
    info->cBranchNoPrefix[0] = 0xFF;
    PutField(info->szBranchPrefix[0], 30, Repeat('f', 29));
    // The value is cut to 16 bits although the field is wider, so "-1" gives 65535 and not
    // 0xFFFFFFFF.
    info->dwBranchHostType[0] = 65535;
    PutField(info->szBranchId[1], 6, "SZ");
    PutField(info->szBranchName[1], 35, "\xD6\xD0\xCE\xC4");
    info->cBranchNoPrefix[1] = 1;
    PutField(info->szBranchPrefix[1], 30, "9");
    info->dwBranchHostType[1] = 16;

    // "257" kept in 8 bits is 257 - 256 = 1; "YES" on the next line is no number and gives 0.
    info->cSwapCombo = 1;
    info->cColorYzm = 0;
    info->dwZJZHMaxLen = 20;
    info->cMustDigitPwd = 0xFF;
    info->dwMustAccountLen = 4464;
    info->dwMaxAccountLen = 65535;
    info->cAqfsCombo = 3;
    PutField(info->szAuthPassInfo, 200, Repeat('x', 199));
    info->cVipXMB = vipXmb ? 1 : 0;
    info->cMustTXMM = 1;
    info->cHasCXMode = 2;
    return info;
}

// Where the first differing byte lies, for a readable failure.
::testing::AssertionResult SameRecord(const WtDefInfo& expected, const WtDefInfo& actual) {
    // Raw bytes also cover rows past the counts and whatever lies behind a text's end, which a
    // comparison field by field could miss.
    const unsigned char* a = reinterpret_cast<const unsigned char*>(&expected);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&actual);
    for (size_t i = 0; i < sizeof(WtDefInfo); ++i)
        if (a[i] != b[i])
            return ::testing::AssertionFailure()
                   << "offset " << i << ": expected " << int(a[i]) << ", got " << int(b[i]);
    return ::testing::AssertionSuccess();
}

TEST(WtDefInfo, EveryFieldFollowsItsFillRule) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    // "cfg.dat" is read as plain text whatever bUseXmb says; "cfg.xml" has an encrypted twin.
    ASSERT_TRUE(WriteFileBytes(folder.Path("cfg.dat"), Fixture()));
    ASSERT_TRUE(WriteFileBytes(folder.Path("cfg.xml"), Fixture()));
    // Both forms hold the same text, so the expected record differs between the cases in cVipXMB
    // alone.
    ASSERT_TRUE(WriteFileBytes(folder.Path("cfg.xmb"), MakeXmbFile(Fixture())));
    struct Case {
        const char* name;
        int useXmb;
        bool vipXmb;
    } const cases[] = {
        {"cfg.dat", 0, false}, {"cfg.dat", 1, true}, {"cfg.dat", -5, true},
        {"cfg.xml", 0, false}, {"cfg.xml", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " bUseXmb " << c.useXmb);
        auto info = FilledInfo(0xCC);
        // The tag is passed as "w" while the document has QsTag="W", so the lookup has to ignore
        // case.
        GetWtDefInfoFromXML("w", folder.Path(c.name).c_str(), info.get(), c.useXmb);
        EXPECT_TRUE(SameRecord(*ExpectedInfo(c.vipXmb), *info));
        // The flags by their offsets: types 0, 1, 2, 5, 3, 4, 6, then 7, 100 and 104.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(info.get());
        const unsigned char flags[] = {1, 0, 1, 1, 1, 0, 1};
        EXPECT_EQ(0, std::memcmp(flags, bytes + 3402, sizeof(flags)));
        // The prompts start at 3409, right behind the seven flags at 3402, and are indexed by type
        // number, not by flag order: type 3 lies at 3409 + 3 * 40 = 3529 and type 5 at 3609.
        EXPECT_STREQ("three", reinterpret_cast<const char*>(bytes + 3409 + 3 * 40));
        EXPECT_STREQ("five", reinterpret_cast<const char*>(bytes + 3409 + 5 * 40));
        EXPECT_EQ(1, bytes[26707]);
        EXPECT_EQ(1, bytes[26933]);
        EXPECT_EQ(1, bytes[26974]);
    }
    EXPECT_EQ(Fixture(), ReadFileBytes(folder.Path("cfg.xml")));
}

TEST(WtDefInfo, ListsAreCutToTheRecordsRows) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    std::string text = "<ProfileOfSystem><Classification><ITEM QsTag=\"C\"><LoginMode>";
    // Both lists run over: 120 accounts for 100 rows and, below, 350 branches for 300. The numbers
    // mark the rows, so a shifted or skipped one changes the bytes.
    for (int i = 0; i < 120; ++i)
        text += "<ITEM AccountType=\"" + std::to_string(i) + "\" HostType=\"" + std::to_string(i) +
                "\"/>";
    text += "</LoginMode><Branch>";
    for (int i = 0; i < 350; ++i)
        text += "<ITEM ID=\"" + std::to_string(i) + "\" HostType=\"" + std::to_string(i) + "\"/>";
    text += "</Branch></ITEM></Classification></ProfileOfSystem>";
    ASSERT_TRUE(WriteFileBytes(folder.Path("cut.xml"), text));

    auto expected = FilledInfo(0);
    // The count gives the rows stored, not the items found; the last 20 items are dropped.
    expected->nAccountTypeCount = 100;
    for (int i = 0; i < 100; ++i) {
        expected->nAccountType[i] = static_cast<int16_t>(i);
        expected->cAccountHostType[i] = static_cast<uint8_t>(i);
    }
    expected->nBranchCount = 300;
    for (int i = 0; i < 300; ++i) {
        PutField(expected->szBranchId[i], 6, std::to_string(i));
        expected->dwBranchHostType[i] = static_cast<uint32_t>(i);
    }
    auto info = FilledInfo(0xCC);
    GetWtDefInfoFromXML("C", folder.Path("cut.xml").c_str(), info.get(), 0);
    EXPECT_TRUE(SameRecord(*expected, *info));
}

TEST(WtDefInfo, NothingToReadLeavesTheRecordZero) {
    ScratchFolder folder;
    ASSERT_TRUE(folder.Ok());
    // No "cfg.xmb" is written. The plain file does contain "W", so a zero record in the second
    // case shows that the call did not fall back to it.
    ASSERT_TRUE(WriteFileBytes(folder.Path("cfg.xml"), Fixture()));
    ASSERT_TRUE(WriteFileBytes(folder.Path("bare.xml"),
                               "<ProfileOfSystem><Classification><ITEM QsTag=\"B\"/>"
                               "</Classification></ProfileOfSystem>"));
    struct Case {
        const char* tag;
        const char* name;
        int useXmb;
    } const cases[] = {
        {"nope", "cfg.xml", 0},  // no such classification
        {"W", "cfg.xml", 1},     // bUseXmb takes the missing twin
        {"W", "missing.xml", 0},
        {"B", "bare.xml", 0},  // a classification without sections or options
    };
    const auto zero = FilledInfo(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.tag);
        // Starting from 0xCC, zeros show that the call clears the record even when it has nothing
        // to fill in.
        auto info = FilledInfo(0xCC);
        GetWtDefInfoFromXML(c.tag, folder.Path(c.name).c_str(), info.get(), c.useXmb);
        EXPECT_TRUE(SameRecord(*zero, *info));
    }
    // A reading call must not create the file it failed to find.
    EXPECT_FALSE(FileExists(folder.Path("cfg.xmb")));
    EXPECT_FALSE(FileExists(folder.Path("missing.xml")));
}

}  // namespace
}  // namespace conformance
}  // namespace velmora
