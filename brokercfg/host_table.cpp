// ProcessJYHostFromXML: one host list between the configuration document and the caller's
// JyHostTable, and the copy rules between host records and the table's rows.
#include "brokercfg/host_table.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "brokercfg/classification_block.h"
#include "brokercfg/config_document.h"
#include "brokercfg/field_copy.h"
#include "brokercfg/field_limits.h"
#include "litexml/xml_document.h"
#include "litexml/xml_profile.h"
#include "support/call_phase.h"

namespace velmora {

// Gives the caller no result: a failed read shows only as a zeroed table, and the outcome of a
// write is dropped. Callers that need the cause use ReadHostTable or WriteHostTable. The null
// password selects the document password.
void ExchangeHostTable(const char* pszQsTag, const char* pszFileName, int bRead, char nSiteType,
                       JyHostTable* pHostTable, int bUseXmb, const platform::Services& os) {
    if (pHostTable == nullptr)
        return;
    if (bRead != 0) {
        ReadHostTable(pszQsTag, pszFileName, nSiteType, *pHostTable, bUseXmb, nullptr, nullptr,
                      os.files);
        return;
    }
    HostTableWrite write;
    WriteHostTable(pszQsTag, pszFileName, nSiteType, *pHostTable, bUseXmb, nullptr, write,
                   os.files);
}

XmlLoadStatus ReadHostTable(const char* tag, const char* fileName, char siteType,
                            JyHostTable& table, int bUseXmb, const char* password, int* found,
                            platform::FileApi& files) {
    if (found != nullptr)
        *found = 0;
    if (tag == nullptr || fileName == nullptr) {
        std::memset(&table, 0, sizeof(table));
        return XmlLoadStatus::kMissing;
    }
    ClassificationBlock block;
    int isFound = 0;
    const XmlLoadStatus load =
        ReadConfigClassification(fileName, bUseXmb, password, tag, block, &isFound, files);
    // FillHostTable writes every byte of the table, the same bytes as zeroing it first.
    if (load == XmlLoadStatus::kLoaded && isFound != 0)
        FillHostTable(ChooseHostList(block, siteType), table);
    else
        std::memset(&table, 0, sizeof(table));
    if (found != nullptr)
        *found = isFound;
    return load;
}

void WriteHostTable(const char* tag, const char* fileName, char siteType, const JyHostTable& table,
                    int bUseXmb, const char* password, HostTableWrite& write,
                    platform::FileApi& files) {
    if (tag == nullptr || fileName == nullptr) {
        write.status = HostWriteStatus::kBadArguments;
        return;
    }
    write.encrypted = ResolveConfigPath(fileName, bUseXmb, write.path, files);
    if (!write.path.IsSet()) {
        write.status = HostWriteStatus::kOutOfMemory;
        return;
    }
    const char* path = write.path.Get();
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);

    // Only a file that is certainly not there may be replaced by a new document: one that
    // exists but does not load (broken, another password, locked, unreadable) would lose
    // every other classification, so it is left as it is.
    const platform::PathPresence presence = files.QueryPresence(path);
    EndCallPhase(CallPhase::kResolve);
    if (presence == platform::PathPresence::kAbsent) {
        write.createdFile = 1;
        write.load = XmlLoadStatus::kMissing;
    } else {
        write.load = LoadConfigDocument(doc, path, write.encrypted, password, files);
        if (write.load != XmlLoadStatus::kLoaded) {
            write.status = HostWriteStatus::kNotLoaded;
            return;
        }
        if (doc.HasUnreadTail()) {
            write.status = HostWriteStatus::kUnreadTail;
            return;
        }
    }

    ProfileExchange exchange(&doc, 1, 0);
    int outOfMemory = 0;
    XmlNode* node = FindClassification(doc, tag, &outOfMemory);
    if (node == nullptr && outOfMemory == 0) {
        node = AddClassification(doc, tag);
        write.createdClassification = 1;
    }
    XmlProfile item(&exchange, node);
    ClassificationBlock block;
    if (node == nullptr || ExchangeClassification(item, block) == 0) {
        write.status = HostWriteStatus::kOutOfMemory;
        return;
    }
    EndCallPhase(CallPhase::kExchangeLoad);
    const int rows = LoadHostRows(table, ChooseHostList(block, siteType));
    if (rows < 0) {
        write.status = HostWriteStatus::kOutOfMemory;
        return;
    }
    write.rowsWritten = rows;
    EndCallPhase(CallPhase::kRows);
    const int stored = StoreClassification(item, block);
    EndCallPhase(CallPhase::kExchangeStore);
    if (stored == 0) {  // a part of the list is not in the tree: keep the file
        write.status =
            exchange.ChangeFailed() && exchange.GetChangeFailure() == ExchangeFailure::kRefused
                ? HostWriteStatus::kStoreRefused
                : HostWriteStatus::kOutOfMemory;
        return;
    }
    write.save = SaveConfigDocument(doc, path, write.encrypted, password, files);
    write.status = IsSaved(write.save) ? HostWriteStatus::kWritten : HostWriteStatus::kSaveFailed;
}

