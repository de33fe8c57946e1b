// RecordList: zero-filled records appended in order on blocks of ten, released all at once,
// and long lists that keep every record.
#include "brokercfg/record_list.h"

#include <gtest/gtest.h>

#include <cstring>

#include "brokercfg/records.h"

namespace velmora {
namespace {

TEST(RecordListTest, AppendsZeroFilledRecordsInOrderInBlocksOfTen) {
    RecordList<HostRecord> list;
    EXPECT_EQ(0, list.GetBlockCount());
    for (int i = 0; i < 11; ++i) {
        HostRecord* record = list.AppendZeroed();
        ASSERT_NE(nullptr, record);
        const HostRecord zero = {};
        EXPECT_EQ(0, std::memcmp(&zero, record, sizeof(zero))) << "record " << i;
        record->lHostType = i;
        // Records 0 to 9 share the first block; the eleventh, i = 10, opens the second.
        EXPECT_EQ(i < 10 ? 1 : 2, list.GetBlockCount()) << "after record " << i;
    }
    EXPECT_EQ(11, list.GetCount());
    int expected = 0;
    // GetNext returns the record at pos and moves pos on; pos becomes null after the last record,
    // which ends the loop.
    for (auto pos = list.GetHeadPosition(); pos != nullptr; ++expected)
        EXPECT_EQ(expected, list.GetNext(pos).lHostType);
    EXPECT_EQ(11, expected);
}

TEST(RecordListTest, RemoveAllReleasesEverythingAndTheListStartsAgain) {
    RecordList<BranchRecord> list;
    for (int i = 0; i < 25; ++i) {
        BranchRecord* record = list.AppendZeroed();
        ASSERT_NE(nullptr, record);
        // A later append may get the same memory again, so zero-filling has to happen at each
        // append and cannot rely on fresh memory.
        std::memset(record, 0x5A, sizeof(*record));  // dirty the nodes before they go back
    }
    EXPECT_EQ(3, list.GetBlockCount());
    list.RemoveAll();
    EXPECT_EQ(0, list.GetCount());
    EXPECT_EQ(0, list.GetBlockCount());
    EXPECT_EQ(nullptr, list.GetHeadPosition());

    BranchRecord* again = list.AppendZeroed();
    ASSERT_NE(nullptr, again);
    const BranchRecord zero = {};
    EXPECT_EQ(0, std::memcmp(&zero, again, sizeof(zero)));
    EXPECT_EQ(1, list.GetCount());
}

TEST(RecordListTest, LongListsKeepEveryRecord) {
    // A classification may hold very many records; the list has no limit of its own.
    RecordList<SecurityTypeRecord> list;
    const int kCount = 100000;
    for (int i = 0; i < kCount; ++i)
        list.AppendZeroed()->lSecurityType = i;
    EXPECT_EQ(kCount, list.GetCount());
    // 100000 is a multiple of ten, so the last block is exactly full and no extra one is opened.
    EXPECT_EQ(kCount / 10, list.GetBlockCount());
    int expected = 0;
    for (auto pos = list.GetHeadPosition(); pos != nullptr; ++expected)
        ASSERT_EQ(expected, list.GetNext(pos).lSecurityType);
    EXPECT_EQ(kCount, expected);
}

}  // namespace
}  // namespace velmora
