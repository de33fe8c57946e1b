// The trading host list: the copy rules between a classification's host records and the
// caller's JyHostTable, and moving one host list between the configuration document and
// that table in either direction (the body of ProcessJYHostFromXML).
#ifndef VELMORA_BROKERCFG_HOST_TABLE_H
#define VELMORA_BROKERCFG_HOST_TABLE_H

#include "brokercfg/owned_text.h"
#include "brokercfg/record_list.h"
#include "brokercfg/records.h"
#include "litexml/xml_status.h"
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
                       JyHostTable* pHostTable, int bUseXmb, const platform::Services& os);

// The reading half: table ends up zeroed, then filled from the list that siteType chooses of the
// classification tagged tag, the document encrypted under password (null: the document
// password). Gives why the file did not load, kOutOfMemory when memory ran out (the table
// stays zero), else kLoaded: a missing classification then gives an empty table, and *found
// (when given) 0.
XmlLoadStatus ReadHostTable(const char* tag, const char* fileName, char siteType,
                            JyHostTable& table, int bUseXmb, const char* password, int* found,
                            platform::FileApi& files);

enum class HostWriteStatus {
    kWritten,       // the document was saved
    kBadArguments,  // a null tag or file name: nothing done
    kNotLoaded,     // the file exists but did not load: left byte for byte as it was
    kUnreadTail,    // the file loaded only up to a NUL byte with other bytes behind it, which a
                    // save would drop: left byte for byte as it was
    kOutOfMemory,   // nothing written
    kStoreRefused,  // the classification holds an instruction or a text named like a part it
                    // stores into (ExchangeFailure::kRefused): nothing written
    kSaveFailed,    // the save failed (why: save); the old file, if any, is as it was
};

// What a write did, for a caller that tells the user (the export does not look).
struct HostTableWrite {
    HostWriteStatus status = HostWriteStatus::kBadArguments;
    XmlLoadStatus load = XmlLoadStatus::kMissing;  // kMissing also when a new file was made
    XmlSaveStatus save = XmlSaveStatus::kSaved;    // why the save failed (kSaveFailed)
    OwnedText path;                                // the file used, once resolved
    int encrypted = 0;                             // 1 for the ".xmb" form
    int createdFile = 0;                           // 1 when no file stood there before
    int createdClassification = 0;
    int rowsWritten = 0;
};

// The writing half: replaces the list that siteType chooses with the table's rows
// (HostRowsToWrite), adding the classification when it is missing, and saves the document
// under password (null: the document password). Only a file that is certainly absent is
// made anew. write, as its constructor made it, receives what happened.
void WriteHostTable(const char* tag, const char* fileName, char siteType, const JyHostTable& table,
                    int bUseXmb, const char* password, HostTableWrite& write,
                    platform::FileApi& files);

// The host list that nSiteType chooses.
RecordList<HostRecord>& ChooseHostList(ClassificationBlock& block, char nSiteType);

// Record to row i: texts cut to 48 bytes (99 for yybids), the weight zero-extended.
void CopyHostRecordToRow(const HostRecord& record, JyHostTable& table, int row);
// Row i to a zero-filled record: the same text limits, the low 16 bits of the weight,
// TradVer left 0.
void CopyRowToHostRecord(const JyHostTable& table, int row, HostRecord& record);

// Copies the first 150 records of list into table, in order, and zeroes every other byte:
// the table ends up as if zeroed first. Gives the number of rows filled, which is also stored in
// nHostCount.
int FillHostTable(const RecordList<HostRecord>& list, JyHostTable& table);

// What a write takes from a table: nHostCount rows, at most 150, none when it is negative.
int HostRowsToWrite(const JyHostTable& table);

// Replaces the records of list with the rows HostRowsToWrite gives. Gives the row count, or
// -1 when memory ran out (the list is then incomplete and must not be stored).
int LoadHostRows(const JyHostTable& table, RecordList<HostRecord>& list);

}  // namespace velmora

#endif
