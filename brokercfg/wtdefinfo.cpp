// GetWtDefInfoFromXML: the account types, security types, branches and login options of one
// classification into the caller's WtDefInfo.
#include "brokercfg/wtdefinfo.h"

#include <cstring>
#include <string>

#include "brokercfg/configaccess.h"
#include "brokercfg/configdocument.h"
#include "litexml/xmldocument.h"

namespace velmora {

ConfigLoadResult ReadWtDefInfoRecord(const char* tag, const char* fileName, WtDefInfo& info,
                                     int bUseXmb, const char* password, int* found) {
    if (found != nullptr)
        *found = 0;
    // Comes before any return, so a null argument or a missing classification leaves zeros and not
    // the caller's old data.
    std::memset(&info, 0, sizeof(info));
    if (tag == nullptr || fileName == nullptr)
        return ConfigLoadResult::kMissing;
    std::string path;
    int encrypted = 0;
    // The document lives for this call only; what the record needs is first read into block and
    // copied from there.
    XmlDocument doc(kConfigRootName, kConfigMemoryCodePage, kConfigFileCodePage);
    const ConfigLoadResult load = OpenConfigDocument(doc, fileName, bUseXmb, password, path, encrypted);
    ClassificationBlock block;
    if (ReadClassificationBlock(doc, tag, block) == 0)
        return load;  // not found: the record stays all zero
    if (found != nullptr)
        *found = 1;
    FillWtDefInfo(block, info, bUseXmb);
    return load;
}

void ReadWtDefInfo(const char* pszQsTag, const char* pszFileName, WtDefInfo* pWtDefInfo,
                   int bUseXmb) {
    if (pWtDefInfo == nullptr)
        return;
    // Opening the document builds a std::string and may throw; the catch-all keeps exceptions from
    // reaching the caller.
    try {
        ReadWtDefInfoRecord(pszQsTag, pszFileName, *pWtDefInfo, bUseXmb, nullptr, nullptr);
    } catch (...) {
        // An exception can arrive at any point of the call, so the record is zeroed again to rule
        // out a half-filled one.
        std::memset(pWtDefInfo, 0, sizeof(*pWtDefInfo));
    }
}

}  // namespace velmora
