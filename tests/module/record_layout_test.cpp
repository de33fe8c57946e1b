// The caller's two records, byte by byte: every field written through the structure (from
// C++ and from C) lands at its documented offset, little-endian, and nowhere else.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record_layout_c.h"
#include "velmora/velmora.h"

namespace {

#include "record_probes.inc"

// One probe: the bytes expected from offset on, in memory order. The field name serves only the
// failure messages.
struct ExpectedBytes {
    const char* field;
    size_t offset;
    std::vector<uint8_t> bytes;
};

// The documented offsets, written out as numbers rather than taken from the header.
const std::vector<ExpectedBytes>& JyHostTableLayout() {
    // For arrays of texts, element [1][0] fixes the row size and the last character fixes the
    // extent. Names start at 12 with 50 bytes each, so [1][0] is at 62 and [149][49] at 12 + 149 *
    // 50 + 49 = 7511. Numbers are listed low byte first: 04 03 02 01 is 0x01020304.
    static const std::vector<ExpectedBytes> kLayout = {
        {"nHostCount", 0, {0xFE, 0xFF}},
        {"reserved[0]", 2, {0x11}},
        {"reserved[9]", 11, {0x12}},
        {"szHostName[1][0]", 62, {0x21}},
        {"szHostName[149][49]", 7511, {0x22}},
        {"szHostAddress[1][0]", 7562, {0x23}},
        {"szHostAddress[149][49]", 15011, {0x24}},
        {"wHostPort[0]", 15012, {0xEF, 0xBE}},
        {"wHostPort[149]", 15310, {0x34, 0x12}},
        {"dwHostWeight[0]", 15312, {0x04, 0x03, 0x02, 0x01}},
        {"dwHostWeight[149]", 15908, {0xD4, 0xC3, 0xB2, 0xA1}},
        {"szHostAreas[1][0]", 15962, {0x25}},
        {"szHostAreas[149][49]", 23411, {0x26}},
        {"nHostType[0]", 23412, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"nHostType[149]", 24008, {0x03, 0x02, 0x01, 0x7F}},
        {"szHostYybids[1][0]", 24112, {0x27}},
        {"szHostYybids[149][99]", 39011, {0x28}},
    };
    return kLayout;
}

const std::vector<ExpectedBytes>& WtDefInfoLayout() {
    // This record has no padding: nBranchCount sits at the odd offset 3689 and the four-byte
    // dwBranchHostType at 25291. With default alignment the compiler would move both and
    // everything behind them. The flags of types 0 to 7 hold 0x40 plus the type number, so two
    // swapped flags are noticed even though they have the same size.
    static const std::vector<ExpectedBytes> kLayout = {
        {"nAccountTypeCount", 0, {0x02, 0x01}},
        {"nAccountType[0]", 2, {0x04, 0x03}},
        {"nAccountType[99]", 200, {0xFD, 0xFF}},
        {"szAccountPrompt[1][0]", 234, {0x31}},
        {"szAccountPrompt[99][31]", 3401, {0x32}},
        // flags in the order of types 0, 1, 2, 5, 3, 4, 6
        {"bHasSecurityType0", 3402, {0x40}},
        {"bHasSecurityType1", 3403, {0x41}},
        {"bHasSecurityType2", 3404, {0x42}},
        {"bHasSecurityType5", 3405, {0x45}},
        {"bHasSecurityType3", 3406, {0x43}},
        {"bHasSecurityType4", 3407, {0x44}},
        {"bHasSecurityType6", 3408, {0x46}},
        {"szSecurityPrompt[1][0]", 3449, {0x33}},
        {"szSecurityPrompt[6][39]", 3688, {0x34}},
        {"nBranchCount", 3689, {0x06, 0x05}},
        {"szBranchId[1][0]", 3697, {0x35}},
        {"szBranchId[299][5]", 5490, {0x36}},
        {"szBranchName[1][0]", 5526, {0x37}},
        {"szBranchName[299][34]", 15990, {0x38}},
        {"cBranchNoPrefix[0]", 15991, {0x39}},
        {"cBranchNoPrefix[299]", 16290, {0x3A}},
        {"szBranchPrefix[1][0]", 16321, {0x3B}},
        {"szBranchPrefix[299][29]", 25290, {0x3C}},
        {"dwBranchHostType[0]", 25291, {0x0D, 0x0C, 0x0B, 0x0A}},
        {"dwBranchHostType[299]", 26487, {0x01, 0x00, 0xFE, 0xFF}},
        {"cSwapCombo", 26491, {0x51}},
        {"cColorYzm", 26492, {0x52}},
        {"dwZJZHMaxLen", 26493, {0x44, 0x33, 0x22, 0x11}},
        {"cMustDigitPwd", 26497, {0x53}},
        {"dwMustAccountLen", 26498, {0x88, 0x77, 0x66, 0x55}},
        {"dwMaxAccountLen", 26502, {0xCC, 0xBB, 0xAA, 0x99}},
        {"cAqfsCombo", 26506, {0x54}},
        {"szAuthPassInfo[0]", 26507, {0x3D}},
        {"szAuthPassInfo[199]", 26706, {0x3E}},
        {"bHasSecurityType7", 26707, {0x47}},
        {"szSecurityPrompt7[0]", 26708, {0x60}},
        {"szSecurityPrompt7[39]", 26747, {0x61}},
        {"cAccountHostType[0]", 26748, {0x62}},
        {"cAccountHostType[99]", 26847, {0x63}},
        {"reserved[0]", 26848, {0x64}},
        {"reserved[84]", 26932, {0x65}},
        {"bHasSecurityType100", 26933, {0x48}},
        {"szSecurityPrompt100[0]", 26934, {0x66}},
        {"szSecurityPrompt100[39]", 26973, {0x67}},
        {"bHasSecurityType104", 26974, {0x49}},
        {"szSecurityPrompt104[0]", 26975, {0x68}},
        {"szSecurityPrompt104[39]", 27014, {0x69}},
        {"cVipXMB", 27015, {0x55}},
        {"cMustTXMM", 27016, {0x56}},
        {"cHasCXMode", 27017, {0x57}},
    };
    return kLayout;
}

// Compares a probed record with the expected bytes; every byte not named must stay zero.
void ExpectLayout(const unsigned char* record, size_t size,
                  const std::vector<ExpectedBytes>& layout) {
    // Marks the offsets that the table accounts for, so the second loop can tell a stray write
    // from an expected one.
    std::vector<bool> named(size, false);
    for (const ExpectedBytes& e : layout) {
        // Stops before a wrong table entry could read past the record. It leaves only this helper,
        // not the calling test.
        ASSERT_LE(e.offset + e.bytes.size(), size) << e.field;
        for (size_t i = 0; i < e.bytes.size(); ++i) {
            EXPECT_EQ(e.bytes[i], record[e.offset + i])
                << e.field << " byte " << i << " at offset " << e.offset + i;
            named[e.offset + i] = true;
        }
    }
    // Catches a field that is wider than documented or written at a second place. It relies on the
    // record having been zeroed before the probes were written.
    for (size_t i = 0; i < size; ++i)
        if (!named[i] && record[i] != 0)
            ADD_FAILURE() << "stray byte 0x" << std::hex << int(record[i]) << std::dec
                          << " at offset " << i;
}

// Gives a record whose bytes are all zero, padding included if there were some. Plain new leaves
// the members of such a C structure unset, so the memset is what makes the stray-byte check
// meaningful.
template <typename Record>
std::unique_ptr<Record> ZeroedRecord() {
    std::unique_ptr<Record> record(new Record);
    std::memset(record.get(), 0, sizeof(Record));
    return record;
}

// Viewing an object through unsigned char is allowed for any type, so the record can be read byte
// by byte. The pointer is valid only while the unique_ptr holds the record.
template <typename Record>
const unsigned char* Bytes(const std::unique_ptr<Record>& record) {
    return reinterpret_cast<const unsigned char*>(record.get());
}

// Each size is one more than the last probed offset, 39011 and 27017, so neither record has
// padding at its end. The C functions return sizeof as the C compiler sees it, since packing has
// to agree in both languages.
TEST(RecordLayoutTest, SizesInBothLanguages) {
    EXPECT_EQ(39012u, sizeof(JyHostTable));
    EXPECT_EQ(27018u, sizeof(WtDefInfo));
    EXPECT_EQ(39012u, CSizeOfJyHostTable());
    EXPECT_EQ(27018u, CSizeOfWtDefInfo());
}

TEST(RecordLayoutTest, JyHostTableFieldsAtTheirOffsets) {
    auto cpp = ZeroedRecord<JyHostTable>();
    // The same probe source is compiled here as C++ and in record_layout_c.c as C, so a difference
    // between the two runs comes from the layout and not from the values written.
    WriteJyHostTableProbes(cpp.get());
    {
        SCOPED_TRACE("written from C++");
        ExpectLayout(Bytes(cpp), sizeof(JyHostTable), JyHostTableLayout());
    }
    // A fresh record for the C run: in a reused one, bytes left by the C++ probes would hide a
    // field that C failed to write.
    auto c = ZeroedRecord<JyHostTable>();
    CWriteJyHostTableProbes(c.get());
    {
        SCOPED_TRACE("written from C");
        ExpectLayout(Bytes(c), sizeof(JyHostTable), JyHostTableLayout());
    }
}

// Follows the same two passes as the JyHostTable test. It matters more here, because unaligned
// fields depend on both compilers applying the same packing.
TEST(RecordLayoutTest, WtDefInfoFieldsAtTheirOffsets) {
    auto cpp = ZeroedRecord<WtDefInfo>();
    WriteWtDefInfoProbes(cpp.get());
    {
        SCOPED_TRACE("written from C++");
        ExpectLayout(Bytes(cpp), sizeof(WtDefInfo), WtDefInfoLayout());
    }
    auto c = ZeroedRecord<WtDefInfo>();
    CWriteWtDefInfoProbes(c.get());
    {
        SCOPED_TRACE("written from C");
        ExpectLayout(Bytes(c), sizeof(WtDefInfo), WtDefInfoLayout());
    }
}

}  // namespace
