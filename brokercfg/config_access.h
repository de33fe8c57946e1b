// Configuration documents for tools: the operations of the two configuration exports with
// what the exports keep to themselves made visible (why a load failed, which classifications
// a document holds, what a host list write did and what it had to cut). Every operation here
// runs the same code path as the exports; texts are GBK (code page 936) as in the document.
#ifndef VELMORA_BROKERCFG_CONFIG_ACCESS_H
#define VELMORA_BROKERCFG_CONFIG_ACCESS_H

#include <cstdint>
#include <string>
#include <vector>

#include "brokercfg/classification_block.h"
#include "litexml/xml_status.h"
#include "platform/services.h"
#include "velmora/velmora.h"

namespace velmora {

class XmlDocument;

// Why a configuration document did or did not load: the document library's own cause
// (DescribeLoadStatus describes it).
using ConfigLoadResult = XmlLoadStatus;

// Loads path into doc as LoadConfigDocument does (encrypted under password, the document
// password when null), with the cause.
ConfigLoadResult LoadConfigDocumentWithCause(XmlDocument& doc, const char* path, int encrypted,
                                             const char* password, platform::FileApi& files = platform::DefaultServices().files);

// Resolves the name as the exports do, then loads it. path and encrypted receive the file
// actually used.
ConfigLoadResult OpenConfigDocument(XmlDocument& doc, const char* fileName, int bUseXmb,
                                    const char* password, std::string& path, int& encrypted,
                                    platform::FileApi& files = platform::DefaultServices().files);

struct ClassificationInfo {
    std::string name;  // "ClassificationName"
    std::string tag;   // "QsTag"
};

// The classifications of a loaded document in document order: the "ITEM" children of
// "//Classification", or the top-level "ITEM" when there is no such element (the form a
// write into a new file makes).
std::vector<ClassificationInfo> ListClassifications(XmlDocument& doc);

// Reads the classification tagged tag into block, exactly as both exports do. 1 when it was
// found; 0 leaves block empty (texts empty, options 0, lists empty).
int ReadClassificationBlock(XmlDocument& doc, const char* tag, ClassificationBlock& block);

// The reading road of both exports: opens the document as OpenConfigDocument does, then reads
// the classification tagged tag into block. *found (when given) gets 1 when it was read; a
// document that did not load has none, so block stays empty.
ConfigLoadResult ReadConfigClassification(const char* fileName, int bUseXmb, const char* password,
                                          const char* tag, ClassificationBlock& block, int* found,
                                          platform::FileApi& files = platform::DefaultServices().files);

// One host as a tool holds it, texts of any length.
struct HostRow {
    std::string name;
    std::string address;
    uint32_t port = 7708;  // only the low 16 bits reach the table
    uint32_t weight = 0;   // only the low 16 bits reach the document
    int32_t hostType = 0;
    std::string yybids;
    std::string areas;
};

// A text or number that did not reach the document whole.
struct HostCut {
    int row;             // 0-based row of the input
    const char* column;  // "Name", "Address", "Port", "Weight", "yybids" or "areas"
    size_t given;        // bytes (or the value) given
    size_t kept;         // bytes (or the value) that reach the document
};

struct HostTableReport {
    int rowsGiven = 0;
    int rowsTaken = 0;    // at most 150
    int rowsDropped = 0;  // rows beyond the 150 a table holds
    std::vector<HostCut> cuts;
};

// Fills a zeroed table from rows by the limits a write applies (48 bytes per text, 99 for
// yybids, the low 16 bits of port and weight, at most 150 rows) and reports every cut.
void BuildHostTable(const std::vector<HostRow>& rows, JyHostTable& table,
                    HostTableReport& report);

enum class HostWriteStatus {
    kWritten,        // the document was saved
    kBadArguments,   // a null tag or file name: nothing done
    kNotLoaded,      // the file exists but did not load: left byte for byte as it was
    kOutOfMemory,    // nothing written
    kSaveFailed,     // the save failed (why: save); the old file, if any, is as it was
};

struct HostWriteResult {
    HostWriteStatus status = HostWriteStatus::kBadArguments;
    ConfigLoadResult load = ConfigLoadResult::kMissing;  // kMissing also when a new file was made
    XmlSaveStatus save = XmlSaveStatus::kSaved;  // why the save failed (kSaveFailed); else kSaved
    std::string path;            // the file used
    int encrypted = 0;           // 1 for the ".xmb" form
    int createdFile = 0;         // 1 when no file stood there before
    int createdClassification = 0;
    int rowsWritten = 0;
};

// ProcessJYHostFromXML writing: the export is this call with the document password.
HostWriteResult WriteHostTable(const char* tag, const char* fileName, char siteType,
                               const JyHostTable& table, int bUseXmb, const char* password,
                               platform::FileApi& files = platform::DefaultServices().files);

// ProcessJYHostFromXML reading: zeroes *table and fills it. Gives why the file did not load,
// kLoaded when it did (a missing classification then gives an empty table, see found).
ConfigLoadResult ReadHostTable(const char* tag, const char* fileName, char siteType,
                               JyHostTable& table, int bUseXmb, const char* password,
                               int* found, platform::FileApi& files = platform::DefaultServices().files);

// GetWtDefInfoFromXML: zeroes *info and fills it, likewise.
ConfigLoadResult ReadWtDefInfoRecord(const char* tag, const char* fileName, WtDefInfo& info,
                                     int bUseXmb, const char* password, int* found);

}  // namespace velmora

#endif
