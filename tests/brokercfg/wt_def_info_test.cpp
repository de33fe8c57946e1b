// Filling WtDefInfo from a classification: an all-zero record from an empty one, security
// types placed by their flags and prompts, the lists' limits, and each field's width and cut.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "brokercfg/classification_block.h"
#include "brokercfg/wt_def_info.h"
#include "testkit/records.h"

namespace velmora {
namespace {

// Owns the filled record on the heap and gives a byte view of it, so that tests can name offsets
// instead of members.
struct Filled {
    std::unique_ptr<WtDefInfo> info{new WtDefInfo};
    const unsigned char* Bytes() const {
        return reinterpret_cast<const unsigned char*>(info.get());
    }
    // Reads up to the first zero byte, so the text at offset must be terminated inside the record.
    std::string Text(size_t offset) const {
        return std::string(reinterpret_cast<const char*>(Bytes()) + offset);
    }
};

Filled Fill(const ClassificationBlock& block, int bUseXmb) {
    Filled out;
    std::memset(out.info.get(), 0xCC, sizeof(WtDefInfo));  // every byte must be set
    FillWtDefInfo(block, *out.info, bUseXmb);
    return out;
}

using testkit::ByValue;
using testkit::PutField;

// Appends without looking for an existing entry of the same type, which lets a test add type 2
// twice.
void AddSecurity(ClassificationBlock& block, int32_t type, const std::string& prompt) {
    SecurityTypeRecord* record = block.listSecurityMode.AppendZeroed();
    record->lSecurityType = type;
    PutField(record->szPrompt, sizeof(record->szPrompt), prompt);
}

TEST(WtDefInfoFillTest, EmptyBlockGivesAnAllZeroRecord) {
    ClassificationBlock block;
    // bUseXmb is set here to show that it adds nothing by itself when the option in the block is
    // zero.
    Filled out = Fill(block, 1);
    for (size_t i = 0; i < sizeof(WtDefInfo); ++i)
        ASSERT_EQ(0, out.Bytes()[i]) << "offset " << i;
}

TEST(WtDefInfoFillTest, SecurityTypesArePlacedByTheirFlagAndPromptOffsets) {
    // One security type with the byte that flags its presence and the start of its 40-byte prompt.
    // For types 0 to 6 the prompt starts at 3409 + 40 * type, for example 3609 for type 5, but the
    // flag of type 5 lies at 3405, ahead of those of 3 and 4. For types 7, 100 and 104 the prompt
    // directly follows the flag.
    struct Case {
        int32_t type;
        size_t flagOffset;
        size_t promptOffset;
    };
    // Flags in the order 0, 1, 2, 5, 3, 4, 6; prompts in the order 0 to 6.
    const Case kCases[] = {{0, 3402, 3409},    {1, 3403, 3449},   {2, 3404, 3489},
                           {3, 3406, 3529},    {4, 3407, 3569},   {5, 3405, 3609},
                           {6, 3408, 3649},    {7, 26707, 26708}, {100, 26933, 26934},
                           {104, 26974, 26975}};
    for (const Case& c : kCases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        ClassificationBlock block;
        AddSecurity(block, c.type, "P" + std::to_string(c.type));
        Filled out = Fill(block, 0);
        // The block holds a single type, so outside its flag and prompt the whole record must be
        // zero; a flag written to a wrong place shows up with its offset.
        for (size_t i = 0; i < sizeof(WtDefInfo); ++i) {
            const bool inPrompt = i >= c.promptOffset && i < c.promptOffset + 40;
            if (i == c.flagOffset) {
                EXPECT_EQ(1, out.Bytes()[i]);
            } else if (!inPrompt) {
                ASSERT_EQ(0, out.Bytes()[i]) << "offset " << i;
            }
        }
        EXPECT_EQ("P" + std::to_string(c.type), out.Text(c.promptOffset));
    }
}

TEST(WtDefInfoFillTest, OtherSecurityTypesAreSkippedAndALaterPromptOverwrites) {
    ClassificationBlock block;
    // Values next to the accepted ones 0 to 7, 100 and 104, to catch a range test where single
    // values are meant.
    for (int32_t type : {8, -1, 99, 101, 103, 105})
        AddSecurity(block, type, "skipped");
    AddSecurity(block, 2, "abcdef");
    AddSecurity(block, 2, "xy");
    AddSecurity(block, 7, std::string(50, 's'));
    Filled out = Fill(block, 0);
    EXPECT_EQ(1, out.info->bHasSecurityType2);
    EXPECT_STREQ("xy", out.info->szSecurityPrompt[2]);
    // The shorter second prompt must clear the rest of the field, not just end the text with one
    // zero.
    for (int i = 2; i < 40; ++i)
        EXPECT_EQ(0, out.info->szSecurityPrompt[2][i]) << "byte " << i;  // "cdef" padded away
    EXPECT_EQ(std::string(39, 's'), std::string(out.info->szSecurityPrompt7));
    int flags = 0;
    for (size_t i = 3402; i <= 3408; ++i)
        flags += out.Bytes()[i];
    // The sum covers the seven flags of types 0 to 6: type 2 adds 1 although it occurs twice, and
    // type 7 has its flag elsewhere.
    EXPECT_EQ(1, flags);
    EXPECT_EQ(0, out.info->bHasSecurityType100);
    EXPECT_EQ(0, out.info->bHasSecurityType104);
}

TEST(WtDefInfoFillTest, AccountTypesTakeLow16BitsAndTheDecimalHostTypeLow8Bits) {
    struct Case {
        int32_t type;
        const char* hostType;
        int16_t expectedType;
        uint8_t expectedHostType;
    };
    // Types keep their low 16 bits: 70000 - 65536 = 4464. Host types are decimal text cut to 8
    // bits: "300" gives 300 - 256 = 44 and "-1" gives 255. Leading blanks are skipped, parsing
    // stops at the first non-digit, and text without a leading number gives 0.
    const Case kCases[] = {{7, "12abc", 7, 12}, {70000, "300", 4464, 44}, {-1, "-1", -1, 255},
                           {8, "abc", 8, 0},    {9, "  42", 9, 42},       {10, "", 10, 0},
                           {11, "0x10", 11, 0}};
    ClassificationBlock block;
    for (const Case& c : kCases) {
        AccountTypeRecord* record = block.listLoginMode.AppendZeroed();
        record->lAccountType = c.type;
        PutField(record->szHostType, sizeof(record->szHostType), c.hostType);
        PutField(record->szPrompt, sizeof(record->szPrompt), std::string(40, 'p'));
    }
    Filled out = Fill(block, 0);
    ASSERT_EQ(7, ByValue(out.info->nAccountTypeCount));
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(std::string("HostType \"") + kCases[i].hostType + "\"");
        EXPECT_EQ(kCases[i].expectedType, ByValue(out.info->nAccountType[i]));
        EXPECT_EQ(kCases[i].expectedHostType, out.info->cAccountHostType[i]);
        EXPECT_EQ(std::string(31, 'p'), std::string(out.info->szAccountPrompt[i]));
    }
}

TEST(WtDefInfoFillTest, ListsAreCutTo100AccountTypesAnd300Branches) {
    ClassificationBlock block;
    for (int i = 0; i < 120; ++i)
        block.listLoginMode.AppendZeroed()->lAccountType = i;
    for (int i = 0; i < 350; ++i)
        block.listBranch.AppendZeroed()->wHostType = static_cast<uint16_t>(i);
    Filled out = Fill(block, 0);
    // The counts state how many entries were copied, not how long the lists are, so a reader can
    // use them as array bounds.
    EXPECT_EQ(100, ByValue(out.info->nAccountTypeCount));
    EXPECT_EQ(300, ByValue(out.info->nBranchCount));
    EXPECT_EQ(99, ByValue(out.info->nAccountType[99]));
    EXPECT_EQ(299u, ByValue(out.info->dwBranchHostType[299]));
    // These 85 bytes end at 26932, right before the flag of type 100, and must be cleared despite
    // the dirty start.
    for (size_t i = 26848; i < 26848 + 85; ++i)
        EXPECT_EQ(0, out.Bytes()[i]) << "reserved offset " << i;
}

TEST(WtDefInfoFillTest, BranchFieldsAreCutAndNarrowedOrWidened) {
    ClassificationBlock block;
    BranchRecord* record = block.listBranch.AppendZeroed();
    PutField(record->szId, sizeof(record->szId), "SH000");
    // The name straddles byte 34.
    PutField(record->szName, sizeof(record->szName), std::string(33, 'b') + "\xC9\xCF");
    PutField(record->szPrefix, sizeof(record->szPrefix), std::string(29, 'x'));
    // The target has no place for this text; it is set to show that it does not disturb the other
    // fields.
    PutField(record->szAutoFill, sizeof(record->szAutoFill), "not handed over");
    record->wNoPrefix = 0x1FF;
    record->wHostType = 65535;
    Filled out = Fill(block, 0);
    EXPECT_EQ(1, ByValue(out.info->nBranchCount));
    EXPECT_STREQ("SH000", out.info->szBranchId[0]);
    // 33 letters and the lead byte 0xC9 fill the 34 bytes, so the trail byte 0xCF is lost.
    EXPECT_EQ(std::string(33, 'b') + "\xC9", std::string(out.info->szBranchName[0]));
    EXPECT_EQ(std::string(29, 'x'), std::string(out.info->szBranchPrefix[0]));
    // 0x1FF keeps its low 8 bits, 0xFF, while the host type goes into 32 bits unsigned and stays
    // 65535.
    EXPECT_EQ(0xFF, out.info->cBranchNoPrefix[0]);
    EXPECT_EQ(65535u, ByValue(out.info->dwBranchHostType[0]));
}

TEST(WtDefInfoFillTest, LoginOptionsNarrowOrWidenAndVipXmbNeedsUseXmb) {
    ClassificationBlock block;
    LoginOptions& o = block.options;
    // Byte-wide targets keep the low 8 bits, so 257 becomes 1, 0x102 becomes 2 and 0x201 becomes
    // 1. The three length options go into 32-bit fields, where 300 and 65535 stay whole.
    o.wSwapCombo = 257;
    o.wColorYzm = 2;
    o.wZJZHMaxLen = 20;
    o.wMustDigitPwd = 65535;
    o.wMustAccountLen = 300;
    o.wMaxAccountLen = 65535;
    o.wAqfsCombo = 0x102;
    PutField(o.szAuthPassInfo, sizeof(o.szAuthPassInfo), std::string(199, 'A'));
    o.wVipXMB = 1;
    o.wMustTXMM = 1;
    o.wHasCXMode = 0x201;

    // 7 stands for a true value other than 1: the flag is tested for non-zero and its own value
    // must not reach cVipXMB.
    for (int useXmb : {0, 1, 7}) {
        SCOPED_TRACE("bUseXmb=" + std::to_string(useXmb));
        Filled out = Fill(block, useXmb);
        const WtDefInfo& w = *out.info;
        EXPECT_EQ(1, w.cSwapCombo);
        EXPECT_EQ(2, w.cColorYzm);
        EXPECT_EQ(20u, ByValue(w.dwZJZHMaxLen));
        EXPECT_EQ(0xFF, w.cMustDigitPwd);
        EXPECT_EQ(300u, ByValue(w.dwMustAccountLen));
        EXPECT_EQ(65535u, ByValue(w.dwMaxAccountLen));
        EXPECT_EQ(2, w.cAqfsCombo);
        EXPECT_EQ(std::string(199, 'A'), std::string(w.szAuthPassInfo));
        EXPECT_EQ(useXmb ? 1 : 0, w.cVipXMB);
        EXPECT_EQ(1, w.cMustTXMM);
        EXPECT_EQ(1, w.cHasCXMode);
    }
}

}  // namespace
}  // namespace velmora