// A site type of 0, or any other besides 1 and 2, means the "Site" list. The result is part of
// block, so changing it changes what the next storing pass writes.
RecordList<HostRecord>& ChooseHostList(ClassificationBlock& block, char nSiteType) {
    if (nSiteType == 2)
        return block.listVipSite2;
    if (nSiteType == 1)
        return block.listVipSite;
    return block.listSite;
}

// Text is limited by the table's column widths, and the 16-bit weight widens without loss. The row
// must lie within the table, as it is not checked.
void CopyHostRecordToRow(const HostRecord& record, JyHostTable& table, int row) {
    CopyFieldText(table.szHostName[row], record.szName, kHostTextBytes);
    CopyFieldText(table.szHostAddress[row], record.szAddress, kHostTextBytes);
    table.wHostPort[row] = record.wPort;
    table.dwHostWeight[row] = record.wWeight;
    CopyFieldText(table.szHostAreas[row], record.szAreas, kHostTextBytes);
    table.nHostType[row] = record.lHostType;
    CopyFieldText(table.szHostYybids[row], record.szYybids, kHostYybidsBytes);
}

// The counterpart of CopyHostRecordToRow, except that a weight above 65535 does not survive: 70000
// comes out as 4464.
void CopyRowToHostRecord(const JyHostTable& table, int row, HostRecord& record) {
    CopyFieldText(record.szName, table.szHostName[row], kHostTextBytes);
    CopyFieldText(record.szAddress, table.szHostAddress[row], kHostTextBytes);
    record.wPort = table.wHostPort[row];
    record.wWeight = static_cast<uint16_t>(table.dwHostWeight[row] & 0xFFFFu);
    CopyFieldText(record.szAreas, table.szHostAreas[row], kHostTextBytes);
    record.lHostType = table.nHostType[row];
    CopyFieldText(record.szYybids, table.szHostYybids[row], kHostYybidsBytes);
}

namespace {

// Zeroes what the rows of a text column leave: the bytes behind the written bytes of each of
// the first used rows, and every row from used on.
template <size_t Rows, size_t Width>
void ClearTextColumn(char (&column)[Rows][Width], int used, size_t written) {
    char* const first = &column[0][0];
    for (int row = 0; row < used; ++row)
        std::memset(first + static_cast<size_t>(row) * Width + written, 0, Width - written);
    std::memset(first + static_cast<size_t>(used) * Width, 0,
                (Rows - static_cast<size_t>(used)) * Width);
}

// The same for a column of numbers, at offset in the byte-packed table (whose members no
// reference binds to), each width bytes; the rows before used are written whole.
void ClearNumberColumn(JyHostTable& table, size_t offset, size_t width, int used) {
    unsigned char* const column = reinterpret_cast<unsigned char*>(&table) + offset;
    std::memset(column + static_cast<size_t>(used) * width, 0,
                static_cast<size_t>(VELMORA_MAX_HOSTS - used) * width);
}

// CopyFieldText writes a text field up to and including index maxBytes.
constexpr size_t kHostTextWritten = kHostTextBytes + 1;
constexpr size_t kHostYybidsWritten = kHostYybidsBytes + 1;

}  // namespace

int FillHostTable(const RecordList<HostRecord>& list, JyHostTable& table) {
    // The rows write their own bytes; only the rest is cleared (the whole table is large
    // beside a short list).
    int rows = 0;
    for (auto pos = list.GetHeadPosition(); pos != nullptr && rows < VELMORA_MAX_HOSTS; ++rows)
        CopyHostRecordToRow(list.GetNext(pos), table, rows);
    table.nHostCount = static_cast<int16_t>(rows);
    std::memset(table.reserved, 0, sizeof(table.reserved));
    ClearTextColumn(table.szHostName, rows, kHostTextWritten);
    ClearTextColumn(table.szHostAddress, rows, kHostTextWritten);
    ClearNumberColumn(table, offsetof(JyHostTable, wHostPort), sizeof(uint16_t), rows);
    ClearNumberColumn(table, offsetof(JyHostTable, dwHostWeight), sizeof(uint32_t), rows);
    ClearTextColumn(table.szHostAreas, rows, kHostTextWritten);
    ClearNumberColumn(table, offsetof(JyHostTable, nHostType), sizeof(int32_t), rows);
    ClearTextColumn(table.szHostYybids, rows, kHostYybidsWritten);
    return rows;
}

// Brings the caller's count into the range 0 to VELMORA_MAX_HOSTS before it is used as a loop
// bound.
int HostRowsToWrite(const JyHostTable& table) {
    const int count = table.nHostCount;
    if (count <= 0)
        return 0;
    return count < VELMORA_MAX_HOSTS ? count : VELMORA_MAX_HOSTS;
}

// A count of 0 is a valid request that leaves the list empty, which is why running out of memory
// is told apart by -1. After -1 the list is partly filled and must not be stored.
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
