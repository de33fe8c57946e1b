// The copy rules between host records and the caller's JyHostTable: texts cut to their
// fields, the weight's width both ways, at most 150 rows, and the list a site type chooses.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "brokercfg/classification_block.h"
#include "brokercfg/host_table.h"
#include "testkit/records.h"

namespace velmora {
namespace {

using testkit::NewHostTable;
using testkit::PutField;

TEST(HostRowsTest, RecordToRowCutsTextsAndWidensTheWeight) {
    HostRecord record = {};
    const std::string name60(60, 'N');
    PutField(record.szName, sizeof(record.szName), name60);
    PutField(record.szAddress, sizeof(record.szAddress), "10.0.0.1");
    // 47 ASCII bytes, then a GBK character whose two bytes straddle the 48-byte limit.
    PutField(record.szAreas, sizeof(record.szAreas), std::string(47, 'a') + "\xD6\xD0");
    // 99 characters have to arrive whole, while the 60-character name and the 49-byte areas text
    // are both cut to 48 bytes.
    PutField(record.szYybids, sizeof(record.szYybids), std::string(99, 'y'));
    record.wPort = 7709;
    record.wWeight = 65535;
    record.lHostType = -3;
    record.bTradVer = 1;

    auto table = NewHostTable();
    std::memset(table->szHostName[1], 'X', sizeof(table->szHostName[1]));  // a dirty target row
    CopyHostRecordToRow(record, *table, 1);
    EXPECT_EQ(std::string(48, 'N'), std::string(table->szHostName[1]));
    // The row was filled with X, so a zero here can only come from the copy, which must end the
    // text itself.
    EXPECT_EQ(0, table->szHostName[1][48]);
    EXPECT_STREQ("10.0.0.1", table->szHostAddress[1]);
    // The cut counts bytes, not characters: 47 letters and the lead byte 0xD6 make 48, and the
    // trail byte 0xD0 is dropped. A row may therefore end in half a character.
    EXPECT_EQ(std::string(47, 'a') + "\xD6", std::string(table->szHostAreas[1]));
    EXPECT_EQ(std::string(99, 'y'), std::string(table->szHostYybids[1]));
    EXPECT_EQ(7709, table->wHostPort[1]);
    EXPECT_EQ(65535u, table->dwHostWeight[1]);
    EXPECT_EQ(-3, table->nHostType[1]);
    EXPECT_EQ(0, table->szHostName[0][0]);  // other rows untouched
}

TEST(HostRowsTest, RowToRecordTakesLow16BitsOfTheWeightAndLeavesTradVerZero) {
    auto table = NewHostTable();
    // A caller's row need not be terminated within its column.
    std::memset(table->szHostName[0], 'n', sizeof(table->szHostName[0]));
    std::memset(table->szHostYybids[0], 'y', sizeof(table->szHostYybids[0]));
    PutField(table->szHostAddress[0], 50, "host.example");
    table->wHostPort[0] = 80;
    table->dwHostWeight[0] = 70000;
    table->nHostType[0] = 2147483647;

    HostRecord record = {};
    CopyRowToHostRecord(*table, 0, record);
    EXPECT_EQ(std::string(48, 'n'), std::string(record.szName));
    EXPECT_EQ(std::string(99, 'y'), std::string(record.szYybids));
    EXPECT_STREQ("host.example", record.szAddress);
    EXPECT_STREQ("", record.szAreas);
    EXPECT_EQ(80, record.wPort);
    // 70000 - 65536 = 4464, the low 16 bits; a larger weight is not clamped to 65535.
    EXPECT_EQ(4464, record.wWeight);
    EXPECT_EQ(2147483647, record.lHostType);
    EXPECT_EQ(0, record.bTradVer);
}

TEST(HostRowsTest, FillTakesTheFirst150RecordsAndZeroesTheRest) {
    RecordList<HostRecord> list;
    for (int i = 0; i < 200; ++i)
        list.AppendZeroed()->lHostType = i;
    auto table = NewHostTable();
    // The fill pattern makes each byte that the call fails to write visible, including the
    // reserved ones checked below.
    std::memset(table.get(), 0xEE, sizeof(JyHostTable));
    EXPECT_EQ(150, FillHostTable(list, *table));
    EXPECT_EQ(150, table->nHostCount);
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ(i, table->nHostType[i]);
    for (unsigned char b : table->reserved)
        EXPECT_EQ(0, b);

    RecordList<HostRecord> empty;
    EXPECT_EQ(0, FillHostTable(empty, *table));
    const auto zero = NewHostTable();
    // The 150 rows of the previous fill must be gone, so the table has to equal a new one byte for
    // byte, count included.
    EXPECT_EQ(0, std::memcmp(zero.get(), table.get(), sizeof(JyHostTable)));
}

// Filling a table that held other bytes gives exactly a zeroed table with the rows copied in:
// every byte the rows do not write (past a text's 49 bytes, the rows after the last) is zero.
TEST(HostRowsTest, FillGivesTheBytesOfAZeroedTableWithTheRowsCopiedIn) {
    for (const int count : {0, 1, 2, 149, 150, 151}) {
        SCOPED_TRACE(count);
        RecordList<HostRecord> list;
        for (int i = 0; i < count; ++i) {
            HostRecord* record = list.AppendZeroed();
            std::memset(record, 'a' + i % 26, sizeof(*record));  // texts without terminators
            record->szName[i % 63] = '\0';
            record->wPort = static_cast<uint16_t>(i + 1);
            record->wWeight = 0xFFFF;
            record->lHostType = -i;
        }
        auto expected = NewHostTable();
        int row = 0;
        for (auto pos = list.GetHeadPosition(); pos != nullptr && row < 150; ++row)
            CopyHostRecordToRow(list.GetNext(pos), *expected, row);
        expected->nHostCount = static_cast<int16_t>(row);

        auto table = NewHostTable();
        std::memset(table.get(), 0xEE, sizeof(JyHostTable));
        EXPECT_EQ(row, FillHostTable(list, *table));
        EXPECT_EQ(0, std::memcmp(expected.get(), table.get(), sizeof(JyHostTable)));
    }
}

TEST(HostRowsTest, WriteTakesAtMost150RowsAndNoneForANegativeCount) {
    struct Case {
        int16_t count;
        int rows;
    };
    const Case kCases[] = {{-1, 0},    {-32768, 0}, {0, 0},      {2, 2},
                           {150, 150}, {151, 150},  {32767, 150}};
    auto table = NewHostTable();
    // Each row carries its own index in the host type, so the loop at the end proves order as well
    // as number.
    for (int i = 0; i < 150; ++i)
        table->nHostType[i] = 1000 + i;
    for (const Case& c : kCases) {
        SCOPED_TRACE("nHostCount=" + std::to_string(c.count));
        table->nHostCount = c.count;
        EXPECT_EQ(c.rows, HostRowsToWrite(*table));
        RecordList<HostRecord> list;
        list.AppendZeroed();  // replaced, not kept
        EXPECT_EQ(c.rows, LoadHostRows(*table, list));
        ASSERT_EQ(c.rows, list.GetCount());
        int i = 0;
        for (auto pos = list.GetHeadPosition(); pos != nullptr; ++i)
            ASSERT_EQ(1000 + i, list.GetNext(pos).lHostType);
    }
}

TEST(HostRowsTest, SiteTypeChoosesTheList) {
    ClassificationBlock block;
    struct Case {
        char siteType;
        RecordList<HostRecord>* list;
    };
    // 0x82 is -126 or 130 depending on whether char is signed; neither is 1 or 2, so both give
    // listSite.
    const Case kCases[] = {{0, &block.listSite},     {1, &block.listVipSite},
                           {2, &block.listVipSite2}, {3, &block.listSite},
                           {-1, &block.listSite},    {static_cast<char>(0x82), &block.listSite}};
    for (const Case& c : kCases) {
        SCOPED_TRACE("nSiteType=" + std::to_string(static_cast<int>(c.siteType)));
        // Addresses are compared because the result must be the block's own list, not an equal
        // copy.
        EXPECT_EQ(c.list, &ChooseHostList(block, c.siteType));
    }
}

}  // namespace
}  // namespace velmora
