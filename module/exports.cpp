// The library's exported functions: thin cdecl entries that hand their arguments, unchanged
// and in the same order, to the bodies that do the work.
#include "velmora/velmora.h"

#include "brokercfg/host_table.h"
#include "brokercfg/wt_def_info.h"
#include "hardware/fingerprint.h"

extern "C" VELMORA_API int VELMORA_CALL GetXUserHardInfo(char* buffer, int size) {
    return velmora::GetXUserHardInfo(buffer, size);
}

extern "C" VELMORA_API void VELMORA_CALL GetWtDefInfoFromXML(const char* pszQsTag,
                                                             const char* pszFileName,
                                                             WtDefInfo* pWtDefInfo, int bUseXmb) {
    velmora::ReadWtDefInfo(pszQsTag, pszFileName, pWtDefInfo, bUseXmb);
}

extern "C" VELMORA_API void VELMORA_CALL ProcessJYHostFromXML(const char* pszQsTag,
                                                              const char* pszFileName, int bRead,
                                                              char nSiteType,
                                                              JyHostTable* pHostTable,
                                                              int bUseXmb) {
    velmora::ExchangeHostTable(pszQsTag, pszFileName, bRead, nSiteType, pHostTable, bUseXmb);
}
