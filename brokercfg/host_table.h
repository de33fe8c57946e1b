// The trading host list: moving one host list of a classification between the configuration
// document and the caller's JyHostTable, in either direction.
#ifndef VELMORA_BROKERCFG_HOST_TABLE_H
#define VELMORA_BROKERCFG_HOST_TABLE_H

#include "brokercfg/record_list.h"
#include "brokercfg/records.h"
#include "platform/services.h"
#include "velmora/velmora.h"

namespace velmora {

class ClassificationBlock;

// The body of ProcessJYHostFromXML. bRead nonzero fills *pHostTable from the chosen list;
// zero replaces the list with the table's rows and saves the document. nSiteType 2 chooses
// "VipSite2", 1 "VipSite", anything else "Site". Null arguments do nothing, except that a
// reading call with a table still zeroes it. A writing call whose existing file does not
// load leaves the file as it was. Files are those of os.
void ExchangeHostTable(const char* pszQsTag, const char* pszFileName, int bRead, char nSiteType,
                       JyHostTable* pHostTable, int bUseXmb,
                       const platform::Services& os = platform::DefaultServices());

// The host list that nSiteType chooses.
RecordList<HostRecord>& ChooseHostList(ClassificationBlock& block, char nSiteType);

// Record to row i: texts cut to 48 bytes (99 for yybids), the weight zero-extended.
void CopyHostRecordToRow(const HostRecord& record, JyHostTable& table, int row);
// Row i to a zero-filled record: the same text limits, the low 16 bits of the weight,
// TradVer left 0.
void CopyRowToHostRecord(const JyHostTable& table, int row, HostRecord& record);

// Zeroes the whole table and copies the first 150 records of list into it, in order.
// Gives the number of rows filled, which is also stored in nHostCount.
int FillHostTable(const RecordList<HostRecord>& list, JyHostTable& table);

// What a write takes from a table: nHostCount rows, at most 150, none when it is negative.
int HostRowsToWrite(const JyHostTable& table);

// Replaces the records of list with the rows HostRowsToWrite gives. Gives the row count, or
// -1 when memory ran out (the list is then incomplete and must not be stored).
int LoadHostRows(const JyHostTable& table, RecordList<HostRecord>& list);

}  // namespace velmora

#endif
