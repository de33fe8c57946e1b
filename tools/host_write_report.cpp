/*
 * Runs the library's host list write and hands back its outcome as a HostWriteResult that stands
 * on its own once the local write record is gone.
 */
#include "tools/host_write_report.h"

namespace velmora {
namespace tool {

HostWriteResult WriteHostTable(const char* tag, const char* fileName, char siteType,
                               const JyHostTable& table, int bUseXmb, const char* password) {
    HostTableWrite write;
    velmora::WriteHostTable(tag, fileName, siteType, table, bUseXmb, password, write);
    HostWriteResult result;
    result.status = write.status;
    result.load = write.load;
    result.save = write.save;
    // Copied by explicit length, so the text taken does not depend on a terminator.
    result.path.assign(write.path.Get(), write.path.GetLength());
    result.encrypted = write.encrypted;
    result.createdFile = write.createdFile;
    result.createdClassification = write.createdClassification;
    result.rowsWritten = write.rowsWritten;
    return result;
}

}  // namespace tool
}  // namespace velmora
