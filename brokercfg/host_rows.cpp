// Copy rules between HostRecord and the rows of the caller's JyHostTable.
#include <cstring>

#include "brokercfg/classification_block.h"
#include "brokercfg/field_copy.h"
#include "brokercfg/host_table.h"

namespace velmora {

namespace {
// Text limits of the table columns, in bytes (the column is one or two bytes wider).
constexpr int kHostTextBytes = 48;
constexpr int kHostYybidsBytes = 99;
}  // namespace

// Values other than 1 and 2 select the "Site" list. The reference points into block and must not
// outlive it.
RecordList<HostRecord>& ChooseHostList(ClassificationBlock& block, char nSiteType) {
    if (nSiteType == 2)
        return block.listVipSite2;
    if (nSiteType == 1)
        return block.listVipSite;
    return block.listSite;
}

// The row is not checked here; the caller must keep it from 0 to VELMORA_MAX_HOSTS - 1.
void CopyHostRecordToRow(const HostRecord& record, JyHostTable& table, int row) {
    CopyFieldText(table.szHostName[row], record.szName, kHostTextBytes);
    CopyFieldText(table.szHostAddress[row], record.szAddress, kHostTextBytes);
    table.wHostPort[row] = record.wPort;
    table.dwHostWeight[row] = record.wWeight;
    CopyFieldText(table.szHostAreas[row], record.szAreas, kHostTextBytes);
    table.nHostType[row] = record.lHostType;
    CopyFieldText(table.szHostYybids[row], record.szYybids, kHostYybidsBytes);
}

void CopyRowToHostRecord(const JyHostTable& table, int row, HostRecord& record) {
    CopyFieldText(record.szName, table.szHostName[row], kHostTextBytes);
    CopyFieldText(record.szAddress, table.szHostAddress[row], kHostTextBytes);
    record.wPort = table.wHostPort[row];
    // Keeps the low 16 bits of the wider table column, so a weight of 65537 becomes 1.
    record.wWeight = static_cast<uint16_t>(table.dwHostWeight[row] & 0xFFFFu);
    CopyFieldText(record.szAreas, table.szHostAreas[row], kHostTextBytes);
    record.lHostType = table.nHostType[row];
    CopyFieldText(record.szYybids, table.szHostYybids[row], kHostYybidsBytes);
}

// Records past VELMORA_MAX_HOSTS are left out, and the result counts only the rows filled. GetNext
// moves pos on, while the loop header counts the row.
int FillHostTable(const RecordList<HostRecord>& list, JyHostTable& table) {
    std::memset(&table, 0, sizeof(table));
    int rows = 0;
    for (auto pos = list.GetHeadPosition(); pos != nullptr && rows < VELMORA_MAX_HOSTS; ++rows)
        CopyHostRecordToRow(list.GetNext(pos), table, rows);
    table.nHostCount = static_cast<int16_t>(rows);
    return rows;
}

// A negative count is treated as an empty table, and a count that is too large is capped, so the
// caller's number never leads outside the columns.
int HostRowsToWrite(const JyHostTable& table) {
    const int count = table.nHostCount;
    if (count <= 0)
        return 0;
    return count < VELMORA_MAX_HOSTS ? count : VELMORA_MAX_HOSTS;
}

// Empties the list first, so a table without rows clears it. A result of -1 means that memory ran
// out and the list holds only part of the rows.
int LoadHostRows(const JyHostTable& table, RecordList<HostRecord>& list) {
    list.RemoveAll();
    const int rows = HostRowsToWrite(table);
    for (int i = 0; i < rows; ++i) {
        HostRecord* record = list.AppendZeroed();
        if (record == nullptr)
            return -1;
        CopyRowToHostRecord(table, i, *record);
    }
    return rows;
}

}  // namespace velmora
