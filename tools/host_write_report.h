// A host list write as the tool reports it: the export's writing path, with what it did
// (the file used, what was created, why it failed) kept for the tool's messages.
#ifndef VELMORA_TOOLS_HOST_WRITE_REPORT_H
#define VELMORA_TOOLS_HOST_WRITE_REPORT_H

#include <string>

#include "brokercfg/host_table.h"
#include "tools/document_open.h"

namespace velmora {
namespace tool {

struct HostWriteResult {
    HostWriteStatus status = HostWriteStatus::kBadArguments;
    ConfigLoadResult load = ConfigLoadResult::kMissing;  // kMissing also when a new file was made
    XmlSaveStatus save = XmlSaveStatus::kSaved;  // why the save failed (kSaveFailed); else kSaved
    std::string path;                            // the file used
    int encrypted = 0;                           // 1 for the ".xmb" form
    int createdFile = 0;                         // 1 when no file stood there before
    int createdClassification = 0;
    int rowsWritten = 0;
};

// ProcessJYHostFromXML writing (velmora::WriteHostTable) under password; the export is this
// call with the document password.
HostWriteResult WriteHostTable(const char* tag, const char* fileName, char siteType,
                               const JyHostTable& table, int bUseXmb, const char* password);

}  // namespace tool
}  // namespace velmora

#endif
