// GetWtDefInfoFromXML: the account types, security types, branches and login options of one
// classification into the caller's WtDefInfo.
#include "brokercfg/wt_def_info.h"

#include <cstring>

#include "brokercfg/config_access.h"
#include "brokercfg/config_document.h"

namespace velmora {

ConfigLoadResult ReadWtDefInfoRecord(const char* tag, const char* fileName, WtDefInfo& info,
                                     int bUseXmb, const char* password, int* found) {
    if (found != nullptr)
        *found = 0;
    std::memset(&info, 0, sizeof(info));
    if (tag == nullptr || fileName == nullptr)
        return ConfigLoadResult::kMissing;
    ClassificationBlock block;
    int isFound = 0;
    const ConfigLoadResult load = ReadConfigClassification(fileName, bUseXmb, password, tag, block, &isFound);
    if (found != nullptr)
        *found = isFound;
    if (isFound != 0)
        FillWtDefInfo(block, info, bUseXmb);  // not found: the record stays all zero
    return load;
}

void ReadWtDefInfo(const char* pszQsTag, const char* pszFileName, WtDefInfo* pWtDefInfo,
                   int bUseXmb) {
    if (pWtDefInfo == nullptr)
        return;
    try {
        ReadWtDefInfoRecord(pszQsTag, pszFileName, *pWtDefInfo, bUseXmb, nullptr, nullptr);
    } catch (...) {
        std::memset(pWtDefInfo, 0, sizeof(*pWtDefInfo));
    }
}

}  // namespace velmora
